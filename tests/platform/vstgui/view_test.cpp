#include "cdragcontainer.h"
#include "cdropsource.h"
#include "cdrawcontext.h"
#include "cbitmap.h"
#include "ccontrol.h"
#include "cframe.h"

#include "printers.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace VSTGUI;

using Log = std::vector<std::string>;

std::string describe(const char* what, const std::string& name, const CPoint& where)
{
    return name + " " + what + " " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y));
}

// Fills its rectangle (and, when asked, far beyond it) and logs what reaches it.
class ProbeView : public CView
{
public:
    ProbeView(const CRect& size, std::string name, CColor color, Log* log)
        : CView(size), name(std::move(name)), color(color), log(log)
    {
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override
    {
        record("down", where);
        return downResult;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        record("moved", where);
        return movedResult;
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override
    {
        record("up", where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState&) override
    {
        record("entered", where);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState&) override
    {
        record("exited", where);
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const float&, const CButtonState&) override
    {
        record("wheel", where);
        return true;
    }
    int32 onKeyDown(VstKeyCode& key) override
    {
        if (log)
            log->push_back(name + " key " + char(key.character));
        return key.character == keyTaken ? 1 : -1;
    }
    void onDragEnter(CDragContainer*, const CPoint& where) override { record("dragEnter", where); }
    void onDragLeave(CDragContainer*, const CPoint& where) override { record("dragLeave", where); }
    void onDragMove(CDragContainer*, const CPoint& where) override { record("dragMove", where); }
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        int32 size = 0, type = 0;
        const void* data = drag->first(size, type);
        record(data ? ("drop " + std::string(static_cast<const char*>(data), size)).c_str() : "drop nothing",
               where);
        return true;
    }
    CMessageResult notify(CBaseObject*, const char* message) override
    {
        log->push_back(name + " heard " + message);
        return kMessageNotified;
    }
    void takeFocus() override { log->push_back(name + " takeFocus"); }
    void looseFocus() override { log->push_back(name + " looseFocus"); }
    void draw(CDrawContext* context) override
    {
        context->setFillColor(color);
        context->drawRect(overdraw ? CRect(-1000, -1000, 1000, 1000) : size, kDrawFilled);
        setDirty(false);
    }

    CLASS_METHODS(ProbeView, CView)

    std::string name;
    CColor color;
    Log* log;
    CMouseEventResult downResult = kMouseEventHandled;
    CMouseEventResult movedResult = kMouseEventHandled;
    char keyTaken = 0;
    bool overdraw = false;

private:
    void record(const char* what, const CPoint& where)
    {
        if (log)
            log->push_back(describe(what, name, where));
    }
};

class FrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        liveAtStart = CBaseObject::getLiveObjectCount();
        frame = new CFrame(CRect(0, 0, 100, 80), nullptr, nullptr);
        frame->setBackgroundColor(kWhiteCColor);
    }
    void TearDown() override
    {
        frame->forget();
        EXPECT_EQ(CBaseObject::getLiveObjectCount(), liveAtStart) << "views leaked or released twice";
    }

    ProbeView* probe(CViewContainer* parent, const CRect& size, const char* name, CColor color = kBlackCColor)
    {
        auto* view = new ProbeView(size, name, color, &log);
        parent->addView(view);
        return view;
    }
    CColor pixel(int x, int y) const { return frame->getImage()->getPixel(x, y); }
    void click(CPoint where, CButtonState buttons = kLButton)
    {
        frame->onMouseDown(where, buttons);
        frame->onMouseUp(where, buttons);
    }

    int32 liveAtStart = 0;
    CFrame* frame = nullptr;
    Log log;
};

