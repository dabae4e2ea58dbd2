/*
 * Tests the alert dialog, the drag object and the scope view through real frames and simulated
 * input. An alert drawn in a frame returns false at once and gives its answer later through a
 * callback, whereas an installed responder answers in the same call. The tests therefore click or
 * press keys first and then look at the callback's result and at the frame's view count. The drag
 * tests make sure that a drag keeps its own items apart from the general clipboard.
 */
#include "calertdialog.h"
#include "ccontainer.h"
#include "cdrag.h"
#include "cscopeview.h"
#include "editortestsupport.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
CPoint centre(const CRect& rect)
{
    return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// Counts the hand-over to the system in place of performing it, so startDrag can run without a
// real drag session.
struct SpyDrag : CDrag
{
    using CDrag::CDrag;
    void prepareForSystem() override { ++prepared; }
    int prepared = 0;
};
} // namespace

// The alert answers at once and stays over the frame, taking every press and key, until a
// button is chosen; then it leaves and its answer is heard.
TEST(AlertDialog, ButtonsAndKeysAnswerInTheFrame)
{
    enum Action
    {
        kClickOK,
        kClickCancel,
        kClickOutside,
        kReturn,
        kEscape
    };
    // Three states are needed because a callback that never ran must not look like either answer.
    enum Heard
    {
        kStillOpen,
        kHeardOK,
        kHeardCancel
    };
    struct Case
    {
        AlertDialogButtons buttons;
        std::vector<Action> actions;
        Heard heard;
    };
    const Case cases[] = {
        {kAlertOKCancel, {kClickOK}, kHeardOK},
        {kAlertOKCancel, {kClickCancel}, kHeardCancel},
        {kAlertOKCancel, {kReturn}, kHeardOK},
        {kAlertOKCancel, {kEscape}, kHeardCancel},
        {kAlertOKCancel, {kClickOutside}, kStillOpen},
        // Without Cancel its place and Escape do nothing.
        {kAlertOK, {kClickCancel, kEscape}, kStillOpen},
        {kAlertOK, {kClickCancel, kEscape, kClickOK}, kHeardOK},
    };
    const CRect frameSize(0, 0, 400, 200);
    for (const Case& test : cases)
    {
        CFrame frame(frameSize, nullptr, nullptr);
        AlertRequest request;
        // The probe is built with both buttons even when the case has just OK. That gives the
        // place where Cancel would be, so a click there can be shown to do nothing.
        request.buttons = kAlertOKCancel;
        auto* probe = new CAlertDialog(frameSize, request);
        const CPoint ok = centre(probe->getOKRect());
        const CPoint cancel = centre(probe->getCancelRect());
        probe->forget();

        Heard heard = kStillOpen;
        EXPECT_FALSE(showAlertDialog(&frame, kAlertStop, test.buttons, "Title", "Message",
                                     [&](bool cancelled) { heard = cancelled ? kHeardCancel : kHeardOK; }));
        EXPECT_EQ(frame.getNbViews(), 1) << "shown, and not waited for";
        for (Action action : test.actions)
        {
            if (action == kClickOK)
                harness::click(&frame, ok);
            else if (action == kClickCancel)
                harness::click(&frame, cancel);
            else if (action == kClickOutside)
                harness::click(&frame, CPoint(5, 5));
            else if (action == kReturn)
                harness::key(&frame, VKEY_RETURN);
            else if (action == kEscape)
                harness::key(&frame, VKEY_ESCAPE);
        }
        EXPECT_EQ(heard, test.heard) << "buttons " << test.buttons << ", first action " << test.actions[0];
        // The view and the modal state have to go together: a panel that left but stayed modal
        // would keep blocking the frame.
        EXPECT_EQ(frame.getNbViews(), test.heard == kStillOpen ? 1 : 0);
        EXPECT_EQ(frame.getModalView() != nullptr, test.heard == kStillOpen);
    }
}

