// The engine's effect slots: two per part, in series after the part's equalizer.

#include "cq7engine.h"
#include "morvaparameterrows.h"

namespace
{
// Passed for a forced rebuild; every effect takes a negative index as all parameters.
constexpr int kForced = -144;
} // namespace

void cq7engine::attachfx()
{
    for (int p = 0; p < kParts; ++p)
        for (int s = 0; s < kSlots; ++s)
        {
            cq7fx* kinds[] = {&bypass[p][s], &chorus[p][s], &flanger[p][s], &phaser[p][s],
                              &drive[p][s],  &delay[p][s],  &reverb[p][s]};
            for (cq7fx* k : kinds)
                k->glb = &glb;
            bypass[p][s].silentWet = 1;
            fx[p][s] = &bypass[p][s];
            fx[p][s]->init(soundBytes[p] + effectTypeRow(s),
                           initSound[p] + effectTypeRow(s));
        }
}

cq7fx* cq7engine::fxfor(int part, int slot)
{
    const uint8_t active = soundBytes[part][effectTypeRow(slot) + kFxActive];
    switch (active != 0 ? soundBytes[part][effectTypeRow(slot)] : -1)
    {
    case cq7fx::kChorus:
        return &chorus[part][slot];
    case cq7fx::kFlanger:
        return &flanger[part][slot];
    case cq7fx::kPhaser:
        return &phaser[part][slot];
    case cq7fx::kOverdrive:
        return &drive[part][slot];
    case cq7fx::kDelay:
        return &delay[part][slot];
    case cq7fx::kReverb:
        return &reverb[part][slot];
    default:
        return &bypass[part][slot];
    }
}

void cq7engine::switchfx(int part, int slot, int index)
{
    uint8_t* bytes = soundBytes[part] + effectTypeRow(slot);
    float* values = sound[part] + effectTypeRow(slot);
    cq7fx* current = fx[part][slot];
    // The part's array may have been replaced since the object last read it.
    current->bytes = bytes;
    current->values = values;
    if (current->update(index) == 0)
        return;
    // Every kind exists for the whole life of the engine: switching frees and builds nothing.
    cq7fx* next = fxfor(part, slot);
    next->init(bytes, values);
    fx[part][slot] = next;
}

void cq7engine::setfx(int part, int row)
{
    if (part < 0 || part >= kParts)
        return;
    if (row == -1)
    {
        switchfx(part, 1, kForced);
        switchfx(part, 0, kForced);
    }
    else if (row == -2)
        switchfx(part, 1, kForced);
    else if (const int32_t slot = effectSlotOf(row); slot >= 0)
        switchfx(part, slot, row - effectTypeRow(slot));
}

void cq7engine::initfx(int part)
{
    for (int s = 0; s < kSlots; ++s)
        fx[part][s]->init(soundBytes[part] + effectTypeRow(s),
                          sound[part] + effectTypeRow(s));
}

void cq7engine::ratefx()
{
    for (int p = 0; p < kParts; ++p)
        for (int s = 0; s < kSlots; ++s)
            fx[p][s]->update(-1);
}

bool cq7engine::processfx(int part, float* left, float* right, int count, bool quiet)
{
    // The wet buffers hold kWetSize samples: a longer block runs in pieces.
    bool quietOut = true;
    for (int at = 0; at < count; at += cq7fx::kWetSize)
    {
        const int n = count - at < cq7fx::kWetSize ? count - at : cq7fx::kWetSize;
        bool q = quiet;
        for (int s = 0; s < kSlots; ++s)
            q = fx[part][s]->run(left + at, right + at, n, q);
        quietOut = quietOut && q;
    }
    return quietOut;
}
