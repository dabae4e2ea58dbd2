/*
 * Reads and writes a SoundDiver library as a chain of sections: form, optional library header, raw
 * section, items. The form is read first because its length bounds all the others and its byte
 * order must be set in each chunk before that chunk reads. Writing goes through the same chain and
 * returns to the form at the end, when the total size is known.
 */
#include "sounddiverfile.h"

#include "cfile.h"
#include "filecontents.h"

void SoundDiverFile::clear()
{
    items.clear();
}

bool SoundDiverFile::scan(CFile* file)
{
    if (!file || file->open(kFileReadOnly) != kFileNoError)
        return false;
    uint8_t start[12];
    const uint64_t got = file->read(start, sizeof start);
    file->close();
    return got == sizeof start && form.read(start, got) == 12;
}

int64_t SoundDiverFile::read(CFile* file)
{
    if (!file || file->open(kFileReadOnly) != kFileNoError)
        return 0;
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

int64_t SoundDiverFile::read(const uint8_t* bytes, uint64_t size)
{
    clear();
    const bool isLibrary = form.read(bytes, size) == 12;
    const uint64_t formEnd = IFFChunk::kHeaderSize + form.getLength();
    // A refused chunk header leaves length 0 and stops here. Bytes behind the form's end are
    // ignored.
    if (form.getLength() < 4 || size < 12 || formEnd > size)
        return 0;
    const bool littleEndian = form.getIsLittleEndian();
    SoundDiverLHDRChunk header;
    SoundDiverWSEQChunk section;
    header.setIsLittleEndian(littleEndian);
    section.setIsLittleEndian(littleEndian);

    uint64_t position = isLibrary ? 12 : 0;
    // The library header may be absent: its read then answers 0, position stays, and the raw
    // section is read from the same byte. With a 54-byte header position goes from 12 to 74.
    position += static_cast<uint64_t>(header.read(bytes + position, formEnd - position));
    const int64_t raw = section.read(bytes + position, formEnd - position);
    if (raw <= 0)
        return 0;
    position += static_cast<uint64_t>(raw);

    std::vector<std::unique_ptr<SoundDiverItemChunk>> read;
    while (position < formEnd)
    {
        auto item = std::make_unique<SoundDiverItemChunk>();
        item->setIsLittleEndian(littleEndian);
        const int64_t used = item->read(bytes + position, formEnd - position);
        // Refusing 0 also guarantees that each pass moves position forward, so the loop ends.
        if (used <= 0)
            return 0;
        position += static_cast<uint64_t>(used);
        read.push_back(std::move(item));
    }
    // Nothing can be refused from here on, so the sections read replace the old ones together.
    libraryHeader = std::move(header);
    rawChunk = std::move(section);
    items = std::move(read);
    return static_cast<int64_t>(position);
}

bool SoundDiverFile::write(CFile* file)
{
    if (!file || file->open(kFileReadWrite) != kFileNoError)
        return false;
    bool written = file->clear() == kFileNoError;
    file->seek(kFileSeekFromStart, 0);
    // This first form only holds the place; its length may be out of date.
    int64_t total = form.write(file);
    written = written && total == 12;
    libraryHeader.itemCount = static_cast<uint32_t>(items.size());
    if (libraryHeader.getLength() != 0)
    {
        const int64_t size = libraryHeader.write(file);
        written = written && size > 0;
        // A failed write may add −1, but written is false by then and total is no longer used.
        total += size;
    }
    const int64_t raw = rawChunk.write(file);
    written = written && raw > 0;
    total += raw;
    for (const auto& item : items)
    {
        const int64_t size = item->write(file);
        written = written && size > 0;
        total += size;
    }
    // The length leaves out the form's own 8 bytes and has 32 bits. Form 12, header 62, raw
    // section 20 and one item of 30 make 124, stored as 116.
    if (written && total - 8 <= int64_t(UINT32_MAX))
    {
        file->seek(kFileSeekFromStart, 0);
        form.setLength(static_cast<uint32_t>(total - 8));
        written = form.write(file) == 12;
    }
    else
        written = false;
    return file->close() == kFileNoError && written;
}
