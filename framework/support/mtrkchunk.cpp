#include "mtrkchunk.h"

#include <cstdint>

MTrkChunk::MTrkChunk() : IFFChunk("MTrk") {}

MTrkChunk::MTrkChunk(const MTrkChunk& other) : IFFChunk(other)
{
    for (const auto& event : other.events)
        events.push_back(std::make_unique<Event>(*event));
}

MTrkChunk& MTrkChunk::operator=(const MTrkChunk& other)
{
    if (this != &other)
    {
        MTrkChunk copy(other);
        IFFChunk::operator=(copy);
        events = std::move(copy.events);
    }
    return *this;
}

MTrkChunk::~MTrkChunk() = default;

void MTrkChunk::addEvent(Event* event)
{
    if (event)
        events.emplace_back(event);
}

void MTrkChunk::clear()
{
    events.clear();
}

int32_t MTrkChunk::checkForEndOfTrack()
{
    if (!events.empty() && events.back()->isMeta(0x2F))
        return 0;
    static constexpr uint8_t kEndOfTrack[] = {0x78, 0xFF, 0x2F, 0x00};
    auto event = std::make_unique<Event>();
    event->read(kEndOfTrack, sizeof kEndOfTrack);
    events.push_back(std::move(event));
    length += sizeof kEndOfTrack;
    return sizeof kEndOfTrack;
}

uint64_t MTrkChunk::getDataSize()
{
    checkForEndOfTrack();
    uint64_t total = 0;
    for (const auto& event : events)
        total += event->getTotalSize();
    return total;
}

int64_t MTrkChunk::read(const uint8_t* bytes, uint64_t size)
{
    return read(bytes, size, UINT64_MAX);
}

int64_t MTrkChunk::read(const uint8_t* bytes, uint64_t size, uint64_t maxEvents)
{
    clear();
    length = 0;
    if (readChunkHeader(bytes, size) == 0 || !fits(size))
    {
        length = 0;
        return 0;
    }
    if (compareIFFID(id, "MTrk") != 0)
        return static_cast<int64_t>(kHeaderSize + length);

    const uint64_t end = kHeaderSize + length;
    uint64_t position = kHeaderSize;
    uint8_t runningStatus = 0;
    while (position < end)
    {
        if (events.size() >= maxEvents)
        {
            clear();
            length = 0;
            return -1;
        }
        auto event = std::make_unique<Event>();
        const int64_t used = event->read(bytes + position, end - position, runningStatus);
        if (used <= 0)
        {
            clear();
            length = 0;
            return 0;
        }
        position += static_cast<uint64_t>(used);
        // Meta and system-exclusive events end a running status; real-time bytes leave it.
        const uint8_t status = event->getStatus();
        if (status < 0xF0)
            runningStatus = status;
        else if (status < 0xF8 || status == 0xFF)
            runningStatus = 0;
        events.push_back(std::move(event));
    }
    checkForEndOfTrack();
    return static_cast<int64_t>(position);
}

int64_t MTrkChunk::write(uint8_t* bytes, uint64_t room)
{
    if (events.empty())
        return 0;
    checkForEndOfTrack();
    if (writeChunkHeader(bytes, room) < 0)
        return -1;
    uint64_t position = kHeaderSize;
    for (const auto& event : events)
    {
        const int64_t written = event->write(bytes + position, room - position);
        if (written < 0)
            return -1;
        position += static_cast<uint64_t>(written);
    }
    if (position > room || position - kHeaderSize > UINT32_MAX)
        return -1;
    writeUInt32(static_cast<uint32_t>(position - kHeaderSize), bytes + 4);
    return static_cast<int64_t>(position);
}
