/*
 * Checks controls that answer for several parameter tags, click lookup and visibility notices in
 * nested containers, and a button that flips a value between zero and one. The helper types change
 * nothing themselves: one keeps a list of the values it is handed, the other writes the notices it
 * hears into a log owned by the test. The container tests build small trees of views and ask the
 * outermost container about them. The button tests send mouse events by hand, in the order down,
 * move, up, then compare value, log or pixels.
 */
#include "ccontainer.h"
#include "cmoviebuttonbc.h"
#include "cmulticontrol.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
struct SpyMultiControl : CMultiControl
{
    // Tags go into the parameter list unfiltered, so a test can plant an invalid index among them
    // and see how the base class treats it.
    SpyMultiControl(CControlListener* listener, long tag, std::vector<int64_t> tags)
        : CMultiControl(CRect(0, 0, 20, 20), listener, tag, nullptr)
    {
        for (int64_t t : tags)
            parameters.push_back({t});
    }
    CBaseObject* newCopy() const override { return nullptr; }
    // Records the call and stores nothing. Declaring this overload would hide the base's
    // one-argument setValue, which the tests call too; the using declaration below brings it back.
    void setValue(long tag, float value) override { calls.push_back({tag, value}); }
    using CMultiControl::setValue;
    void setCurrentTag(long tag) { currentTag = tag; }
    std::vector<std::pair<long, float>> calls;
};

// Records the messages it hears, into a log shared by a test.
struct NoticeView : CView
{
    // The log is borrowed, so it must outlive the view. Tests declare it before the frame, which
    // is then destroyed first.
    NoticeView(const CRect& size, std::vector<std::string>* log, std::string name)
        : CView(size), log(log), name(std::move(name))
    {
    }
    CMessageResult notify(CBaseObject*, const char* message) override
    {
        // Name and message are joined by a space, giving entries such as "child parentInvisible".
        log->push_back(name + " " + message);
        return kMessageNotified;
    }
    std::vector<std::string>* log;
    std::string name;
};
} // namespace

TEST(MultiControl, TagsAndTheCurrentTag)
{
    // The invalid index sits in the middle, so the 7 behind it is found only if the search goes on
    // past it.
    SpyMultiControl control(nullptr, -1, {5, kParameterInvalidIndex, 7});
    // The list starts with an entry of its own to show that getAllTags appends: 1 stays in front,
    // 5 and 7 follow, and the invalid index is left out.
    std::vector<long> tags{1};
    control.getAllTags(tags);
    EXPECT_EQ(tags, (std::vector<long>{1, 5, 7}));
    EXPECT_TRUE(control.hasTag(7));
    EXPECT_FALSE(control.hasTag(6));
    EXPECT_EQ(control.getTag(), -1);
    // The one-argument form must arrive at the recording overload with the current tag, which is
    // still the -1 given at construction.
    control.setValue(0.3f);
    ASSERT_EQ(control.calls.size(), 1u);
    EXPECT_EQ(control.calls[0].first, -1);
    EXPECT_FLOAT_EQ(control.calls[0].second, 0.3f);
    EXPECT_EQ(control.getValue(), 0) << "the base keeps no value of its own";
    EXPECT_TRUE(control.isTypeOf("CMultiControl"));
    EXPECT_TRUE(control.isTypeOf("CControl"));
}

TEST(MultiControl, EditReportsTheCurrentTagListenerFirstOnBeginLastOnEnd)
{
    harness::Log log;
    harness::RecordingEditor editor(&log);
    struct : CControlListener
    {
        void valueChanged(CControl*) override {}
        void controlBeginEdit(CControl* control) override { log->push_back("begin " + std::to_string(control->getTag())); }
        void controlEndEdit(CControl* control) override { log->push_back("end " + std::to_string(control->getTag())); }
        harness::Log* log;
    } listener;
    listener.log = &log;
    CFrame frame(CRect(0, 0, 100, 100), nullptr, &editor);
    auto* control = new SpyMultiControl(&listener, -1, {12, 13});
    frame.addView(control);
    // Moves the current tag away from -1, so the 13 in the log can only come from the current tag
    // and not from the constructor's.
    control->setCurrentTag(13);
    control->beginEdit();
    control->endEdit();
    // The calls nest: the listener opens the edit before the editor hears of it and closes it
    // after the editor is done.
    EXPECT_EQ(log, (harness::Log{"begin 13", "editor begin 13", "editor end 13", "end 13"}));
}

