#pragma once

// The VST 3 view of the instrument: the plug-in object's own VST 2.4 editor, opened and
// closed in the host's window and idled by the view's timer. The object has one editor, so
// only one view of an instance is open at a time.

#include "vstguieditor.h"

#include "ccontrol.h"

#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivstplugview.h"

class AEffEditor;
class VST2Adapter;

class ViewAdapter : public Steinberg::Vst::VSTGUIEditor,
                    public VSTGUI::CControlListener,
                    public Steinberg::Vst::IParameterFinder,
                    public Steinberg::Vst::IContextMenuTarget
{
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;

    static constexpr int32 kIdleRate = 50; // milliseconds
    // The size of a view without an editor, and how far past the editor's size a host may go.
    static constexpr int32 kNoEditorExtent = 111;
    static constexpr int32 kSizeAllowance = 50;

    explicit ViewAdapter(Steinberg::Vst::EditController* controller);
    ~ViewAdapter() override;

    AEffEditor* getEditor() const { return editor; }

    tresult PLUGIN_API canResize() SMTG_OVERRIDE { return Steinberg::kResultFalse; }
    // Keeps the proposed size between the editor's and 50 pixels more in each direction.
    tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) SMTG_OVERRIDE;

    bool open(void* parent) override;
    void close() override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;

    // CControlListener: the gestures of a control that has the view as listener.
    void valueChanged(VSTGUI::CControl* control) override { (void)control; }
    VSTGUI::int32 controlModifierClicked(VSTGUI::CControl* control, VSTGUI::CButtonState buttons) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // No parameter is reported under the mouse, and the view adds no menu items.
    tresult PLUGIN_API findParameter(int32 xPos, int32 yPos, Steinberg::Vst::ParamID& resultTag) SMTG_OVERRIDE;
    tresult PLUGIN_API executeMenuItem(int32 tag) SMTG_OVERRIDE;

    void update(long tag, float value)
    {
        (void)tag;
        (void)value;
    }
    using Steinberg::FObject::update;
    void messageTextChanged() {}

    OBJ_METHODS(ViewAdapter, Steinberg::Vst::VSTGUIEditor)
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    REFCOUNT_METHODS(Steinberg::Vst::VSTGUIEditor)

private:
    // The editor's width and height, from its rectangle.
    void editorExtent(int32& width, int32& height) const;

    AEffEditor* editor = nullptr;
    VST2Adapter* adapter = nullptr;
    // Whether this view opened the editor and has not closed it.
    bool holdsEditor = false;
};
