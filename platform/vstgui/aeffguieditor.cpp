#include "aeffguieditor.h"

#include "audioeffectx.h"
#include "cknob.h"

#include <algorithm>

namespace VSTGUI
{
std::atomic<int32> AEffGUIEditor::knobMode{kCircularMode};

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
    knobMode.store(value, std::memory_order_relaxed);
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

void AEffGUIEditor::draw(ERect* area)
{
    if (!frame)
        return;
    if (area)
        frame->invalidRect(CRect(area->left, area->top, area->right, area->bottom));
    else
        frame->invalid();
    frame->idle();
}

bool AEffGUIEditor::beforeSizeChange(const CRect& newSize, const CRect&)
{
    rect.left = 0;
    rect.top = 0;
    rect.right = VstInt16(std::clamp<CCoord>(newSize.getWidth(), 0, 32767));
    rect.bottom = VstInt16(std::clamp<CCoord>(newSize.getHeight(), 0, 32767));
    if (auto* effectX = dynamic_cast<AudioEffectX*>(effect))
        effectX->sizeWindow(rect.right, rect.bottom);
    return true;
}

uint32_t AEffGUIEditor::getTicks() const
{
    return frame ? frame->getTicks() : CFrame::getDefaultTicks();
}
} // namespace VSTGUI
