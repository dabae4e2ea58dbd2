#include "aeffguieditor.h"

#include "audioeffectx.h"
#include "cknob.h"

namespace VSTGUI
{
int32 AEffGUIEditor::knobMode = kCircularMode;

AEffGUIEditor::AEffGUIEditor(void* effect) : AEffEditor(static_cast<AudioEffect*>(effect)) {}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(ERect** outRect)
{
    if (!outRect)
        return false;
    *outRect = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    AEffEditor::open(ptr);
    return true;
}

void AEffGUIEditor::idle()
{
    if (inIdleStuff)
        return;
    AEffEditor::idle();
    if (frame)
        frame->idle();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    return frame && frame->onKeyDown(keyCode) == 1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode)
{
    return frame && frame->onKeyUp(keyCode) == 1;
}

bool AEffGUIEditor::onWheel(float distance)
{
    if (!frame)
        return false;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    return frame->onWheel(where, kMouseWheelAxisY, distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(VstInt32 value)
{
    knobMode = value;
    return true;
}

void AEffGUIEditor::beginEdit(int32 index)
{
    if (auto* effectX = dynamic_cast<AudioEffectX*>(effect))
        effectX->beginEdit(index);
}

void AEffGUIEditor::endEdit(int32 index)
{
    if (auto* effectX = dynamic_cast<AudioEffectX*>(effect))
        effectX->endEdit(index);
}

void AEffGUIEditor::doIdleStuff()
{
    // A view waiting in a loop keeps the window alive without entering idle again.
    inIdleStuff = true;
    if (frame)
        frame->idle();
    inIdleStuff = false;
}

uint32_t AEffGUIEditor::getTicks() const
{
    return frame ? frame->getTicks() : CFrame::getDefaultTicks();
}
} // namespace VSTGUI
