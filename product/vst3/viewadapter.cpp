#include "viewadapter.h"

#include "vst2adapter.h"

#include "aeffguieditor.h"
#include "audioeffect.h"
#include "cvstguitimer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// One edge moved so the extent along it lies within [minimum, minimum + allowance].
void clampExtent(int32& low, int32& high, int32 minimum, int32 allowance)
{
    const int64_t extent = int64_t(high) - int64_t(low);
    int64_t bounded = extent;
    if (extent < minimum)
        bounded = minimum;
    else if (extent > int64_t(minimum) + allowance)
        bounded = int64_t(minimum) + allowance;
    if (bounded == extent)
        return;
    const int64_t edge = int64_t(low) + bounded;
    if (edge > std::numeric_limits<int32>::max())
    {
        high = std::numeric_limits<int32>::max();
        low = static_cast<int32>(int64_t(high) - bounded);
    }
    else
        high = static_cast<int32>(edge);
}
} // namespace

ViewAdapter::ViewAdapter(EditController* controller) : VSTGUIEditor(controller)
{
    adapter = dynamic_cast<VST2Adapter*>(controller);
    if (adapter && adapter->getPlugInObject())
        editor = adapter->getPlugInObject()->getEditor();
    int32 width = kNoEditorExtent;
    int32 height = kNoEditorExtent;
    editorExtent(width, height);
    ViewRect size(0, 0, width, height);
    setRect(size);
    setIdleRate(kIdleRate);
}

ViewAdapter::~ViewAdapter()
{
    // A host may release the view while it is still in its window.
    detachNow();
}

void ViewAdapter::editorExtent(int32& width, int32& height) const
{
    ERect* area = nullptr;
    if (editor && editor->getRect(&area) && area)
    {
        width = std::max<int32>(area->right, 0);
        height = std::max<int32>(area->bottom, 0);
    }
}

tresult PLUGIN_API ViewAdapter::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, IParameterFinder::iid, IParameterFinder)
    QUERY_INTERFACE(iid, obj, IContextMenuTarget::iid, IContextMenuTarget)
    return VSTGUIEditor::queryInterface(iid, obj);
}

tresult PLUGIN_API ViewAdapter::checkSizeConstraint(ViewRect* rect)
{
    if (!rect)
        return kInvalidArgument;
    int32 width = kNoEditorExtent;
    int32 height = kNoEditorExtent;
    editorExtent(width, height);
    clampExtent(rect->left, rect->right, width, kSizeAllowance);
    clampExtent(rect->top, rect->bottom, height, kSizeAllowance);
    return kResultTrue;
}

bool ViewAdapter::open(void* parent)
{
    if (frame || !editor)
        return false;
    // The editor's one view tree may be shown in one window only: opening it again would
    // release the frame another view still shows.
    if (editor->isOpen())
        return false;
    const bool opened = editor->open(parent);
    if (!opened)
    {
        editor->close();
        return false;
    }
    holdsEditor = true;
    if (auto* guiEditor = dynamic_cast<VSTGUI::AEffGUIEditor*>(editor))
        frame = guiEditor->getFrame();
    return opened;
}

void ViewAdapter::close()
{
    if (!editor || !holdsEditor)
        return;
    editor->close();
    holdsEditor = false;
    auto* guiEditor = dynamic_cast<VSTGUI::AEffGUIEditor*>(editor);
    frame = guiEditor ? guiEditor->getFrame() : nullptr;
}

VSTGUI::CMessageResult ViewAdapter::notify(VSTGUI::CBaseObject* sender, const char* message)
{
    if (message == VSTGUI::CVSTGUITimer::kMsgTimer)
    {
        if (editor && holdsEditor)
            editor->idle();
        // The host's run loop, outside its own calls: where it may hear what the editor changed.
        if (adapter)
            adapter->onIdle();
    }
    return VSTGUIEditor::notify(sender, message);
}

VSTGUI::int32 ViewAdapter::controlModifierClicked(VSTGUI::CControl*, VSTGUI::CButtonState)
{
    return 1;
}

void ViewAdapter::controlBeginEdit(VSTGUI::CControl* control)
{
    if (!control)
        return;
    if (auto* guiEditor = dynamic_cast<VSTGUI::AEffGUIEditor*>(editor))
        guiEditor->beginEdit(control->getTag());
}

void ViewAdapter::controlEndEdit(VSTGUI::CControl* control)
{
    if (!control)
        return;
    if (auto* guiEditor = dynamic_cast<VSTGUI::AEffGUIEditor*>(editor))
        guiEditor->endEdit(control->getTag());
}

tresult PLUGIN_API ViewAdapter::findParameter(int32, int32, ParamID&)
{
    return kResultFalse;
}

tresult PLUGIN_API ViewAdapter::executeMenuItem(int32)
{
    return kResultFalse;
}
