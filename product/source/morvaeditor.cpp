#include "morvaeditor.h"

MorvaEditor::MorvaEditor(void* effect) : CEditor(effect) {}

MorvaEditor::~MorvaEditor() = default;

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
