/*
 * Keeps one Buffer per channel beside an array of pointers to their samples. A new channel count
 * replaces both arrays, while a new size alone is left to each Buffer.
 */
#include "bufferlist.h"

#include <algorithm>

BufferList::~BufferList()
{
    delete[] buffers;
    delete[] data;
}

void BufferList::setChannelCountAndSize(uint64_t channels, uint64_t newSize)
{
    channels = std::min(channels, kMaxChannels);
    newSize = std::min(newSize, kMaxSize);
    if (channels != channelCount)
    {
        delete[] buffers;
        delete[] data;
        buffers = nullptr;
        data = nullptr;
        if (channels > 0)
        {
            buffers = new Buffer[channels];
            data = new float*[channels];
        }
        channelCount = channels;
    }
    for (uint64_t c = 0; c < channelCount; ++c)
        buffers[c].setSize(newSize);
    size = newSize;
    // Refreshed after the sizing, because setSize may have replaced a buffer's array and the old
    // pointer would dangle.
    for (uint64_t c = 0; c < channelCount; ++c)
        data[c] = buffers[c].getData();
}

void BufferList::clear()
{
    for (uint64_t c = 0; c < channelCount; ++c)
        buffers[c].clear();
}

uint64_t BufferList::getSize() const
{
    return channelCount > 0 ? buffers[0].getSize() : 0;
}
