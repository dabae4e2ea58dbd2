#include "vstguieditor.h"

#include "cvstguitimer.h"

#include <algorithm>
#include <cstring>

namespace Steinberg::Vst
{
// What the host's run loop calls. It has its own reference count, since a host may keep it
// a while after it was unregistered; by then it no longer reaches the view.
class VSTGUIEditor::RunLoopHandler : public FObject, public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    explicit RunLoopHandler(VSTGUIEditor* view) : view(view) {}
    void detach() { view = nullptr; }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) SMTG_OVERRIDE
    {
        if (view)
            view->onEvents();
    }
    void PLUGIN_API onTimer() SMTG_OVERRIDE
    {
        if (view)
            view->notify(view, VSTGUI::CVSTGUITimer::kMsgTimer);
    }

    OBJ_METHODS(RunLoopHandler, FObject)
    DEFINE_INTERFACES
        DEF_INTERFACE(Linux::IEventHandler)
        DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    VSTGUIEditor* view;
};

VSTGUIEditor::VSTGUIEditor(EditController* controller, ViewRect* size) : EditorView(controller, size) {}

VSTGUIEditor::~VSTGUIEditor()
{
    stopRunLoop();
}

void VSTGUIEditor::setIdleRate(int32 milliseconds)
{
    idleRate = std::max<int32>(milliseconds, 1);
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached(void* parent, FIDString type)
{
    if (isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    if (!parent)
        return kInvalidArgument;
    if (isAttached())
        return kResultFalse;
    // Without the host's run loop nothing would drive the frame on the host's main thread.
    Linux::IRunLoop* loop = nullptr;
    if (!plugFrame || plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk ||
        !loop)
        return kResultFalse;
    if (!open(parent))
    {
        loop->release();
        return kResultFalse;
    }
    // An editor may open without building a frame (no layout); there is nothing to show then.
    if (!frame)
    {
        close();
        loop->release();
        return kResultFalse;
    }
    runLoop = loop;
    handler = new RunLoopHandler(this);
    if (runLoop->registerTimer(handler, static_cast<Linux::TimerInterval>(idleRate)) != kResultOk)
    {
        stopRunLoop();
        close();
        return kResultFalse;
    }
    // Without the descriptor the timer still reads the events, only later.
    const int fd = frame->getEventFileDescriptor();
    watchingEvents = fd >= 0 && runLoop->registerEventHandler(handler, fd) == kResultOk;

    ViewRect size(0, 0, static_cast<int32>(frame->getWidth()), static_cast<int32>(frame->getHeight()));
    setRect(size);
    if (plugFrame)
        plugFrame->resizeView(this, &size);
    return EditorView::attached(parent, type);
}

tresult PLUGIN_API VSTGUIEditor::removed()
{
    if (!isAttached())
        return kResultFalse;
    stopRunLoop();
    close();
    return EditorView::removed();
}

void VSTGUIEditor::detachNow()
{
    if (isAttached())
        removed();
    stopRunLoop();
}

void VSTGUIEditor::stopRunLoop()
{
    if (runLoop && handler)
    {
        if (watchingEvents)
            runLoop->unregisterEventHandler(handler);
        runLoop->unregisterTimer(handler);
    }
    watchingEvents = false;
    if (handler)
    {
        handler->detach();
        handler->release();
        handler = nullptr;
    }
    if (runLoop)
    {
        runLoop->release();
        runLoop = nullptr;
    }
}

void VSTGUIEditor::onEvents()
{
    if (!frame)
        return;
    // A connection that is gone stays readable: watching it would only spin the host's loop.
    if (!frame->readEvents() && watchingEvents && runLoop && handler)
    {
        runLoop->unregisterEventHandler(handler);
        watchingEvents = false;
    }
    if (frame)
        frame->runTimersAndDraw();
}

void VSTGUIEditor::beginEdit(VSTGUI::int32 index)
{
    if (controller)
        controller->beginEdit(static_cast<ParamID>(index));
}

void VSTGUIEditor::endEdit(VSTGUI::int32 index)
{
    if (controller)
        controller->endEdit(static_cast<ParamID>(index));
}

bool VSTGUIEditor::beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect&)
{
    ViewRect size(0, 0, static_cast<int32>(newSize.getWidth()), static_cast<int32>(newSize.getHeight()));
    if (plugFrame)
        return plugFrame->resizeView(this, &size) == kResultTrue;
    return true;
}

VSTGUI::CMessageResult VSTGUIEditor::notify(VSTGUI::CBaseObject* sender, const char* message)
{
    if (message == VSTGUI::CVSTGUITimer::kMsgTimer)
    {
        if (frame)
            frame->idle();
        return VSTGUI::kMessageNotified;
    }
    return VSTGUI::CBaseObject::notify(sender, message);
}
} // namespace Steinberg::Vst
