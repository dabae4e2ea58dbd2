#include "morvaeditor.h"

#include "morvaparameterrows.h"
#include "morvaparametertables.h"

MorvaEditor::MorvaEditor(void* effect) : CEditor(effect) {}

MorvaEditor::~MorvaEditor() = default;

void MorvaEditor::setParameter(VstInt32 index, float value)
{
    CEditor::setParameter(index, value);
    if (index < 0 || index >= kMultiOffset)
        return;
    const auto part = int32_t(index / kNumPartParameters);
    const int64_t row = index % kNumPartParameters;
    const int32_t slot = effectSlotOf(row);
    if (slot < 0 || row != effectTypeRow(slot))
        return;
    // Off the main thread every control is read again, ranges included, on the next idle.
    if (!onMainThread())
    {
        updateControls();
        return;
    }
    for (int64_t slotRow = row + kFxMix; slotRow < row + kNumFxRows; ++slotRow)
        updateControlValueRanges(part, slotRow);
}

// Handled exactly when the frame says so; without a window no key is ours.
bool MorvaEditor::onKeyDown(VstKeyCode& keyCode)
{
    VSTGUI::CFrame* frame = getFrame();
    return frame && frame->onKeyDown(keyCode) > 0;
}

bool MorvaEditor::onKeyUp(VstKeyCode& keyCode)
{
    VSTGUI::CFrame* frame = getFrame();
    return frame && frame->onKeyUp(keyCode) > 0;
}