// A message longer than the panel is wide goes on over more lines, the panel growing to hold
// them above its button, which still answers.
TEST(AlertDialog, ALongMessageIsShownWholeOverItsLines)
{
    const CRect frameSize(0, 0, 500, 400);
    CFrame frame(frameSize, nullptr, nullptr);
    bool heard = false;
    showAlertDialog(&frame, kAlertStop, kAlertOK, "Load Program failed",
                    "\"/home/someone/.local/share/Presets/Pads/A Pad Named At Some Length.fxp\": it holds no "
                    "program or bank this instrument can read",
                    [&](bool) { heard = true; });
    // The alert is the frame's sole view. Its real button position is needed because the panel has
    // grown with the message.
    auto* alert = dynamic_cast<CAlertDialog*>(frame.getView(0));
    ASSERT_NE(alert, nullptr);
    COffscreenContext* image = frame.renderToImage();
    const CRect ok = alert->getOKRect();
    // Rows with the white of text above the button: the title's and the message's lines.
    int first = -1, last = -1;
    // Scans down to the top of the button. The first white pixel in a row settles that row, so
    // first and last end as the top and bottom rows of text.
    for (int32 y = 0; y < int32(ok.top); ++y)
        for (int32 x = 0; x < 500; ++x)
            if (image->getPixel(x, y) == kWhiteCColor)
            {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    // The distance must exceed 26 + 2 * 18 = 62 rows, which a single line of message would not
    // reach.
    EXPECT_GT(last - first, 26 + 2 * 18) << "the title and three lines of message at least";
    harness::click(&frame, centre(ok));
    EXPECT_TRUE(heard) << "the button is where it was drawn";
}

TEST(AlertDialog, AResponderTakesTheAlert)
{
    AlertRequest seen;
    // The former responder is kept and put back at the end, since the setting outlives this test.
    AlertResponder previous = setAlertResponder(
        [&](const AlertRequest& request)
        {
            seen = request;
            return true;
        });
    EXPECT_TRUE(showAlertDialog(nullptr, kAlertCaution, kAlertOKCancel, "T\xc3\xaftle", "Caf\xe9"));
    EXPECT_EQ(seen.type, kAlertCaution);
    // The two bytes of the title's accented letter become one question mark each. The message is
    // treated differently: its single byte E9 is turned into the UTF-8 pair C3 A9.
    EXPECT_EQ(seen.title, "T??tle");
    EXPECT_EQ(seen.message, "Caf\xc3\xa9");
    // Only an alert with Cancel can answer it.
    EXPECT_FALSE(showAlertDialog(nullptr, kAlertNote, kAlertOK, "Title", "Caf\xc3\xa9"));
    // Text that is already UTF-8 passes through without being converted a second time.
    EXPECT_EQ(seen.message, "Caf\xc3\xa9");
    // An unknown button value reaches the responder as kAlertOK, and null texts are accepted. The
    // responder says true, but without a Cancel button the result is still false.
    EXPECT_FALSE(showAlertDialog(nullptr, kAlertNote, AlertDialogButtons(7), nullptr, nullptr));
    EXPECT_EQ(seen.buttons, kAlertOK);
    setAlertResponder(previous);
    // With the former responder back and no frame to draw in, the alert answers false.
    EXPECT_FALSE(showAlertDialog(nullptr, kAlertNote, kAlertOKCancel, "Title", "Message"));
}

class Drag : public PrivateHomeTest
{
};

TEST_F(Drag, PlacesItselfOnTheScreenAndKeepsTheClipboardsFiles)
{
    Clipboard general(false);
    ASSERT_TRUE(general.addDataAsTempFile(0, "kept.txt", "abc", 3));
    const std::string kept = general.getTempFiles().at(0);

    CFrame frame(CRect(0, 0, 200, 200), nullptr, nullptr);
    // The frame is moved away from the origin so that the drag position has to include it: the
    // point in frame coordinates plus 100 and 200.
    frame.setPosition(CPoint(100, 200));
    auto* container = new CContainer(CRect(10, 20, 110, 120), &frame, nullptr);
    auto* view = new CView(CRect(5, 5, 25, 25));
    container->addView(view);
    frame.addView(container);

    CPoint where(5, 5);
    CPoint inFrame = where;
    view->localToFrame(inFrame);
    {
        // The inner block ends the drag's life before the last checks, so cleanup by its
        // destructor would show there.
        SpyDrag drag(view, where, CButtonState(kLButton | kShift));
        EXPECT_TRUE(drag.isUnique());
        EXPECT_NE(drag.getPasteboard(), general.getPasteboard());
        EXPECT_EQ(drag.getPosition(), CPoint(inFrame.x + 100, inFrame.y + 200));
        EXPECT_EQ(int32(drag.getButtons()), kLButton | kShift);
        drag.addText(0, "dragged");
        EXPECT_EQ(drag.getItemCount(), 1);
        drag.startDrag();
        EXPECT_EQ(drag.prepared, 1);
        drag.createDrag();
        // Creating the drag uses up its items.
        EXPECT_EQ(drag.getItemCount(), 0);
    }
    // The drag's end must not remove temporary files that belong to the general clipboard.
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(general.getItemCount(), 1);
}

// The layout's scope element, and an alert over the open editor that leaves its views as they were.
TEST_F(EditorTest, ScopeViewFromTheLayoutAndAnAlertInTheFrame)
{
    CEditor* editor = makeEditor(R"(<Layout>
  <CFrame Size="0 0 400 200">
    <CScopeView Size="10 20 100 50" Index="3"/>
  </CFrame>
</Layout>)");
    ASSERT_TRUE(editor->open(nullptr));
    auto* scope = onlyView<CScopeView>(editor, 3);
    ASSERT_NE(scope, nullptr);
    // Size in the layout is left, top, width and height, so 10 20 100 50 ends at right 110 and
    // bottom 70.
    EXPECT_EQ(scope->getViewSize(), CRect(10, 20, 110, 70));
    CFrame* frame = editor->getFrame();
    ASSERT_EQ(frame->getNbViews(), 1);

    AlertRequest request;
    request.buttons = kAlertOKCancel;
    auto* probe = new CAlertDialog(frame->getViewSize(), request);
    const CPoint cancel = centre(probe->getCancelRect());
    probe->forget();
    // Drawn over the views: the panel stands where the scope view's corner was.
    bool cancelled = false;
    showAlertDialog(frame, kAlertStop, kAlertOKCancel, "Replace?", "A file of that name exists.",
                    [&](bool answer) { cancelled = answer; });
    // The point (100, 65) lies inside the scope view, close to its lower right corner, so finding
    // the panel's grey there proves the alert is drawn on top.
    EXPECT_EQ(frame->renderToImage()->getPixel(100, 65), (CColor{40, 40, 40, 255}));
    harness::click(frame, cancel);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(frame->getNbViews(), 1);
    // The same object is still there, so the layout's view was neither replaced nor removed.
    EXPECT_EQ(frame->getView(0), scope);
}
} // namespace gui_test
