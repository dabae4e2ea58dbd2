#include "midievent.h"

#include "iffhelpers.h"
#include "midimessage.h"

#include <algorithm>
#include <cstring>

void Event::set(const ByteVector& message, uint32_t deltaTime)
{
    ByteVector::operator=(message);
    delta = deltaTime;
}

size_t Event::get(ByteVector& message, uint32_t& deltaTime) const
{
    message = *this;
    deltaTime = delta;
    return size();
}

int64_t Event::counted() const
{
    const uint8_t status = getStatus();
    if (status == 0xF0 || status == 0xF7)
        return static_cast<int64_t>(size()) - 1;
    if (status == 0xFF)
        return static_cast<int64_t>(size()) - 2;
    return -1;
}

uint64_t Event::getTotalSize() const
{
    const int64_t count = counted();
    uint64_t total = static_cast<uint64_t>(varLenSize(delta)) + size();
    if (count >= 0)
        total +=
            static_cast<uint64_t>(varLenSize(static_cast<uint32_t>(std::min<int64_t>(count, kMaxVarLen))));
    return total;
}

int64_t Event::read(const uint8_t* source, uint64_t size, uint8_t runningStatus)
{
    if (!source)
        return 0;
    uint32_t deltaTime = 0;
    uint64_t position = static_cast<uint64_t>(readVarLen(source, size, deltaTime));
    if (position == 0 || position >= size)
        return 0;

    uint8_t status = source[position];
    if (status < 0x80)
    {
        if (runningStatus < 0x80 || runningStatus >= 0xF0)
            return 0;
        status = runningStatus;
    }
    else
    {
        ++position;
    }

    std::vector<uint8_t> message{status};
    uint64_t count = 0;
    if (status == 0xF0 || status == 0xF7 || status == 0xFF)
    {
        if (status == 0xFF)
        {
            if (position >= size)
                return 0;
            message.push_back(source[position++]);
        }
        uint32_t length = 0;
        const int32_t used = readVarLen(source + position, size - position, length);
        if (used == 0)
            return 0;
        position += static_cast<uint64_t>(used);
        count = length;
    }
    else
    {
        // Messages the table gives no length (F1, F4, F5, F9, FD, FE) do not belong in a file.
        const int32_t length = getMIDIMessageLength(status);
        if (length <= 0)
            return 0;
        count = static_cast<uint64_t>(length) - 1;
    }
    if (count > size - position)
        return 0;
    message.insert(message.end(), source + position, source + position + count);
    position += count;

    bytes = std::move(message);
    delta = deltaTime;
    return static_cast<int64_t>(position);
}

int64_t Event::write(uint8_t* out, uint64_t room) const
{
    const int64_t count = counted();
    if (!out || empty() || (getStatus() == 0xFF && count < 0) || delta > kMaxVarLen || count > kMaxVarLen)
        return -1;
    const uint64_t total = getTotalSize();
    if (room < total)
        return -1;
    uint64_t position = static_cast<uint64_t>(writeVarLen(delta, out));
    if (count < 0)
    {
        std::memcpy(out + position, bytes.data(), size());
        return static_cast<int64_t>(position + size());
    }
    const size_t head = getStatus() == 0xFF ? 2 : 1;
    std::memcpy(out + position, bytes.data(), head);
    position += head;
    position += static_cast<uint64_t>(writeVarLen(static_cast<uint32_t>(count), out + position));
    std::memcpy(out + position, bytes.data() + head, static_cast<size_t>(count));
    return static_cast<int64_t>(position + static_cast<uint64_t>(count));
}
