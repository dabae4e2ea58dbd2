/*
 * Adapts a generator with a fixed block size to callers that ask for varying counts. process first
 * hands out the rest of the internal block, then renders whole blocks in place, then renders one
 * more internally for the remainder. The setup call must come first, since process does nothing
 * while the block size or channel count is 0.
 */
#include "asyncblockprocessor.h"

#include <algorithm>
#include <cstring>

AsyncBlockProcessor::~AsyncBlockProcessor()
{
    delete[] cursors;
}

void AsyncBlockProcessor::setChannelCountAndAsyncBlockSize(uint64_t channels, uint64_t size)
{
    if (size == 0)
        return;
    size = std::min(size, kMaxBlockSize);
    channels = std::min(channels, BufferList::kMaxChannels);
    // Compared before the list takes the new count, or the change would go unseen.
    const bool newCount = channels != list.getChannelCount() || (channels > 0 && cursors == nullptr);
    list.setChannelCountAndSize(channels, size);
    internal = list.getAllData();
    if (newCount)
    {
        delete[] cursors;
        cursors = channels > 0 ? new float*[channels] : nullptr;
    }
    asyncBlockSize = size;
    channelCount = channels;
    pending = 0;
}

void AsyncBlockProcessor::clear()
{
    list.clear();
    pending = 0;
}

void AsyncBlockProcessor::renderBlock(float** target)
{
    if (input != nullptr)
    {
        input->process(target, target, asyncBlockSize);
        return;
    }
    for (uint64_t c = 0; c < channelCount; ++c)
        std::memset(target[c], 0, asyncBlockSize * sizeof(float));
}

void AsyncBlockProcessor::process(float** io, float**, uint64_t count)
{
    if (asyncBlockSize == 0 || channelCount == 0 || count == 0)
        return;
    // Copies of the pointers advance, so the caller's array stays as it was.
    for (uint64_t c = 0; c < channelCount; ++c)
        cursors[c] = io[c];

    const uint64_t first = std::min(pending, count);
    if (first > 0)
    {
        // The pending samples are the block's tail: with 20 of 64 left, reading starts at 44.
        const uint64_t from = asyncBlockSize - pending;
        for (uint64_t c = 0; c < channelCount; ++c)
        {
            std::memcpy(cursors[c], internal[c] + from, first * sizeof(float));
            cursors[c] += first;
        }
        pending -= first;
        count -= first;
    }
    while (count >= asyncBlockSize)
    {
        renderBlock(cursors);
        for (uint64_t c = 0; c < channelCount; ++c)
            cursors[c] += asyncBlockSize;
        count -= asyncBlockSize;
    }
    if (count > 0)
    {
        renderBlock(internal);
        for (uint64_t c = 0; c < channelCount; ++c)
            std::memcpy(cursors[c], internal[c], count * sizeof(float));
        // A call for 100 samples with blocks of 64 renders 64 directly, copies 36 and leaves 28.
        pending = asyncBlockSize - count;
    }
}
