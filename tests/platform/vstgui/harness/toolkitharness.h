#pragma once

#include "vstgui.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Drives a frame without a window the way a user would, and reads back what it drew.
namespace VSTGUI::harness
{
using Log = std::vector<std::string>;

// Mouse events in frame coordinates. A click is a press and a release at one point; a drag
// presses at `from`, moves in `steps` even steps to `to` and releases there.
CMouseEventResult mouseDown(CFrame* frame, CPoint where, CButtonState buttons = kLButton);
CMouseEventResult mouseMoved(CFrame* frame, CPoint where, CButtonState buttons = kLButton);
CMouseEventResult mouseUp(CFrame* frame, CPoint where, CButtonState buttons = kLButton);
CMouseEventResult click(CFrame* frame, CPoint where, CButtonState buttons = kLButton);
void drag(CFrame* frame, CPoint from, CPoint to, CButtonState buttons = kLButton, int steps = 4);
bool wheel(CFrame* frame, CPoint where, float distance, CButtonState buttons = 0);

// A key press and release; the answer is the press's.
int32 key(CFrame* frame, unsigned char virt, int32 character = 0, unsigned char modifier = 0);
// One key per character of plain ASCII text.
void typeText(CFrame* frame, const char* text);

// Events for the modal loop of a frame without a window (an open pop-up menu), one step per
// turn of the loop; installed for the script's lifetime. The loop ends when the steps run
// out, as a dismissal would end it.
class ModalScript
{
public:
    using Step = std::function<void(CFrame* frame)>;
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& then(Step step);
    ModalScript& click(CPoint where, CButtonState buttons = kLButton);
    ModalScript& move(CPoint where, CButtonState buttons = 0);
    ModalScript& key(unsigned char virt, int32 character = 0, unsigned char modifier = 0);
    size_t remaining() const { return steps.size(); }

private:
    std::deque<Step> steps;
};

// The frame after one idle: what is invalid is redrawn first.
CColor pixelAfterIdle(CFrame* frame, int32 x, int32 y);

// Pictures as PNG bytes, painted with the toolkit itself.
std::vector<uint8_t> pngOf(COffscreenContext& image);
// A film strip of flat frames, one colour each, stacked vertically.
std::vector<uint8_t> filmStrip(int32 width, int32 frameHeight, const std::vector<CColor>& colors);

// A resource table in memory, installed as the bitmaps' lookup for the test's lifetime.
class MemoryResources
{
public:
    MemoryResources();
    ~MemoryResources();
    MemoryResources(const MemoryResources&) = delete;
    MemoryResources& operator=(const MemoryResources&) = delete;

    void add(const std::string& name, std::vector<uint8_t> bytes);
};

// A clock the test moves by hand, installed for frames and timers for its lifetime.
class ManualClock
{
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(uint32_t milliseconds);
    static uint32_t now();
};

// Records what a listener hears, one line per call: "valueChanged <tag> <value>",
// "begin <tag>", "end <tag>", "modifierClicked <tag> <buttons>".
class RecordingListener : public CControlListener
{
public:
    void valueChanged(CControl* control) override;
    int32 controlModifierClicked(CControl* control, CButtonState buttons) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    Log log;
    // Answer to controlModifierClicked.
    int32 takeModifierClicks = 0;
};

// An editor with a knob mode to set, recording the frame's edit gestures as "editor begin
// <index>" and "editor end <index>" into a log it shares.
class RecordingEditor : public VSTGUIEditorInterface
{
public:
    explicit RecordingEditor(Log* log = nullptr) : log(log) {}
    int32 getKnobMode() const override { return knobMode; }
    void beginEdit(int32 index) override;
    void endEdit(int32 index) override;

    int32 knobMode = kCircularMode;
    Log* log;
};

// Whether a view and every container around it are shown.
inline bool shown(const CView* view)
{
    for (; view; view = view->getParentView())
        if (!view->isVisible())
            return false;
    return true;
}

// The first view of a class in a tree, depth first.
template <class View> View* findView(CView* view)
{
    if (auto* found = dynamic_cast<View*>(view))
        return found;
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (CView* child : container->getChildren())
            if (View* found = findView<View>(child))
                return found;
    return nullptr;
}
} // namespace VSTGUI::harness
