#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Hands values from one writer thread to one reader thread without locks. A full ring
// refuses the newest value rather than overwrite a slot the reader may be copying.
template <typename T, size_t Capacity = 256> class HandoverRing
{
    static_assert((Capacity & (Capacity - 1)) == 0, "the capacity must be a power of two");

public:
    static constexpr uint64_t mask = Capacity - 1;

    bool push(const T& value)
    {
        uint64_t write = writeIndex.load(std::memory_order_relaxed);
        uint64_t read = readIndex.load(std::memory_order_acquire);
        if (((write + 1) & mask) == read)
            return false;
        buffer[write] = value;
        writeIndex.store((write + 1) & mask, std::memory_order_release);
        return true;
    }

    bool pop(T& value)
    {
        uint64_t read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return false;
        value = buffer[read];
        readIndex.store((read + 1) & mask, std::memory_order_release);
        return true;
    }

    // Reader only: the oldest value, left in place until pop(); null while the ring is empty.
    const T* peek() const
    {
        const uint64_t read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return nullptr;
        return &buffer[read];
    }

    // Reader only: drops the oldest value, if there is one.
    void pop()
    {
        const uint64_t read = readIndex.load(std::memory_order_relaxed);
        if (read != writeIndex.load(std::memory_order_acquire))
            readIndex.store((read + 1) & mask, std::memory_order_release);
    }

    // Only while neither side is using the ring.
    void clear()
    {
        readIndex.store(0, std::memory_order_relaxed);
        writeIndex.store(0, std::memory_order_relaxed);
    }

private:
    std::atomic<uint64_t> readIndex{0};
    std::atomic<uint64_t> writeIndex{0};
    T buffer[Capacity]{};
};
