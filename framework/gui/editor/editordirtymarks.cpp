/*
 * Maps a plain index to one bit in the shared words, or raises the read-everything flag when no
 * bit exists for it, and resets both.
 */
#include "editordirtymarks.h"

void EditorDirtyMarks::mark(int64_t index)
{
    int64_t bit = -1;
    if (index >= 0 && index < kHostIndexes)
        bit = index;
    else if (index >= kInternalFirst && index < kInternalFirst + kInternalIndexes)
        bit = index - kInternalFirst + kHostIndexes;
    if (bit < 0)
    {
        markAll();
        return;
    }
    // Index 32005 becomes bit 4101, which is bit 5 of word 64.
    words[size_t(bit) / 64].fetch_or(uint64_t(1) << (bit % 64), std::memory_order_acq_rel);
}

void EditorDirtyMarks::clear()
{
    for (auto& word : words)
        word.store(0, std::memory_order_relaxed);
    everything.store(false, std::memory_order_relaxed);
}
