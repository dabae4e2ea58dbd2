// The adapter's view over an editor of the plug-in object's: its size, its life in a host's
// window and run loop, and the one open view per instance. The editor here builds a frame
// without a window, so no X server is needed.

#include "hostplugframe.h"
#include "hostprocessing.h"
#include "recordingeffect.h"
#include "viewadapter.h"
#include "vst2adapter.h"

#include "aeffguieditor.h"
#include "ccontrol.h"
#include "cvstguitimer.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr int16_t kEditorWidth = 400;
constexpr int16_t kEditorHeight = 300;
// An arbitrary number in place of a window; the frame the editor builds never uses it.
void* const kParentWindow = reinterpret_cast<void*>(uintptr_t(0x4a00007));

// Counts what the view asks of its editor and builds a real CFrame, so the tests can follow the
// frame's life.
class CountingEditor : public VSTGUI::AEffGUIEditor
{
public:
    explicit CountingEditor(AudioEffect* effect) : AEffGUIEditor(effect)
    {
        // The order is top, left, bottom, right, so height comes before width.
        rect = {0, 0, kEditorHeight, kEditorWidth};
    }
    // Releases a frame still open when the editor is deleted. In a destructor the call reaches
    // this class's own close.
    ~CountingEditor() override { close(); }
    bool open(void* parent) override
    {
        ++opens;
        AEffGUIEditor::open(parent);
        if (buildsFrame)
            frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, kEditorWidth, kEditorHeight), nullptr, this);
        // Answers true even without a frame, so the view has to look at the frame itself to know
        // whether there is something to show.
        return true;
    }
    void close() override
    {
        // Only closing a real frame counts; a second close() in a row leaves closes as it was.
        if (frame)
        {
            // Gives back the reference that came with new; clearing the pointer next keeps a later
            // close from giving it back again.
            frame->forget();
            frame = nullptr;
            ++closes;
        }
        AEffGUIEditor::close();
    }
    void idle() override
    {
        ++idles;
        AEffGUIEditor::idle();
    }

    bool buildsFrame = true;
    int opens = 0;
    int closes = 0;
    int idles = 0;
};

// The least control that can be made: it carries a tag to its listener and draws nothing.
class TaggedControl : public VSTGUI::CControl
{
public:
    TaggedControl(VSTGUI::CControlListener* listener, VSTGUI::int32 tag)
        : CControl(VSTGUI::CRect(0, 0, 10, 10), listener, tag)
    {
    }
    void draw(VSTGUI::CDrawContext*) override {}
};

// Sets up an initialized adapter around a RecordingEffect, with a recording handler as the host's
// side. A test adds an editor with giveEditor when it needs one, then makes views from the
// adapter.
class View : public ::testing::Test
{
protected:
    void SetUp() override
    {
        adapter = IPtr<VST2Adapter>(new VST2Adapter(), false);
        // Read right after the adapter is made, as a RecordingEffect created later would take the
        // place of this one.
        object = RecordingEffect::last;
        ASSERT_EQ(adapter->initialize(&hostApplication), kResultOk);
        adapter->setComponentHandler(&handler);
    }
    void TearDown() override
    {
        // Null when the test has already let go of the instance itself.
        if (adapter)
            adapter->terminate();
    }
    // Once set, the editor belongs to the plug-in object, whose destructor deletes it; the pointer
    // returned is only borrowed.
    CountingEditor* giveEditor()
    {
        auto* editor = new CountingEditor(object);
        object->setEditor(editor);
        return editor;
    }
    // createView hands over a reference, and false makes the IPtr take it over instead of adding
    // another.
    IPtr<ViewAdapter> makeView()
    {
        IPlugView* made = adapter->createView(ViewType::kEditor);
        EXPECT_NE(made, nullptr);
        return IPtr<ViewAdapter>(static_cast<ViewAdapter*>(made), false);
    }
    // The frame has to be set first, because the view reaches the host's run loop through it and
    // does not attach without one.
    tresult attach(ViewAdapter* view, HostPlugFrame& host)
    {
        view->setFrame(&host);
        return view->attached(kParentWindow, kPlatformTypeX11EmbedWindowID);
    }

