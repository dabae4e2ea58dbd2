#pragma once

#include "buffer.h"

#include <cstdint>

// One sample buffer per channel, all of one size, with a pointer array over their data.
class BufferList
{
public:
    static constexpr uint64_t kMaxChannels = 256;
    static constexpr uint64_t kMaxSize = uint64_t(1) << 24;

    BufferList() = default;
    BufferList(const BufferList&) = delete;
    BufferList& operator=(const BufferList&) = delete;
    virtual ~BufferList();

    // New buffers only where the count or size changes; new contents are cleared. Counts and
    // sizes are bounded to kMaxChannels and kMaxSize.
    void setChannelCountAndSize(uint64_t channels, uint64_t size);
    void clear();
    uint64_t getChannelCount() const { return channelCount; }
    uint64_t getSize() const;
    Buffer* getBuffer(uint64_t i) { return i < channelCount ? &buffers[i] : nullptr; }
    float* getData(uint64_t i) { return i < channelCount ? data[i] : nullptr; }
    float** getAllData() { return data; }

private:
    Buffer* buffers = nullptr;
    float** data = nullptr;
    uint64_t channelCount = 0;
    uint64_t size = 0;
};
