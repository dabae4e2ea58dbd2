#include "portamento.h"

Portamento::Portamento()
{
    for (Slot& slot : slots)
        slot = {36, 36.0f, 1};
}

float Portamento::getNote(int32_t note)
{
    for (Slot& slot : slots)
    {
        if (slot.released != 0)
        {
            const float pitch = slot.pitch;
            slot = {note, float(note), 0};
            return pitch;
        }
    }
    for (int i = 0; i + 1 < kNumSlots; ++i)
        slots[i] = slots[i + 1];
    const float pitch = slots[kNumSlots - 1].pitch;
    slots[kNumSlots - 1] = {note, float(note), 0};
    return pitch;
}

void Portamento::setNote(int32_t note, float pitch)
{
    for (int i = kNumSlots - 1; i >= 0; --i)
    {
        if (slots[i].note == note && slots[i].released == 0)
        {
            slots[i].pitch = pitch;
            slots[i].released = 1;
            return;
        }
    }
}
