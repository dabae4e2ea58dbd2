#pragma once

#include "bytevector.h"

#include <cstdint>

// One event of a MIDI file track: its delta time in ticks and the message as it travels,
// status byte first. System exclusive (F0, F7) holds the status and its data, a meta event
// (FF) holds FF, its type and its data; neither holds the length number the file carries.
class Event : public ByteVector
{
public:
    Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    virtual void set(const ByteVector& message, uint32_t deltaTime);
    virtual size_t get(ByteVector& message, uint32_t& deltaTime) const;
    // The bytes write() produces.
    virtual uint64_t getTotalSize() const;
    // Reads one event from at most `size` bytes; 0 when it does not fit, or when it is not
    // an event a file can hold. A data byte where the status belongs continues
    // `runningStatus` when that is a channel status.
    virtual int64_t read(const uint8_t* bytes, uint64_t size, uint8_t runningStatus = 0);
    // −1 when the room is too small or the event cannot be written (no bytes, a meta event
    // without its type, a number beyond four variable-length bytes).
    virtual int64_t write(uint8_t* bytes, uint64_t room) const;

    uint32_t getDeltaTime() const { return delta; }
    void setDeltaTime(uint32_t deltaTime) { delta = deltaTime; }
    uint8_t getStatus() const { return empty() ? 0 : bytes[0]; }
    bool isMeta(uint8_t type) const { return size() >= 2 && bytes[0] == 0xFF && bytes[1] == type; }

private:
    // The bytes the file's length number counts, or −1 for a message without one.
    int64_t counted() const;

    uint32_t delta = 0;
};
