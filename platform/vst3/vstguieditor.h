#pragma once

// An editor view whose window is a toolkit frame: the host's attach and remove open and close
// the frame in the host's X11 window, and the host's run loop drives it. On Linux a host
// must offer Linux::IRunLoop through its plug frame: the frame's X connection is watched there
// and the view's idle timer runs there, both on the host's main thread.

#include "cbaseobject.h"
#include "cframe.h"

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace Steinberg::Vst
{
class VSTGUIEditor : public EditorView, public VSTGUI::VSTGUIEditorInterface, public VSTGUI::CBaseObject
{
public:
    static constexpr int32 kDefaultIdleRate = 100; // milliseconds

    explicit VSTGUIEditor(EditController* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    // Builds the view's frame in the parent window (an X11 window id), or releases it.
    virtual bool open(void* parent) = 0;
    virtual void close() = 0;

    // The idle timer's period; takes effect at the next attach.
    void setIdleRate(int32 milliseconds);
    int32 getIdleRate() const { return idleRate; }
    VSTGUI::CFrame* getFrame() const { return frame; }

    // IPlugView: X11 embedding only.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API attached(void* parent, FIDString type) SMTG_OVERRIDE;
    tresult PLUGIN_API removed() SMTG_OVERRIDE;

    // The frame's gestures go to the controller; a new frame size goes to the host.
    void beginEdit(VSTGUI::int32 index) override;
    void endEdit(VSTGUI::int32 index) override;
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize) override;

    // The timer's message idles the frame.
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    using VSTGUI::CBaseObject::isTypeOf;

    OBJ_METHODS(VSTGUIEditor, EditorView)
    REFCOUNT_METHODS(EditorView)

protected:
    // Ends the run loop's calls and closes the view when it is still attached; a derived
    // view's destructor calls it, since close is the derived view's.
    void detachNow();

    VSTGUI::CFrame* frame = nullptr;

private:
    class RunLoopHandler;
    void onEvents();
    void stopRunLoop();

    RunLoopHandler* handler = nullptr;
    Linux::IRunLoop* runLoop = nullptr;
    bool watchingEvents = false;
    int32 idleRate = kDefaultIdleRate;
};
} // namespace Steinberg::Vst