TEST(Container, ClickFindsTheTopmostChildAndDescendsOnlyIntoContainers)
{
    CFrame frame(CRect(0, 0, 200, 200), nullptr, nullptr);
    auto* container = new CContainer(CRect(10, 10, 110, 110), nullptr, nullptr);
    auto* first = new CView(CRect(0, 0, 50, 50));
    auto* second = new CView(CRect(20, 20, 60, 60));
    auto* plain = new CViewContainer(CRect(60, 0, 100, 40));
    plain->addView(new CView(CRect(0, 0, 10, 10)));
    auto* nested = new CContainer(CRect(0, 60, 40, 100), nullptr, nullptr);
    auto* nestedChild = new CView(CRect(0, 0, 10, 10));
    nested->addView(nestedChild);
    container->addView(first);
    container->addView(second);
    container->addView(plain);
    container->addView(nested);

    // Not attached yet: nothing is found.
    EXPECT_EQ(container->getViewAt(CPoint(40, 40), true), nullptr);
    frame.addView(container);
    // The container starts at (10, 10), so this point is (30, 30) inside it, covered by the first
    // child (0 to 50) and the second (20 to 60).
    EXPECT_EQ(container->getViewAt(CPoint(40, 40), true), second) << "overlap: the child added last";
    EXPECT_EQ(container->getViewAt(CPoint(15, 15), true), first);
    // This is (65, 5) in the container and (5, 5) in the plain one, right on that one's child, yet
    // the search stops at the plain container.
    EXPECT_EQ(container->getViewAt(CPoint(75, 15), true), plain) << "a plain container is the answer";
    // Two offsets apply: (15, 75) becomes (5, 65) in the container and (5, 5) in the nested one,
    // where its child lies.
    EXPECT_EQ(container->getViewAt(CPoint(15, 75), true), nestedChild);
    EXPECT_EQ(container->getViewAt(CPoint(40, 100), true), nullptr) << "inside the nested container, on no child";
    EXPECT_EQ(container->getViewAt(CPoint(15, 75), false), nested);
    // A hidden view no longer takes part, so the same point now falls through to the child
    // beneath.
    second->setVisible(false);
    EXPECT_EQ(container->getViewAt(CPoint(40, 40), true), first);
    container->setVisible(false);
    EXPECT_EQ(container->getViewAt(CPoint(15, 15), true), nullptr);
}

TEST(Container, ShowingAndHidingReachEveryViewBelowOnce)
{
    std::vector<std::string> log;
    CFrame frame(CRect(0, 0, 200, 200), nullptr, nullptr);
    auto* container = new CContainer(CRect(0, 0, 100, 100), nullptr, nullptr);
    auto* nested = new CContainer(CRect(0, 0, 50, 50), nullptr, nullptr);
    nested->addView(new NoticeView(CRect(0, 0, 10, 10), &log, "grandchild"));
    container->addView(new NoticeView(CRect(0, 0, 10, 10), &log, "child"));
    container->addView(nested);
    frame.addView(container);

    container->setVisible(true);
    EXPECT_TRUE(log.empty()) << "already visible";
    container->setVisible(false);
    EXPECT_EQ(log, (std::vector<std::string>{"child parentInvisible", "grandchild parentInvisible"}));
    EXPECT_FALSE(container->isVisible());
    log.clear();
    container->setVisible(false);
    EXPECT_TRUE(log.empty());
    container->setVisible(true);
    EXPECT_EQ(log, (std::vector<std::string>{"child parentVisible", "grandchild parentVisible"}));
}

TEST(MovieButton, PressPreviewsTheFlipAndLeavingRestores)
{
    // The press is at (5, 5), inside the button. Moving within it shows the flip, where zero
    // becomes 1 and any other value 0, so 0.5 gives 0. Moving out brings back the start value, 0.5
    // in the fourth row. The last row takes the corner (20, 20) as still inside.
    const struct
    {
        float start;
        CPoint move;
        float expected;
    } rows[] = {
        {0, CPoint(5, 5), 1},   {0, CPoint(50, 50), 0}, {0.5f, CPoint(5, 5), 0}, {0.5f, CPoint(50, 5), 0.5f},
        {1, CPoint(5, 5), 0},   {0, CPoint(20, 20), 1},
    };
    for (const auto& row : rows)
    {
        harness::RecordingListener listener;
        CMovieButtonBC button(CRect(0, 0, 20, 20), &listener, 4, nullptr);
        button.setMax(1);
        button.setValue(row.start);
        CPoint down(5, 5);
        EXPECT_EQ(button.onMouseDown(down, kLButton), kMouseEventHandled);
        CPoint move = row.move;
        button.onMouseMoved(move, kLButton);
        EXPECT_FLOAT_EQ(button.getValue(), row.expected) << "from " << row.start;
        CPoint up = row.move;
        button.onMouseUp(up, kLButton);
        // Only the ends of the log are fixed; how many value changes lie between them depends on
        // the row.
        EXPECT_EQ(listener.log.front(), "begin 4");
        EXPECT_EQ(listener.log.back(), "end 4");
    }

    harness::RecordingListener listener;
    CMovieButtonBC button(CRect(0, 0, 20, 20), &listener, 4, nullptr);
    button.setValue(0.5f);
    CPoint down(5, 5);
    EXPECT_EQ(button.onMouseDown(down, kRButton), kMouseEventNotHandled);
    EXPECT_FLOAT_EQ(button.getValue(), 0.5f);
    EXPECT_TRUE(listener.log.empty());
}

TEST(MovieButton, DrawsTheSecondImageForAnyValueButZero)
{
    harness::MemoryResources resources;
    // Two frames of 10 by 10, red above green. The value 0.25 draws the green one, so the frame is
    // chosen by being nonzero and not by rounding.
    resources.add("strip.png", harness::filmStrip(10, 10, {kRedCColor, kGreenCColor}));
    CBitmap strip("strip.png");
    CMovieButtonBC button(CRect(0, 0, 10, 10), nullptr, 1, &strip);
    COffscreenContext image(10, 10);
    button.draw(&image);
    EXPECT_EQ(image.getPixel(5, 5), kRedCColor);
    button.setValue(0.25f);
    button.draw(&image);
    EXPECT_EQ(image.getPixel(5, 5), kGreenCColor);
}
} // namespace gui_test
