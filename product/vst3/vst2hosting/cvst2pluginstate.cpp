/*
 * Reads and writes the plug-in's state in memory and works out how large saved presets and banks
 * will be. GetState and SetState deal with the current program, GetChunk and SetChunk with the
 * whole bank. Without chunk support the state is an array of floats in native byte order, unlike
 * the big-endian preset images. Returned pointers belong to the plug-in or to parameterState, so
 * callers should copy the data before asking again.
 */
#include "cvst2plugin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// What a chunk request answered, or null when it gave nothing usable.
const void* chunkOf(VstIntPtr size, void* chunk, long& sizeOut)
{
    sizeOut = 0;
    // A refusal leaves the size at 0, so null and a nonzero size never occur together.
    if (size <= 0 || !chunk || size > std::numeric_limits<VstInt32>::max())
        return nullptr;
    sizeOut = static_cast<long>(size);
    return chunk;
}

// The plug-in gets its own copy, since it may write into what it is given, with a zero after
// the data for plug-ins that read a text chunk as a C string.
std::vector<uint8_t> copyForPlugin(const void* data, long size)
{
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    copy.push_back(0);
    return copy;
}
} // namespace

bool CVst2Plugin::GotChunk() const
{
    return effect && (effect->flags & effFlagsProgramChunks) != 0;
}

const void* CVst2Plugin::GetState(long& size)
{
    size = 0;
    if (!Callable())
        return nullptr;
    if (GotChunk())
    {
        void* chunk = nullptr;
        // Index 1 asks for the current program alone; 0 would ask for the whole bank.
        const VstIntPtr answer = Dispatch(effGetChunk, 1, 0, &chunk);
        return chunkOf(answer, chunk, size);
    }
    // Kept in a member so that the returned pointer outlives this call; the next GetState
    // overwrites it.
    parameterState.assign(static_cast<size_t>(numParameters), 0.0f);
    for (long i = 0; i < numParameters; ++i)
        parameterState[static_cast<size_t>(i)] = GetParameter(i);
    size = static_cast<long>(sizeof(float)) * numParameters;
    return parameterState.data();
}

bool CVst2Plugin::SetState(const void* data, long size)
{
    if (!Callable() || !data || size <= 0)
        return false;
    if (GotChunk())
    {
        if (size > std::numeric_limits<VstInt32>::max())
            return false;
        std::vector<uint8_t> copy = copyForPlugin(data, size);
        // The size leaves out the extra zero that copyForPlugin appended.
        Dispatch(effSetChunk, 1, size, copy.data());
        return !failed.load();
    }
    // An incomplete last float is ignored: 10 bytes hold 2 values. Parameters beyond the data keep
    // theirs.
    const long count = std::min(size / static_cast<long>(sizeof(float)), numParameters);
    for (long i = 0; i < count; ++i)
    {
        float value;
        // Copied bytewise because the data may be unaligned; FileToState passes a pointer one byte
        // into its buffer.
        std::memcpy(&value, static_cast<const uint8_t*>(data) + i * sizeof(float), sizeof(value));
        SetParameter(i, value);
    }
    return true;
}

const void* CVst2Plugin::GetChunk(long& size)
{
    size = 0;
    if (!Callable())
        return nullptr;
    void* chunk = nullptr;
    const VstIntPtr answer = Dispatch(effGetChunk, 0, 0, &chunk);
    return chunkOf(answer, chunk, size);
}

long CVst2Plugin::GetChunkSize()
{
    long size = 0;
    // The length is known only by requesting the chunk itself, so this costs as much as GetChunk.
    GetChunk(size);
    return size;
}

const void* CVst2Plugin::GetChunk()
{
    long size = 0;
    return GetChunk(size);
}

bool CVst2Plugin::SetChunk(const void* data, long size)
{
    if (!Callable() || !data || size <= 0 || size > std::numeric_limits<VstInt32>::max())
        return false;
    std::vector<uint8_t> copy = copyForPlugin(data, size);
    Dispatch(effSetChunk, 0, size, copy.data());
    return !failed.load();
}

long CVst2Plugin::GetPresetHeaderSize() const
{
    return GotChunk() ? 60 : 56;
}

long CVst2Plugin::GetBankHeaderSize() const
{
    return GotChunk() ? 160 : 156;
}

long CVst2Plugin::GetPresetSize()
{
    if (!GotChunk())
        return GetPresetHeaderSize() + static_cast<long>(sizeof(float)) * numParameters;
    long size = 0;
    // If no chunk comes back, size stays 0 and the answer is the header size alone.
    GetState(size);
    return GetPresetHeaderSize() + size;
}

long CVst2Plugin::GetBankSize()
{
    if (GotChunk())
        return GetBankHeaderSize() + GetChunkSize();
    // Each program contributes a complete preset, header included: 8 programs of 4 parameters give
    // 156 + 8 * 72 = 732.
    return GetBankHeaderSize() + numPrograms * GetPresetSize();
}
