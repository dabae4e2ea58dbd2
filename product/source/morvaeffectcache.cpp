// Each effect slot remembers the values of every effect kind, so switching a slot's type
// brings back what that kind was last set to.

#include "morva.h"

namespace
{
constexpr int64_t kEntries = kNumFxRows;
constexpr int64_t kEffectParameterCount = 2014;
} // namespace

int64_t Morva::createAllParameters()
{
    for (int kind = 0; kind < kNumFXKinds; ++kind)
    {
        ParameterTypeSet& set = fxTypeSets[kind];
        set.clear();
        for (int64_t i = 0; i < kEntries; ++i)
        {
            const FXParameterEntry& entry = kFX2List[kind].table->entries[i];
            ParameterType* type = set.addParameterType(0, i, entry.name ? entry.name : "", "", 0,
                                                       float(entry.defaultValue), 0.0f, float(entry.maximum));
            if (type)
                type->setStepCount(float(entry.maximum) + 1.0f);
        }
    }
    for (auto& part : fxCache)
        for (auto& slot : part)
            for (int kind = 0; kind < kNumFXKinds; ++kind)
            {
                if (!slot[kind])
                    slot[kind] = new ParameterHandler();
                slot[kind]->clear();
                slot[kind]->addParameters(&fxTypeSets[kind], -1, 0, "", "");
            }
    return kEffectParameterCount;
}

ParameterHandler* Morva::getEffectCache(int32_t part, int32_t slot, int32_t kind)
{
    if (part < 0 || part >= kNumParts || slot < 0 || slot >= kNumSlots || kind < 0 || kind >= kNumFXKinds)
        return nullptr;
    return fxCache[part][slot][kind];
}

void Morva::resetEffectParameterCache()
{
    for (auto& part : fxCache)
        for (auto& slot : part)
            for (ParameterHandler* cache : slot)
                if (cache)
                    cache->resetValues();
}

// The cache holds normalized values through its own types, so a kind's defaults read back
// as its defaults.
ParameterHandler* Morva::getSelectedEffectCache(int32_t part, int32_t slot, int64_t& base)
{
    ParameterHandler* program = getCurrentProgram();
    if (!program || part < 0 || part >= kNumParts || slot < 0 || slot >= kNumSlots)
        return nullptr;
    base = convertPartIndexToPlainIndex(part, effectTypeRow(slot));
    const long kind = program->getValueAsLong(base);
    return kind >= 0 && kind < kNumFXKinds ? fxCache[part][slot][kind] : nullptr;
}

void Morva::writeEffectParameterCache(int32_t part, int32_t slot)
{
    int64_t base = 0;
    ParameterHandler* cache = getSelectedEffectCache(part, slot, base);
    if (!cache)
        return;
    ParameterHandler* program = getCurrentProgram();
    for (int64_t i = 0; i < kEntries; ++i)
        cache->setValueNormalized(i, program->getValueNormalized(base + i));
}

void Morva::writeParameterToEffectParameterCache(int32_t part, int64_t row, float normalized)
{
    const int32_t slot = effectSlotOf(row);
    const int64_t i = slot >= 0 ? row - effectTypeRow(slot) : -1;
    int64_t base = 0;
    ParameterHandler* cache = i >= 0 && i < kEntries ? getSelectedEffectCache(part, slot, base) : nullptr;
    if (cache)
        cache->setValueNormalized(i, normalized);
}

void Morva::readEffectParameterCache(int32_t part, int32_t slot)
{
    int64_t base = 0;
    ParameterHandler* cache = getSelectedEffectCache(part, slot, base);
    if (!cache)
        return;
    for (int64_t i = 1; i < kEntries; ++i)
        setParameter(VstInt32(base + i), cache->getValueNormalized(i));
}

void Morva::setFromGUITellingKind(int32_t part, int64_t tag, const std::function<void()>& set)
{
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    int32_t rowPart = 0;
    int64_t row = index;
    ParameterHandler* handler = nullptr;
    convertPlainIndexToPartIndex(rowPart, row, handler);
    const bool kind = index >= 0 && index < kMultiOffset && (row == kRowFX1Type || row == kRowFX2Type);
    const float before = kind ? getParameter(VstInt32(index)) : 0.0f;
    set();
    if (kind && getParameter(VstInt32(index)) != before)
        updateDisplay();
}

void Morva::setValueNormalizedFromGUI(int32_t part, int64_t tag, float normalized)
{
    setFromGUITellingKind(part, tag, [&] { PlugIn::setValueNormalizedFromGUI(part, tag, normalized); });
}