TEST_F(FrameTest, DrawsChildrenInAddingOrderInsideTheirParents)
{
    auto* group = new CViewContainer(CRect(10, 10, 60, 60));
    group->setBackgroundColor(kGreyCColor);
    frame->addView(group);
    probe(group, CRect(5, 5, 25, 25), "below", kRedCColor);
    probe(group, CRect(15, 15, 35, 35), "above", kBlueCColor);
    probe(frame, CRect(70, 10, 80, 20), "greedy", kGreenCColor)->overdraw = true;
    frame->renderToImage();

    struct Probe
    {
        int x, y;
        CColor expected;
    };
    const Probe probes[] = {
        {16, 16, kRedCColor},  // the first child, at its parent's origin plus its own
        {30, 30, kBlueCColor}, // the later child covers the earlier one
        {12, 12, kGreyCColor}, // the container's background
        {5, 5, kWhiteCColor},  // the frame's background
        {75, 15, kGreenCColor}, {69, 15, kWhiteCColor}, // a child drawing beyond its size is clipped to it
        {75, 21, kWhiteCColor},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(FrameTest, HiddenAndTranslucentViews)
{
    probe(frame, CRect(0, 0, 10, 10), "hidden", kRedCColor)->setVisible(false);
    probe(frame, CRect(20, 0, 30, 10), "half", kBlackCColor)->setAlphaValue(0.5f);
    frame->renderToImage();
    EXPECT_EQ(pixel(5, 5), kWhiteCColor);
    EXPECT_NEAR(pixel(25, 5).red, 128, 2);
}

TEST_F(FrameTest, RedrawsOnlyInvalidRegionsOnIdle)
{
    auto* left = probe(frame, CRect(0, 0, 10, 10), "left", kRedCColor);
    auto* right = probe(frame, CRect(20, 0, 30, 10), "right", kRedCColor);
    frame->renderToImage();
    EXPECT_TRUE(frame->getInvalidRects().empty());

    left->color = kBlueCColor;
    right->color = kBlueCColor;
    frame->idle();
    EXPECT_EQ(pixel(5, 5), kRedCColor) << "nothing was invalid";

    right->invalid();
    ASSERT_EQ(frame->getInvalidRects().size(), 1u);
    EXPECT_EQ(frame->getInvalidRects()[0], CRect(20, 0, 30, 10));
    frame->idle();
    EXPECT_EQ(pixel(5, 5), kRedCColor);
    EXPECT_EQ(pixel(25, 5), kBlueCColor);

    left->setDirty(true);
    frame->idle();
    EXPECT_EQ(pixel(5, 5), kBlueCColor) << "idle turns dirty views into invalid regions";
    EXPECT_TRUE(frame->getInvalidRects().empty());
}

TEST_F(FrameTest, InvalidRegionsMergeAndStayInsideTheFrame)
{
    auto* group = new CViewContainer(CRect(50, 40, 100, 80));
    frame->addView(group);
    auto* inner = probe(group, CRect(10, 10, 20, 20), "inner");
    frame->renderToImage();

    inner->invalid();
    frame->invalidRect(CRect(65, 55, 200, 200));
    frame->invalidRect(CRect(0, 0, 5, 5));
    ASSERT_EQ(frame->getInvalidRects().size(), 2u);
    EXPECT_EQ(frame->getInvalidRects()[0], CRect(60, 50, 100, 80));
    EXPECT_EQ(frame->getInvalidRects()[1], CRect(0, 0, 5, 5));
}

TEST_F(FrameTest, MouseDownGoesToTheTopmostViewThatTakesIt)
{
    const CRect topSize(10, 10, 40, 40);
    auto probeTop = [&](std::function<void(ProbeView*)> adjust)
    {
        return [&, adjust]() -> CView*
        {
            ProbeView* view = probe(frame, topSize, "top");
            adjust(view);
            return view;
        };
    };
    auto containerTop = [&](bool transparent)
    {
        return [&, transparent]() -> CView*
        {
            auto* container = new CViewContainer(topSize);
            container->setTransparency(transparent);
            frame->addView(container);
            return container;
        };
    };
    auto ignoring = [](bool transparent)
    {
        return [transparent](ProbeView* view)
        {
            view->downResult = kMouseEventNotHandled;
            view->setTransparency(transparent);
        };
    };
    struct Case
    {
        const char* name;
        std::function<CView*()> makeTop;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", probeTop([](ProbeView*) {}), "top down 20,20"},
        {"hidden", probeTop([](ProbeView* v) { v->setVisible(false); }), "bottom down 20,20"},
        {"mouse-disabled", probeTop([](ProbeView* v) { v->setMouseEnabled(false); }), "bottom down 20,20"},
        {"transparent, not handled", probeTop(ignoring(true)), "top down 20,20|bottom down 20,20"},
        {"opaque, not handled", probeTop(ignoring(false)), "top down 20,20"},
        {"empty container", containerTop(false), ""},
        {"empty transparent container", containerTop(true), "bottom down 20,20"},
    };
    for (const Case& c : cases)
    {
        log.clear();
        auto* bottom = probe(frame, CRect(0, 0, 50, 50), "bottom");
        CView* top = c.makeTop();
        CPoint where(20, 20);
        frame->onMouseDown(where, kLButton);
        std::string joined;
        for (const std::string& entry : log)
            joined += (joined.empty() ? "" : "|") + entry;
        EXPECT_EQ(joined, c.expected) << c.name;
        frame->removeView(top);
        frame->removeView(bottom);
    }
}

TEST_F(FrameTest, HandledMouseDownCapturesMovesAndUpInParentCoordinates)
{
    auto* group = new CViewContainer(CRect(20, 20, 80, 80));
    frame->addView(group);
    auto* knob = probe(group, CRect(0, 0, 10, 10), "knob");
    auto* other = probe(frame, CRect(0, 0, 10, 10), "other");

    CPoint where(25, 25);
    frame->onMouseDown(where, kLButton);
    where = CPoint(5, 5); // over `other`, but the knob holds the mouse
    frame->onMouseMoved(where, kLButton);
    frame->onMouseUp(where, kLButton);
    EXPECT_EQ(log, (Log{"knob down 5,5", "knob moved -15,-15", "knob up -15,-15", "other entered 5,5"}));

    // A view that answers 3 gets no moves or up.
    log.clear();
    knob->downResult = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    other->setMouseEnabled(false);
    where = CPoint(25, 25);
    frame->onMouseDown(where, kLButton);
    where = CPoint(26, 26);
    frame->onMouseMoved(where, kLButton);
    EXPECT_EQ(log.front(), "knob down 5,5");
    EXPECT_EQ(frame->getMouseDownView(), nullptr);

    // Answering 4 to a move lets go of the mouse before the button is released.
    log.clear();
    knob->downResult = kMouseEventHandled;
    knob->movedResult = kMouseMoveEventHandledButDontNeedMoreEvents;
    where = CPoint(25, 25);
    frame->onMouseDown(where, kLButton);
    EXPECT_EQ(frame->getMouseDownView(), group);
    frame->onMouseMoved(where, kLButton);
    EXPECT_EQ(frame->getMouseDownView(), nullptr);
    EXPECT_EQ(group->getMouseDownView(), nullptr);
}

// Moves with a button held go to the view that took the press and to nothing else: a sweep
// from where no view took it, or after the view let go, reaches no view it crosses. Only what
// the press itself opens (a pop-up's modal loop) follows the pointer.
TEST_F(FrameTest, MovesWithAButtonHeldReachOnlyTheViewThatTookThePress)
{
    struct Case
    {
        const char* name;
        CPoint press;
        CMouseEventResult aDown;
        CMouseEventResult aMoved;
        Log expected;
    };
    const Case cases[] = {
        {"a press on no view", CPoint(50, 50), kMouseEventHandled, kMouseEventHandled, {}},
        {"a view wanting no more events",
         CPoint(5, 5),
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         kMouseEventHandled,
         {"a down 5,5"}},
        {"a view letting go on its first move",
         CPoint(5, 5),
         kMouseEventHandled,
         kMouseMoveEventHandledButDontNeedMoreEvents,
         {"a down 5,5", "a moved 6,6"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        ProbeView* a = probe(frame, CRect(0, 0, 10, 10), "a");
        probe(frame, CRect(20, 0, 30, 10), "b");
        a->downResult = c.aDown;
        a->movedResult = c.aMoved;
        CPoint where = c.press;
        frame->onMouseDown(where, kLButton);
        for (CPoint to : {CPoint(6, 6), CPoint(25, 5), CPoint(7, 7)})
            frame->onMouseMoved(to, kLButton);
        frame->onMouseUp(where = CPoint(25, 5), kLButton);
        std::erase_if(log,
                      [](const std::string& entry) {
                          return entry.find("entered") != std::string::npos ||
                                 entry.find("exited") != std::string::npos;
                      });
        EXPECT_EQ(log, c.expected);
        frame->removeAll();
    }

    // A press that opens a modal loop of its own hands that loop the moves under the pointer.
    class Opener : public ProbeView
    {
    public:
        using ProbeView::ProbeView;
        CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
        {
            getFrame()->runModal([] { return false; });
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    };
    log.clear();
    frame->addView(new Opener(CRect(0, 0, 10, 10), "opener", kBlackCColor, &log));
    probe(frame, CRect(20, 0, 30, 10), "popup");
    {
        harness::ModalScript script;
        script.move(CPoint(25, 5), kLButton);
        CPoint where(5, 5);
        frame->onMouseDown(where, kLButton);
    }
    EXPECT_EQ(log, (Log{"popup entered 25,5", "popup moved 25,5"}));
}

TEST_F(FrameTest, HoverReportsEnterAndExit)
{
    probe(frame, CRect(0, 0, 10, 10), "a");
    probe(frame, CRect(20, 0, 30, 10), "b");
    for (CPoint where : {CPoint(5, 5), CPoint(6, 6), CPoint(25, 5), CPoint(50, 50)})
        frame->onMouseMoved(where, 0);
    EXPECT_EQ(log, (Log{"a entered 5,5", "a moved 5,5", "a moved 6,6", "a exited 25,5", "b entered 25,5",
                        "b moved 25,5", "b exited 50,50"}));
    EXPECT_EQ(frame->getMouseOverView(), nullptr);
}

TEST_F(FrameTest, WheelGoesToTheViewUnderThePointer)
{
    auto* group = new CViewContainer(CRect(40, 40, 80, 80));
    frame->addView(group);
    probe(group, CRect(0, 0, 10, 10), "inner");
    EXPECT_TRUE(frame->onWheel(CPoint(45, 45), kMouseWheelAxisY, 1.0f, 0));
    EXPECT_FALSE(frame->onWheel(CPoint(45, 45), kMouseWheelAxisX, 1.0f, 0));
    EXPECT_FALSE(frame->onWheel(CPoint(5, 5), 1.0f, 0));
    EXPECT_EQ(log, (Log{"inner wheel 5,5"}));
}

TEST_F(FrameTest, KeysReachTheFocusViewFirst)
{
    auto* first = probe(frame, CRect(0, 0, 10, 10), "first");
    auto* focused = probe(frame, CRect(20, 0, 30, 10), "focused");
    probe(frame, CRect(40, 0, 50, 10), "last");
    first->keyTaken = 'a';
    focused->keyTaken = 'b';
    frame->setFocusView(focused);
    log.clear();

    VstKeyCode key{'b', 0, 0};
    EXPECT_EQ(frame->onKeyDown(key), 1);
    key.character = 'a';
    EXPECT_EQ(frame->onKeyDown(key), 1);
    key.character = 'z';
    EXPECT_EQ(frame->onKeyDown(key), -1);
    EXPECT_EQ(log, (Log{"focused key b", "focused key a", "last key a", "first key a", "focused key z",
                        "last key z", "first key z"}));
}

TEST_F(FrameTest, FocusFollowsClicksAndLeavesRemovedViews)
{
    auto* field = probe(frame, CRect(0, 0, 10, 10), "field");
    field->setWantsFocus(true);
    probe(frame, CRect(20, 0, 30, 10), "plain");

    click(CPoint(5, 5));
    EXPECT_EQ(frame->getFocusView(), field);
    click(CPoint(6, 6));
    click(CPoint(25, 5));
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(log, (Log{"field takeFocus", "field down 5,5", "field up 5,5", "field entered 5,5",
                        "field down 6,6", "field up 6,6", "field looseFocus", "plain down 25,5",
                        "plain up 25,5", "field exited 25,5", "plain entered 25,5"}));

    auto* group = new CViewContainer(CRect(50, 50, 90, 90));
    frame->addView(group);
    auto* nested = probe(group, CRect(0, 0, 10, 10), "nested");
    frame->setFocusView(nested);
    frame->removeView(group);
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(FrameTest, RemovingTheCapturedViewEndsTheCapture)
{
    auto* group = new CViewContainer(CRect(20, 20, 80, 80));
    frame->addView(group);
    probe(group, CRect(0, 0, 10, 10), "knob");
    CPoint where(25, 25);
    frame->onMouseDown(where, kLButton | kShift);
    EXPECT_EQ(frame->getCurrentMouseButtons(), kLButton | kShift);
    frame->removeView(group);
    EXPECT_EQ(frame->getMouseDownView(), nullptr);
    frame->onMouseMoved(where, kLButton);
    frame->onMouseUp(where, kLButton);
    EXPECT_EQ(log, (Log{"knob down 5,5"}));
    EXPECT_EQ(frame->getCurrentMouseButtons(), 0);
}

TEST_F(FrameTest, AContainerPassesNoNotificationDownToItsChildren)
{
    auto* group = new CViewContainer(CRect(0, 0, 50, 50));
    frame->addView(group);
    probe(group, CRect(0, 0, 10, 10), "a");
    probe(frame, CRect(60, 0, 70, 10), "b");
    EXPECT_EQ(frame->notify(nullptr, "Execute Search"), kMessageUnknown);
    EXPECT_EQ(group->notify(frame, "Execute Search"), kMessageUnknown);
    EXPECT_TRUE(log.empty());
}

// Lays itself out when the dirty walk asks it, as a file browser does.
class SelfLayingContainer : public CViewContainer
{
public:
    using CViewContainer::CViewContainer;
    bool isDirty() const override
    {
        if (layoutPending)
        {
            layoutPending = false;
            ++layouts;
            const_cast<SelfLayingContainer*>(this)->setDirty(true);
        }
        return CViewContainer::isDirty();
    }
    mutable bool layoutPending = true;
    mutable int layouts = 0;
};

TEST_F(FrameTest, TheDirtyWalkAsksEveryContainerItself)
{
    auto* outer = new CViewContainer(CRect(0, 0, 60, 60));
    frame->addView(outer);
    auto* inner = new SelfLayingContainer(CRect(10, 10, 50, 50));
    outer->addView(inner);
    frame->renderToImage();
    frame->idle();
    EXPECT_EQ(inner->layouts, 1);
    ASSERT_TRUE(frame->getInvalidRects().empty()) << "what the layout invalidated was redrawn";
    EXPECT_FALSE(inner->isDirty());
}

TEST_F(FrameTest, TransparencyLeavesOutTheColourButNotThePicture)
{
    // A picture with a red left half and nothing in the right half.
    COffscreenContext painter(40, 40);
    painter.setFillColor(kRedCColor);
    painter.drawRect(CRect(0, 0, 20, 40), kDrawFilled);
    CBitmap* picture = painter.getBitmap();
    struct Case
    {
        bool transparent;
        bool withPicture;
        CColor left, right;
    } cases[] = {
        {true, true, kRedCColor, kWhiteCColor},
        {false, true, kRedCColor, kBlueCColor},
        {true, false, kWhiteCColor, kWhiteCColor},
        {false, false, kBlueCColor, kBlueCColor},
    };
    for (const Case& c : cases)
    {
        auto* page = new CViewContainer(CRect(0, 0, 40, 40), nullptr, c.withPicture ? picture : nullptr);
        page->setBackgroundColor(kBlueCColor);
        page->setTransparency(c.transparent);
        frame->addView(page);
        frame->renderToImage();
        EXPECT_EQ(pixel(5, 5), c.left) << c.transparent << c.withPicture;
        EXPECT_EQ(pixel(30, 5), c.right) << c.transparent << c.withPicture;
        frame->removeView(page);
    }

    // The frame itself, transparent, still shows its picture.
    frame->setBackground(picture);
    frame->setTransparency(true);
    frame->renderToImage();
    EXPECT_EQ(pixel(5, 5), kRedCColor);
    EXPECT_EQ(pixel(30, 5), kTransparentCColor);
    frame->setBackground(nullptr);
}

// The operations a subclass overrides reach it through the base class.
class OverridingControl : public CControl
{
public:
    using CControl::CControl;
    float getValue() const override { return 42; }
    void invalid() override { ++invalidCalls; }
    void draw(CDrawContext*) override {}
    CLASS_METHODS(OverridingControl, CControl)
    int invalidCalls = 0;
};

class OverridingContainer : public CViewContainer
{
public:
    using CViewContainer::CViewContainer;
    CView* getViewAt(const CPoint&, bool) const override { return nullptr; }
};

class OverridingFrame : public CFrame
{
public:
    using CFrame::CFrame;
    void setCursor(CCursorType type) override { cursors.push_back(type); }
    std::vector<CCursorType> cursors;
};

TEST(CViewTest, TheOperationsSubclassesOverrideAreVirtual)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    auto* control = new OverridingControl(CRect(0, 0, 10, 10), nullptr, 1);
    CControl* asControl = control;
    EXPECT_EQ(asControl->getValue(), 42.f);
    static_cast<CView*>(control)->invalid();
    EXPECT_EQ(control->invalidCalls, 1);
    control->forget();

    auto* container = new OverridingContainer(CRect(0, 0, 50, 50));
    container->addView(new CView(CRect(0, 0, 50, 50)));
    EXPECT_EQ(static_cast<CViewContainer*>(container)->getViewAt(CPoint(5, 5)), nullptr);
    container->forget();

    auto* frame = new OverridingFrame(CRect(0, 0, 50, 50), nullptr, nullptr);
    static_cast<CFrame*>(frame)->setCursor(kCursorCopy);
    EXPECT_EQ(frame->cursors, std::vector<CCursorType>{kCursorCopy});
    frame->forget();
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}

TEST_F(FrameTest, DragsFollowThePointerAcrossViews)
{
    auto* group = new CViewContainer(CRect(50, 0, 100, 50));
    frame->addView(group);
    probe(frame, CRect(0, 0, 10, 10), "a");
    probe(group, CRect(0, 0, 10, 10), "b");
    auto* drag = new CDragContainer;
    drag->addItem(CDragContainer::kFile, "/tmp/x.fxp");

    frame->onDragEnter(drag, CPoint(5, 5));
    frame->onDragMove(drag, CPoint(52, 3));
    frame->onDragMove(drag, CPoint(30, 30));
    frame->onDragMove(drag, CPoint(55, 5));
    EXPECT_TRUE(frame->onDrop(drag, CPoint(55, 5)));
    EXPECT_FALSE(frame->onDrop(drag, CPoint(30, 30)));
    EXPECT_EQ(log, (Log{"a dragEnter 5,5", "a dragLeave 52,3", "b dragEnter 2,3", "b dragMove 2,3",
                        "b dragLeave -20,30", "b dragEnter 5,5", "b dragMove 5,5", "b drop /tmp/x.fxp 5,5"}));
    EXPECT_EQ(frame->getDragView(), nullptr);
    EXPECT_EQ(group->getDragView(), nullptr);
    drag->forget();
}

// Starts a drag of a file and a text when moved with the button held.
class DragSourceView : public CView
{
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
    CMouseEventResult onMouseMoved(CPoint&, const CButtonState& buttons) override
    {
        if (!buttons.isLeftButton() || started)
            return kMouseEventHandled;
        started = true;
        auto* source = new CDropSource;
        source->add("/tmp/a.fxp", 10, CDropSource::kFilePath);
        source->add("Pad", 3, CDropSource::kText);
        result = getFrame()->doDrag(source);
        source->forget();
        return kMouseEventHandled;
    }
    bool started = false;
    DragResult result = kDragError;
};

// Logs the drag calls with the buttons its frame reports at each.
class DropLogView : public CView
{
public:
    DropLogView(const CRect& size, Log* log) : CView(size), log(log) {}
    void onDragEnter(CDragContainer*, const CPoint& where) override { record("enter", where); }
    void onDragLeave(CDragContainer*, const CPoint& where) override { record("leave", where); }
    void onDragMove(CDragContainer*, const CPoint& where) override { record("move", where); }
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        record("drop", where);
        for (int32 i = 0; i < drag->getCount(); ++i)
        {
            int32 size = 0, type = 0;
            const void* data = drag->getData(i, size, type);
            log->push_back(std::to_string(type) + " " + std::string(static_cast<const char*>(data), size));
        }
        return true;
    }
    void record(const char* what, const CPoint& where)
    {
        log->push_back(describe(what, "target", where) + " buttons " +
                       std::to_string(getFrame()->getCurrentMouseButtons().getButtonState() |
                                      getFrame()->getCurrentMouseButtons().getModifierState()));
    }
    Log* log;
};

TEST(DragSessionTest, ADragStartedInOneFrameDropsInAnotherWithTheModifiersOfTheMoment)
{
    const int32 live = CBaseObject::getLiveObjectCount();
    Log log;
    auto* from = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* to = new CFrame(CRect(300, 0, 400, 100), nullptr, nullptr);
    auto* sourceView = new DragSourceView(CRect(0, 0, 50, 50));
    from->addView(sourceView);
    to->addView(new DropLogView(CRect(10, 10, 90, 90), &log));
    {
        // Screen points: the second frame starts at x 300.
        harness::ModalScript script;
        script.move(CPoint(150, 50), kLButton)
            .move(CPoint(320, 50), kLButton)
            .move(CPoint(330, 50), kLButton | kShift)
            .key(VKEY_SHIFT, 0, 0)
            .then([](CFrame* f) { harness::mouseUp(f, CPoint(340, 60), kLButton | kControl); });
        harness::mouseDown(from, CPoint(10, 10));
        harness::mouseMoved(from, CPoint(12, 10));
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_EQ(sourceView->result, kDragCopied);
    EXPECT_EQ(log, (Log{"target enter 20,50 buttons 2", "target move 20,50 buttons 2",
                        "target move 30,50 buttons 18", "target move 30,50 buttons 2",
                        "target move 30,50 buttons 2", "target drop 40,60 buttons 34", "0 /tmp/a.fxp",
                        "1 Pad"}));
    EXPECT_EQ(to->getCurrentMouseButtons(), kControl) << "the button is up after the drop";
    EXPECT_EQ(from->getMouseDownView(), nullptr) << "the drag ended the capture";
    EXPECT_FALSE(from->isDragging());
    from->forget();
    to->forget();
    EXPECT_EQ(CBaseObject::getLiveObjectCount(), live);
}

TEST(CDragContainerTest, ItemsByIndexAndInOrder)
{
    CDragContainer drag;
    drag.addItem(CDragContainer::kFile, "/a");
    drag.addItem(CDragContainer::kText, "hello");
    EXPECT_EQ(drag.getCount(), 2);
    EXPECT_EQ(drag.getType(1), CDragContainer::kText);
    EXPECT_EQ(drag.getType(2), CDragContainer::kError);

    int32 size = 0, type = 0;
    std::vector<std::string> seen;
    for (const void* data = drag.first(size, type); data; data = drag.next(size, type))
        seen.push_back(std::to_string(type) + ":" + std::string(static_cast<const char*>(data), size));
    EXPECT_EQ(seen, (std::vector<std::string>{"0:/a", "1:hello"}));
    EXPECT_EQ(type, CDragContainer::kError);
    EXPECT_EQ(drag.getData(-1, size, type), nullptr);
    EXPECT_EQ(size, 0);
}

// Counts its idle calls; on its first, removes `victim` from the tree.
class IdleView : public CView
{
public:
    IdleView(int* calls, CView* victim = nullptr) : CView(CRect(0, 0, 1, 1)), calls(calls), victim(victim) {}
    void onIdle() override
    {
        ++*calls;
        if (victim)
            static_cast<CViewContainer*>(victim->getParentView())->removeView(std::exchange(victim, nullptr));
    }
    int* calls;
    CView* victim;
};

TEST_F(FrameTest, IdleReachesAttachedViewsThatWantIt)
{
    int remover = 0, removed = 0, detached = 0;
    auto* victim = new IdleView(&removed);
    victim->setWantsIdle(true);
    auto* first = new IdleView(&remover, victim);
    first->setWantsIdle(true);
    frame->addView(first);
    frame->addView(victim);
    auto* loose = new IdleView(&detached);
    loose->setWantsIdle(true);

    frame->idle();
    frame->idle();
    first->setWantsIdle(false);
    frame->idle();
    EXPECT_EQ(remover, 2);
    EXPECT_EQ(removed, 0) << "removed by the view that idled before it";
    EXPECT_EQ(detached, 0);
    loose->forget();
}

uint32_t fakeTicks()
{
    return 1234;
}

TEST_F(FrameTest, TicksComeFromTheClockATestSets)
{
    const uint32_t before = frame->getTicks();
    EXPECT_GE(frame->getTicks(), before);
    frame->setTickSource(fakeTicks);
    EXPECT_EQ(frame->getTicks(), 1234u);
}

// Removes itself from its parent while handling the click.
class SelfRemovingView : public CView
{
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        static_cast<CViewContainer*>(getParentView())->removeView(this);
        return kMouseEventHandled;
    }
};

TEST_F(FrameTest, AViewMayRemoveItselfWhileHandlingAClick)
{
    frame->addView(new SelfRemovingView(CRect(0, 0, 10, 10)));
    click(CPoint(5, 5));
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_EQ(frame->getMouseDownView(), nullptr);
}

TEST_F(FrameTest, ViewsKnowTheirTreeAndCoordinates)
{
    auto* outer = new CViewContainer(CRect(10, 10, 90, 70));
    auto* inner = new CViewContainer(CRect(5, 5, 50, 50));
    auto* leaf = new ProbeView(CRect(2, 3, 12, 13), "leaf", kBlackCColor, nullptr);
    inner->addView(leaf);
    EXPECT_FALSE(leaf->isAttached());
    outer->addView(inner);
    frame->addView(outer);

    EXPECT_TRUE(leaf->isAttached());
    EXPECT_EQ(leaf->getFrame(), frame);
    EXPECT_EQ(leaf->getParentView(), inner);
    EXPECT_TRUE(frame->isChild(leaf, true));
    EXPECT_FALSE(frame->isChild(leaf, false));
    EXPECT_EQ(frame->getViewAt(CPoint(18, 19), true), leaf);
    EXPECT_EQ(frame->getViewAt(CPoint(18, 19), false), outer);

    CPoint point(2, 3);
    inner->localToFrame(point);
    EXPECT_EQ(point, CPoint(17, 18));
    inner->frameToLocal(point);
    EXPECT_EQ(point, CPoint(2, 3));

    EXPECT_FALSE(frame->addView(leaf)) << "a view has one parent";
    outer->removeView(inner, false);
    EXPECT_FALSE(leaf->isAttached());
    EXPECT_EQ(leaf->getFrame(), nullptr);
    inner->forget();
}

TEST_F(FrameTest, NewCopyCopiesTheSubtree)
{
    auto* group = new CViewContainer(CRect(0, 0, 50, 50));
    group->setBackgroundColor(kRedCColor);
    probe(group, CRect(1, 1, 5, 5), "child");
    frame->addView(group);

    auto* copy = static_cast<CViewContainer*>(group->newCopy());
    EXPECT_TRUE(copy->isTypeOf("CViewContainer"));
    EXPECT_TRUE(copy->isTypeOf("CView"));
    EXPECT_FALSE(copy->isAttached());
    EXPECT_EQ(copy->getBackgroundColor(), kRedCColor);
    ASSERT_EQ(copy->getNbViews(), 1);
    EXPECT_NE(copy->getView(0), group->getView(0));
    EXPECT_TRUE(copy->getView(0)->isTypeOf("ProbeView"));
    EXPECT_EQ(copy->getView(0)->getViewSize(), CRect(1, 1, 5, 5));
    copy->forget();
    EXPECT_TRUE(frame->isTypeOf("CFrame"));
    EXPECT_EQ(frame->newCopy(), nullptr);
}

TEST_F(FrameTest, SetViewSizeMovesADefaultMouseableArea)
{
    auto* plain = probe(frame, CRect(0, 0, 10, 10), "plain");
    auto* custom = probe(frame, CRect(20, 0, 30, 10), "custom");
    custom->setMouseableArea(CRect(20, 0, 25, 5));
    plain->setViewSize(CRect(50, 50, 60, 60));
    custom->setViewSize(CRect(70, 50, 80, 60));
    EXPECT_EQ(plain->getMouseableArea(), CRect(50, 50, 60, 60));
    EXPECT_EQ(custom->getMouseableArea(), CRect(20, 0, 25, 5));
}

TEST(CViewTest, AttributesAreCopiedInAndOut)
{
    CView view(CRect(0, 0, 1, 1));
    constexpr CViewAttributeID id = makeViewAttributeID("test");
    const double stored = 2.5;
    int32 size = 0;
    EXPECT_FALSE(view.getAttributeSize(id, size));
    ASSERT_TRUE(view.setAttribute(id, sizeof stored, &stored));
    ASSERT_TRUE(view.getAttributeSize(id, size));
    EXPECT_EQ(size, int32(sizeof stored));

    double read = 0;
    char tooSmall[4];
    EXPECT_FALSE(view.getAttribute(id, sizeof tooSmall, tooSmall, size));
    ASSERT_TRUE(view.getAttribute(id, sizeof read, &read, size));
    EXPECT_EQ(read, 2.5);
    EXPECT_TRUE(view.removeAttribute(id));
    EXPECT_FALSE(view.removeAttribute(id));
}
} // namespace