    // Declared before the adapter, so that they are destroyed after it and outlive its last use of
    // them.
    HostApplication hostApplication;
    RecordingComponentHandler handler;
    IPtr<VST2Adapter> adapter;
    RecordingEffect* object = nullptr;
};

// Sizes under the editor's are raised to it, and sizes more than 50 over it are cut to 50 over,
// for width and height separately.
TEST_F(View, SizeComesFromTheEditorAndProposalsStayWithinFiftyPixelsOverIt)
{
    giveEditor();
    IPtr<ViewAdapter> view = makeView();
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.right, kEditorWidth);
    EXPECT_EQ(size.bottom, kEditorHeight);
    EXPECT_EQ(view->canResize(), kResultFalse);

    struct Case
    {
        int32 widthChange, heightChange, widthAnswered, heightAnswered;
    };
    // A proposal 80 too wide comes back 450 wide, one 20 too wide stays at 420, and one 10 too
    // narrow returns to 400.
    const Case cases[] = {
        {-10, 0, kEditorWidth, kEditorHeight},       {80, 0, kEditorWidth + 50, kEditorHeight},
        {20, 0, kEditorWidth + 20, kEditorHeight},   {0, -10, kEditorWidth, kEditorHeight},
        {0, 80, kEditorWidth, kEditorHeight + 50},   {0, 20, kEditorWidth, kEditorHeight + 20},
        {50, 50, kEditorWidth + 50, kEditorHeight + 50}, {-400, -300, kEditorWidth, kEditorHeight},
    };
    for (const Case& c : cases)
    {
        // Starts away from the origin, so a constraint that moved the rectangle would show in left
        // or top.
        ViewRect proposed(7, 5, 7 + kEditorWidth + c.widthChange, 5 + kEditorHeight + c.heightChange);
        ASSERT_EQ(view->checkSizeConstraint(&proposed), kResultTrue);
        EXPECT_EQ(proposed.left, 7);
        EXPECT_EQ(proposed.top, 5);
        EXPECT_EQ(proposed.getWidth(), c.widthAnswered) << c.widthChange;
        EXPECT_EQ(proposed.getHeight(), c.heightAnswered) << c.heightChange;
    }
    // Edges near the end of the coordinate range keep the width without overflowing.
    ViewRect far(0x7FFFFFF0, 0, 0x7FFFFFF0, 0);
    ASSERT_EQ(view->checkSizeConstraint(&far), kResultTrue);
    // The left edge begins 15 below the largest 32-bit value, so adding 400 would not fit and the
    // edge itself may have to move. The subtraction is done in 64 bits to keep the check clear of
    // overflow.
    EXPECT_EQ(int64_t(far.right) - int64_t(far.left), kEditorWidth);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
}

// Without an editor 111 stands for both sides, and the 50-pixel allowance still applies.
TEST_F(View, WithoutAnEditorTheViewIs111SquareAndDoesNotOpen)
{
    IPtr<ViewAdapter> view = makeView();
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 111);
    EXPECT_EQ(size.getHeight(), 111);
    ViewRect proposed(0, 0, 100, 200);
    view->checkSizeConstraint(&proposed);
    EXPECT_EQ(proposed.getWidth(), 111);
    // 200 is over the limit of 111 + 50 = 161, while the width of 100 was raised to 111.
    EXPECT_EQ(proposed.getHeight(), 161);
    HostPlugFrame host;
    EXPECT_EQ(attach(view, host), kResultFalse);
    // The refused attach must not leave a timer on the host's run loop.
    EXPECT_TRUE(host.getTimers().empty());
    // A view from a controller that is no adapter has no editor either.
    IPtr<ViewAdapter> plain(new ViewAdapter(nullptr), false);
    plain->getSize(&size);
    EXPECT_EQ(size.getWidth(), 111);
}

