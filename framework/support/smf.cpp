/*
 * Loads Standard MIDI data into a header and a list of tracks and writes them back. The file
 * overload brings the whole file into memory and hands it to the byte overload, which walks the
 * chunks and leaves the contents of a track to MTrkChunk. Successive reads pile up tracks while
 * the header is that of the latest, so a caller who wants one file alone calls clear() first.
 */
#include "smf.h"

#include "cfile.h"
#include "filecontents.h"

#include <algorithm>
#include <cstdint>

SMF::SMF(CFile* file)
{
    read(file);
}

SMF::SMF(const SMF& other) : header(other.header)
{
    for (const auto& track : other.tracks)
        tracks.push_back(std::make_unique<MTrkChunk>(*track));
}

SMF& SMF::operator=(const SMF& other)
{
    if (this != &other)
    {
        // Built first, so an allocation that fails while tracks are copied leaves this object as
        // it was. The event limit stays this object's own.
        SMF copy(other);
        header = copy.header;
        tracks = std::move(copy.tracks);
    }
    return *this;
}

SMF::~SMF() = default;

void SMF::clear()
{
    tracks.clear();
}

bool SMF::scan(CFile* file)
{
    if (!file || file->open(kFileReadOnly) != kFileNoError)
        return false;
    uint8_t id[4] = {};
    const bool read = file->read(id, sizeof id) == sizeof id;
    file->close();
    return read && compareIFFID(IFFID{id[0], id[1], id[2], id[3]}, "MThd") == 0;
}

int64_t SMF::read(CFile* file)
{
    if (!file || file->open(kFileReadOnly) != kFileNoError)
        return 0;
    // Reset here too, because the size check below returns before the byte overload can do it.
    exceededMaxEvents = false;
    // A stray huge file must not take the memory.
    if (file->getSize() > kMaxFileContentsSize)
    {
        file->close();
        return 0;
    }
    file->seek(kFileSeekFromStart, 0);
    uint64_t size = 0;
    std::unique_ptr<uint8_t[]> contents = file->readAll(size);
    file->close();
    return contents ? read(contents.get(), size) : 0;
}

int64_t SMF::read(const uint8_t* bytes, uint64_t size)
{
    exceededMaxEvents = false;
    MTHdChunk head;
    const int64_t headSize = head.read(bytes, size);
    if (headSize == 0 || compareIFFID(head.getID(), "MThd") != 0)
        return 0;

    // Tracks wait here until the last chunk has passed; a return before that touches neither
    // header nor tracks.
    std::vector<std::unique_ptr<MTrkChunk>> read;
    uint64_t eventsLeft = maxEvents;
    uint64_t position = static_cast<uint64_t>(headSize);
    for (uint32_t chunk = 0; chunk < head.trackCount; ++chunk)
    {
        IFFChunk probe;
        if (probe.readChunkHeader(bytes + position, size - position) == 0)
            return 0;
        if (compareIFFID(probe.getID(), "MTrk") != 0)
        {
            const uint64_t skipped = IFFChunk::kHeaderSize + probe.getLength();
            if (skipped > size - position)
                return 0;
            position += skipped;
            continue;
        }
        auto track = std::make_unique<MTrkChunk>();
        // The track gets what earlier tracks left of the event budget. A negative answer means the
        // budget ran out, 0 any other refusal.
        const int64_t used = track->read(bytes + position, size - position, eventsLeft);
        if (used <= 0)
        {
            exceededMaxEvents = used < 0;
            return 0;
        }
        // With 2097152 events allowed, a first track of 2000000 leaves 97152 for the rest.
        eventsLeft -= std::min<uint64_t>(eventsLeft, track->getEventCount());
        position += static_cast<uint64_t>(used);
        read.push_back(std::move(track));
    }
    header = head;
    for (auto& track : read)
        tracks.push_back(std::move(track));
    return static_cast<int64_t>(position);
}

bool SMF::write(CFile* file)
{
    if (!file || tracks.size() > UINT16_MAX || file->open(kFileReadWrite) != kFileNoError)
        return false;
    bool written = file->clear() == kFileNoError;
    file->seek(kFileSeekFromStart, 0);
    // Both fields follow the tracks held, so the values read from a file are overwritten.
    header.trackCount = static_cast<uint16_t>(tracks.size());
    header.format = tracks.size() > 1 ? 1 : 0;
    written = written && header.write(file) != 0;
    for (const auto& track : tracks)
        written = written && track->write(file) != 0;
    // close() stands first so that it runs even after a failed write.
    written = file->close() == kFileNoError && written;
    return written;
}
