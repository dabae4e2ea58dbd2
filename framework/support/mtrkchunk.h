#pragma once

#include "iffchunk.h"
#include "midievent.h"

#include <memory>
#include <vector>

// A track chunk of a Standard MIDI file: an ordered list of owned events. Reading takes
// running status; writing gives every event its status byte.
class MTrkChunk : public IFFChunk
{
public:
    MTrkChunk();
    MTrkChunk(const MTrkChunk& other);
    MTrkChunk& operator=(const MTrkChunk& other);
    ~MTrkChunk() override;

    using IFFChunk::read;
    using IFFChunk::write;

    // Takes ownership.
    virtual void addEvent(Event* event);
    virtual void clear();
    // Appends an end-of-track event (delta 120) unless the track ends with one; answers the
    // bytes that added to the length.
    virtual int32_t checkForEndOfTrack();
    uint64_t getDataSize() override;
    // A track whose events do not fill its length exactly, or that holds anything but
    // events, answers 0 and is left empty.
    int64_t read(const uint8_t* bytes, uint64_t size) override;
    // The same, storing at most `maxEvents` events: a track that holds more answers -1 and
    // is left empty, its events counted before each is stored.
    int64_t read(const uint8_t* bytes, uint64_t size, uint64_t maxEvents);
    int64_t write(uint8_t* bytes, uint64_t room) override;

    size_t getEventCount() const { return events.size(); }
    const Event* getEvent(size_t index) const
    {
        return index < events.size() ? events[index].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<Event>> events;
};