TEST_F(View, AnswersItsFacesWithAReferenceAndReportsNothingUnderTheMouse)
{
    giveEditor();
    IPtr<ViewAdapter> view = makeView();
    for (const FUID* iid : {&IParameterFinder::iid, &IContextMenuTarget::iid, &IPlugView::iid})
    {
        // addRef answers the new count, so one less is the count before this probe of it.
        const uint32 before = view->addRef() - 1;
        view->release();
        FUnknown* face = nullptr;
        ASSERT_EQ(view->queryInterface(*iid, reinterpret_cast<void**>(&face)), kResultOk);
        ASSERT_NE(face, nullptr);
        // One reference is held by face and one comes from this addRef itself, hence two more than
        // before.
        EXPECT_EQ(view->addRef(), before + 2);
        view->release();
        face->release();
    }
    ParamID id = 77;
    EXPECT_EQ(view->findParameter(10, 10, id), kResultFalse);
    EXPECT_EQ(view->executeMenuItem(3), kResultFalse);
    TaggedControl control(view.get(), 4);
    EXPECT_EQ(view->controlModifierClicked(&control, VSTGUI::CButtonState(VSTGUI::kLButton)), 1);
}

// Follows one view from refused window types through attaching and idling to removal, checking the
// editor and the host's lists at each stage.
TEST_F(View, AttachingOpensTheEditorOnTheHostsRunLoopAndRemovingUndoesIt)
{
    CountingEditor* editor = giveEditor();
    IPtr<ViewAdapter> view = makeView();
    HostPlugFrame host;
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    for (FIDString other : {kPlatformTypeHWND, kPlatformTypeNSView, static_cast<FIDString>(nullptr)})
    {
        EXPECT_EQ(view->isPlatformTypeSupported(other), kResultFalse);
        // With a frame already set, the window type is the only reason left for a refusal.
        view->setFrame(&host);
        EXPECT_EQ(view->attached(kParentWindow, other), kResultFalse);
    }
    EXPECT_EQ(editor->opens, 0);

    ASSERT_EQ(attach(view, host), kResultOk);
    EXPECT_EQ(editor->opens, 1);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(view->getFrame(), editor->getFrame());
    ASSERT_EQ(host.getTimers().size(), 1u);
    // The interval is in milliseconds, so the editor is idled about twenty times a second.
    EXPECT_EQ(host.getTimers()[0].interval, 50u);
    // Attaching asks the host once for a window of the editor's size.
    ASSERT_EQ(host.resizes.size(), 1u);
    EXPECT_EQ(host.resizes[0].getWidth(), kEditorWidth);
    EXPECT_EQ(host.resizes[0].getHeight(), kEditorHeight);

    for (int tick = 0; tick < 10; ++tick)
        host.getTimers()[0].handler->onTimer();
    // Each timer tick passes on exactly one idle call.
    EXPECT_EQ(editor->idles, 10);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(host.getTimers().empty());
    EXPECT_TRUE(host.getWatches().empty());
    EXPECT_EQ(editor->closes, 1);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(view->getFrame(), nullptr);
    // A view already removed has nothing to undo and says so.
    EXPECT_EQ(view->removed(), kResultFalse);
}

