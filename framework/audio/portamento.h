#pragma once

#include <cstdint>

// Where a glide starts: the pitch each of the last 64 notes ended on. A new note takes the
// first released slot (or, with none, the oldest place) and answers the pitch left there.
class Portamento
{
public:
    static constexpr int kNumSlots = 64;

    struct Slot
    {
        int32_t note;
        float pitch;
        int32_t released; // 1 released, 0 held
    };

    Portamento();
    virtual ~Portamento() = default;

    // The glide's start pitch for a new note, which is held from now on.
    float getNote(int32_t note);
    // The latest held slot of the note releases at pitch; without one nothing changes.
    void setNote(int32_t note, float pitch);
    void setMonoMode(int32_t mode) { monoMode = mode; }
    void setNoteCount(int32_t) {}

    int32_t slotCount = kNumSlots;
    Slot slots[kNumSlots];
    int32_t monoMode = 0;
};
