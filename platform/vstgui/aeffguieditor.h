#pragma once

#include "aeffeditor.h"
#include "cframe.h"

#include <atomic>

namespace VSTGUI
{
// The VST 2.4 editor face over a frame: the host's edit calls reach the frame, and the
// frame's edit gestures and knob mode reach the effect.
class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface
{
public:
    explicit AEffGUIEditor(void* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    // Drives the frame: platform events, idle views, timers and redraws.
    void idle() override;
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    bool onWheel(float distance) override;
    bool setKnobMode(VstInt32 value) override;
    int32 getKnobMode() const override { return knobMode.load(std::memory_order_relaxed); }

    void beginEdit(int32 index) override;
    void endEdit(int32 index) override;
    void doIdleStuff() override;
    // Redraws the part of the frame the host names, or all of it for null.
    virtual void draw(ERect* rect);
    // Keeps the editor's rectangle with the frame and asks the host for the new window size;
    // a host that cannot resize still gets the frame's new size.
    bool beforeSizeChange(const CRect& newSize, const CRect& oldSize) override;
    uint32_t getTicks() const;
    AudioEffect* getEffect() const { return effect; }
    CFrame* getFrame() const { return frame; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;

private:
    // One mode for every editor of the process, as hosts set it once; editors of instances
    // made on several threads at once set it too.
    static std::atomic<int32> knobMode;
    bool inIdleStuff = false;
};
} // namespace VSTGUI
