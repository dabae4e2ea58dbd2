#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Plain indexes whose change the editor has still to show, marked by any thread and taken by
// the main thread. One bit per host index below 4096 and per internal index from 32000; an
// index outside both asks for everything to be read again. Lock-free and allocation-free.
class EditorDirtyMarks
{
public:
    static constexpr int64_t kHostIndexes = 4096;
    static constexpr int64_t kInternalFirst = 32000;
    static constexpr int64_t kInternalIndexes = 256;

    void mark(int64_t index);
    void markAll() { everything.store(true, std::memory_order_release); }
    // True once after markAll (or an index outside the bits).
    bool takeAll() { return everything.exchange(false, std::memory_order_acq_rel); }
    // Calls `apply(index)` for every marked index, in index order, clearing it first.
    template <class Apply>
    void take(Apply apply)
    {
        for (size_t word = 0; word < words.size(); ++word)
        {
            uint64_t bits = words[word].exchange(0, std::memory_order_acq_rel);
            while (bits)
            {
                const int bit = __builtin_ctzll(bits);
                bits &= bits - 1;
                apply(indexOf(word * 64 + size_t(bit)));
            }
        }
    }
    void clear();

private:
    static constexpr size_t kBits = size_t(kHostIndexes + kInternalIndexes);
    static int64_t indexOf(size_t bit)
    {
        return bit < size_t(kHostIndexes) ? int64_t(bit) : int64_t(bit) - kHostIndexes + kInternalFirst;
    }

    std::array<std::atomic<uint64_t>, kBits / 64> words{};
    std::atomic<bool> everything{false};
};