// Covers two failures: no frame set, where the editor is never opened, and an editor without a
// frame, which is found out only after opening it.
TEST_F(View, WithoutTheHostsRunLoopOrWithoutAFrameTheViewDoesNotAttach)
{
    CountingEditor* editor = giveEditor();
    IPtr<ViewAdapter> view = makeView();
    EXPECT_EQ(view->attached(kParentWindow, kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(editor->opens, 0);

    // An editor that opens without a frame has nothing to show: it is closed again.
    editor->buildsFrame = false;
    HostPlugFrame host;
    EXPECT_EQ(attach(view, host), kResultFalse);
    // The editor was really asked to open, so the closing checked next is the view's own clean-up.
    EXPECT_EQ(editor->opens, 1);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_TRUE(host.getTimers().empty());
    EXPECT_TRUE(host.resizes.empty());
}

// Both views share the instance's single editor, so whichever attaches first holds it until it is
// removed.
TEST_F(View, OneViewOfAnInstanceIsOpenAtATime)
{
    CountingEditor* editor = giveEditor();
    IPtr<ViewAdapter> first = makeView();
    IPtr<ViewAdapter> second = makeView();
    HostPlugFrame firstHost;
    HostPlugFrame secondHost;
    ASSERT_EQ(attach(first, firstHost), kResultOk);
    // Kept to show that the refused attempts neither replaced nor rebuilt the frame.
    VSTGUI::CFrame* shown = editor->getFrame();

    // The same view opened again, and another view of the instance, both leave the window.
    EXPECT_FALSE(first->open(kParentWindow));
    EXPECT_EQ(attach(first, firstHost), kResultFalse);
    EXPECT_EQ(attach(second, secondHost), kResultFalse);
    EXPECT_EQ(editor->opens, 1);
    EXPECT_EQ(editor->getFrame(), shown);
    EXPECT_EQ(first->getFrame(), shown);
    EXPECT_EQ(firstHost.getTimers().size(), 1u);
    EXPECT_TRUE(secondHost.getTimers().empty());
    // The first view's timer still drives the editor after the refusals.
    firstHost.getTimers()[0].handler->onTimer();
    EXPECT_EQ(editor->idles, 1);

    // Once the first is removed the second opens.
    ASSERT_EQ(first->removed(), kResultOk);
    ASSERT_EQ(attach(second, secondHost), kResultOk);
    EXPECT_EQ(editor->opens, 2);
    EXPECT_EQ(second->getFrame(), editor->getFrame());
    // The removed view must not go on reporting the frame that the second one now shows.
    EXPECT_EQ(first->getFrame(), nullptr);
    // Releasing the view that is not shown leaves the shown one alone.
    first = nullptr;
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(second->removed(), kResultOk);
}

// A control's tag is the parameter index, and its begin and end gestures travel from the view
// through the editor to the component handler.
TEST_F(View, GesturesOfTheViewsControlsReachTheHostThroughTheEditor)
{
    giveEditor();
    IPtr<ViewAdapter> view = makeView();
    HostPlugFrame host;
    ASSERT_EQ(attach(view, host), kResultOk);
    // Drops what was recorded before the gestures, so the comparison below sees only those.
    handler.calls.clear();
    TaggedControl control(view.get(), 5);
    view->controlBeginEdit(&control);
    view->controlEndEdit(&control);
    // The unnamed row is no parameter the host knows: its gestures stay here.
    TaggedControl unnamed(view.get(), RecordingEffect::kNumParams + 1);
    view->controlBeginEdit(&unnamed);
    view->valueChanged(&control);
    // Just two entries: neither the unnamed control nor valueChanged reached the handler.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 5", "end 5"}));
    // The host is declared after the view and so is destroyed before it; the view has to detach
    // while the host still exists.
    view->removed();
}

// Checks that the view cleans up by itself when the host never calls removed().
TEST_F(View, ReleasingTheInstanceAndTheViewWhileAttachedClosesTheEditor)
{
    CountingEditor* editor = giveEditor();
    IPtr<ViewAdapter> view = makeView();
    HostPlugFrame host;
    ASSERT_EQ(attach(view, host), kResultOk);
    // The host lets go of the instance first; the view keeps the controller alive.
    adapter->terminate();
    // Also tells TearDown that there is no adapter left to terminate.
    adapter = nullptr;
    EXPECT_TRUE(editor->isOpen());
    view = nullptr;
    // Looks at the host's timers and not at the editor, which may have been deleted along with the
    // instance.
    EXPECT_TRUE(host.getTimers().empty());
}
} // namespace
