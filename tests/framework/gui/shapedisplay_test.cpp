#include "cshapedisplay.h"
#include "editortestsupport.h"
#include "timelimit.h"

#include <climits>
#include <cmath>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
// A plug-in whose curves are one value across, and which notes what it was asked to draw.
struct ShapePlugIn : GuiPlugIn
{
    void drawShape(float* buffer, int32_t count, int32_t part, int64_t tag) override
    {
        requests.push_back("draw " + std::to_string(count) + " part " + std::to_string(part) + " tag " +
                           std::to_string(tag));
        if (!draws)
            return;
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = value;
    }
    bool draws = true;
    float value = 0;
    std::vector<std::string> requests;
};

constexpr const char* kLayout = R"(<Layout>
  <CFrame Size="0 0 300 200">
    <CShapeDisplay Size="10 20 60 101" Part="2" XParameter="Row 3" YParameter="Row 20" DisplayMin="-1"
                   DisplayMax="1" LineColor="1 2 3 255" LineWidth="2" GuideColor="4 5 6 255" GuideWidth="3"
                   BrightFillColor="255 255 255 255" DarkFillColor="0 0 0 255">
      <Dirty Parameter="Row 7"/>
      <Dirty Parameter="Row 8"/>
      <Dirty Parameter="No Such Row"/>
    </CShapeDisplay>
    <CShapeDisplay Size="100 20 40 40" YParameter="Row 4"/>
  </CFrame>
</Layout>)";

class ShapeDisplayTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        plugIn = std::make_unique<ShapePlugIn>();
        shapes = static_cast<ShapePlugIn*>(plugIn.get());
        ParameterType* bipolar = plugIn->getParameterType(GuiPlugIn::kBipolarRow);
        bipolar->setMinValue(-12);
        bipolar->setMaxValue(12);
    }
    std::vector<CShapeDisplay*> displays(CEditor* editor)
    {
        std::vector<CShapeDisplay*> found;
        for (CView* view : viewsAt(editor, CEditor::kMultiControlKey))
            if (auto* display = dynamic_cast<CShapeDisplay*>(view))
                found.push_back(display);
        return found;
    }
    // The outline's corners in view rows, as drawn into an image of the frame's size.
    std::vector<CPoint> outline(CShapeDisplay* display, int width = 300, int height = 200)
    {
        COffscreenContext context(width, height);
        CDrawLog log;
        context.setDrawLog(&log);
        display->draw(&context);
        std::vector<CPoint> points;
        for (const CDrawCall& call : log)
            if (call.kind == CDrawCall::kLine)
                points.push_back(CPoint(call.rect.left, call.rect.top));
        // Where the last line ends.
        for (auto call = log.rbegin(); call != log.rend(); ++call)
            if (call->kind == CDrawCall::kLine)
            {
                points.push_back(CPoint(call->rect.right, call->rect.bottom));
                break;
            }
        return points;
    }
    ShapePlugIn* shapes = nullptr;
};
} // namespace

TEST_F(ShapeDisplayTest, TheFactoryReadsItsParametersRangesAndColours)
{
    CEditor* editor = makeEditor(kLayout);
    ASSERT_TRUE(editor->open(nullptr));
    const auto found = displays(editor);
    ASSERT_EQ(found.size(), 2u);
    CShapeDisplay* display = found[0];
    EXPECT_TRUE(display->isTypeOf("CShapeDisplay"));
    EXPECT_TRUE(display->isTypeOf("CMultiControl"));
    EXPECT_EQ(display->getXTag(), 3);
    EXPECT_EQ(display->getYTag(), 20);
    std::vector<long> tags;
    display->getAllTags(tags);
    EXPECT_EQ(tags, (std::vector<long>{3, 20, 7, 8}));
    EXPECT_EQ(display->getLineColor(), (CColor{1, 2, 3, 255}));
    EXPECT_EQ(display->getLineWidth(), 2);
    EXPECT_EQ(display->getGuideColor(), (CColor{4, 5, 6, 255}));
    EXPECT_EQ(display->getGuideWidth(), 3);
    EXPECT_EQ(display->getBrightFillColor(), kWhiteCColor);
    EXPECT_EQ(display->getDarkFillColor(), kBlackCColor);
    // The range is the parameter's: the bipolar row reads back in its own units.
    display->setValue(20, 6.0f);
    EXPECT_FLOAT_EQ(display->getValue(20), 6.0f);
    display->setValue(3, 127.0f);
    EXPECT_FLOAT_EQ(display->getValue(3), 127.0f);
    EXPECT_FALSE(display->isTagDiscrete(3));

    // Defaults of the second: no X, the stock range and colours; it draws for its Y row.
    CShapeDisplay* plain = found[1];
    EXPECT_FALSE(CShapeDisplay::isBound(plain->getXTag()));
    EXPECT_EQ(plain->getYTag(), 4);
    EXPECT_EQ(plain->getDisplayMin(), -1);
    EXPECT_EQ(plain->getDisplayMax(), 1);
    EXPECT_EQ(plain->getLineColor(), kWhiteCColor);
    EXPECT_EQ(plain->getGuideColor(), kRedCColor);
    EXPECT_EQ(plain->getBrightFillColor(), kTransparentCColor);
    shapes->requests.clear();
    outline(display);
    outline(plain);
    EXPECT_EQ(shapes->requests, (std::vector<std::string>{"draw 60 part 2 tag 3", "draw 40 part 0 tag 4"}));
}

// A 101-pixel view over -1..1: 1 on row 1, -1 on row 100, 0 on row 50.5; the outline runs
// along the zero row at both ends.
TEST_F(ShapeDisplayTest, TheCurveLiesOnTheRowsOfItsValues)
{
    CEditor* editor = makeEditor(kLayout);
    ASSERT_TRUE(editor->open(nullptr));
    CShapeDisplay* display = displays(editor)[0];
    const struct
    {
        float value;
        double row;
        bool draws;
    } cases[] = {{1, 1, true}, {-1, 100, true}, {0, 50.5, true}, {0.5, 25.75, true}, {1, 50.5, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << (c.draws ? "" : " (draws nothing)"));
        shapes->value = c.value;
        shapes->draws = c.draws;
        const std::vector<CPoint> points = outline(display);
        ASSERT_EQ(points.size(), 60u + 3u);
        EXPECT_EQ(points.front(), CPoint(10.5, 20 + 50.5));
        for (size_t i = 1; i <= 60; ++i)
        {
            EXPECT_DOUBLE_EQ(points[i].x, 10.5 + double(i - 1));
            EXPECT_DOUBLE_EQ(points[i].y, 20 + c.row) << i;
        }
        EXPECT_EQ(points[61], CPoint(70, 20 + 50.5));
        EXPECT_EQ(points[62], points.front());
    }
}

TEST_F(ShapeDisplayTest, TheFillRampIsBrightAtTheEdgesAndRebuiltForNewColours)
{
    CEditor* editor = makeEditor(kLayout);
    ASSERT_TRUE(editor->open(nullptr));
    CShapeDisplay* display = displays(editor)[0];
    shapes->value = 1;
    COffscreenContext context(300, 200);
    display->draw(&context);
    ASSERT_NE(display->getOnBackground(), nullptr);
    // Between the curve (row 1) and the zero row the image shows: bright near the top, dark
    // near the zero row.
    const CColor top = context.getPixel(30, 20 + 2);
    const CColor nearZero = context.getPixel(30, 20 + 49);
    EXPECT_GT(top.red, 200);
    EXPECT_LT(nearZero.red, 30);
    // Below the zero row nothing of the ramp is copied for a curve above it.
    EXPECT_EQ(context.getPixel(30, 20 + 90).alpha, 0);

    display->setBrightFillColor(CColor{0, 0, 255, 255});
    EXPECT_EQ(display->getOnBackground(), nullptr);
    COffscreenContext again(300, 200);
    display->draw(&again);
    ASSERT_NE(display->getOnBackground(), nullptr);
    EXPECT_GT(again.getPixel(30, 20 + 2).blue, 200);
    EXPECT_LT(again.getPixel(30, 20 + 2).red, 30);
}

// Degenerate settings draw a line and return: no division by zero, nothing endless.
TEST_F(ShapeDisplayTest, DegenerateRangesAndSizesDrawAFlatLine)
{
    CEditor* editor = makeEditor(kLayout);
    ASSERT_TRUE(editor->open(nullptr));
    CShapeDisplay* display = displays(editor)[0];
    withinTimeLimit(
        [&]
        {
            shapes->value = NAN;
            std::vector<CPoint> points = outline(display);
            for (const CPoint& p : points)
                ASSERT_TRUE(std::isfinite(p.y));
            shapes->value = 1e30f;
            points = outline(display);
            for (const CPoint& p : points)
                ASSERT_TRUE(p.y >= 20 - 101 && p.y <= 20 + 202) << p.y;

            // No height of range: the zero line across the middle.
            shapes->value = 0.7f;
            display->setDisplayMin(0.5f);
            display->setDisplayMax(0.5f);
            display->setBrightFillColor(kWhiteCColor);
            points = outline(display);
            for (const CPoint& p : points)
                EXPECT_DOUBLE_EQ(p.y, 20 + 50.5);

            // No width: the zero line alone, and nothing asked of the plug-in.
            display->setDisplayMin(-1);
            display->setDisplayMax(1);
            display->setViewSize(CRect(10, 20, 10, 121));
            shapes->requests.clear();
            points = outline(display);
            EXPECT_TRUE(shapes->requests.empty());
            EXPECT_EQ(points.size(), 3u);

            // A parameter whose range has no width holds its value at the minimum.
            display->setMin(3, 5);
            display->setMax(3, 5);
            display->setValue(3, 9);
            EXPECT_EQ(display->getValue(3), 5);
        });
}

namespace
{
// A display of its own: X over 0..127, Y over -12..12, each 128 pixels for the whole range.
struct DragRig
{
    DragRig()
    {
        display = new CShapeDisplay(CRect(0, 0, 100, 100), &listener, -1, nullptr);
        display->setXTag(3);
        display->setYTag(20);
        display->setMin(3, 0);
        display->setMax(3, 128);
        display->setMin(20, -12);
        display->setMax(20, 12);
        display->setValue(3, 64);
        display->setValue(20, 0);
    }
    ~DragRig() { display->forget(); }
    void move(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint p(x, y);
        display->onMouseMoved(p, buttons);
    }
    void down(CCoord x, CCoord y, CButtonState buttons = kLButton)
    {
        CPoint p(x, y);
        display->onMouseDown(p, buttons);
    }
    void up(CCoord x, CCoord y)
    {
        CPoint p(x, y);
        display->onMouseUp(p, 0);
    }
    harness::RecordingListener listener;
    CShapeDisplay* display;
};
} // namespace

TEST(ShapeDisplayDrag, UpAndRightRaiseTheValuesAtTheirResolution)
{
    const struct
    {
        CButtonState buttons;
        CCoord dx, dy;
        float x, y;
    } cases[] = {
        {kLButton, 32, -32, 96, 6},                     // a quarter of each range
        {kLButton | kShift, 32, -32, 72, 1.5f},         // a quarter as far with Shift
        {kLButton, 1000, 1000, 128, -12},               // held at the ends
        {kLButton, -64, 64, 0, -12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " buttons " << int32(c.buttons));
        DragRig rig;
        rig.down(50, 50, c.buttons);
        rig.move(50 + c.dx, 50 + c.dy, c.buttons);
        EXPECT_NEAR(rig.display->getValue(3), c.x, 1e-4);
        EXPECT_NEAR(rig.display->getValue(20), c.y, 1e-4);
        rig.up(50 + c.dx, 50 + c.dy);
    }

    // Past the end and back: the value moves again at once.
    DragRig rig;
    rig.down(50, 50);
    rig.move(50, -500);
    EXPECT_FLOAT_EQ(rig.display->getValue(20), 12);
    rig.move(50, -400);
    EXPECT_LT(rig.display->getValue(20), 12);

    // Shift pressed mid-drag carries on from the value reached, without a jump.
    DragRig shifted;
    shifted.down(50, 50);
    shifted.move(50, 18);
    EXPECT_NEAR(shifted.display->getValue(20), 6, 1e-4);
    shifted.move(50, 18, kLButton | kShift);
    EXPECT_NEAR(shifted.display->getValue(20), 6, 1e-4);
    shifted.move(50, 2, kLButton | kShift);
    EXPECT_NEAR(shifted.display->getValue(20), 6.75, 1e-4);
}

TEST(ShapeDisplayDrag, GesturesOpenYThenXAndDefaultsComeBackOnControlClick)
{
    DragRig rig;
    rig.down(50, 50);
    rig.move(60, 50);
    rig.up(60, 50);
    EXPECT_EQ(rig.listener.log, (harness::Log{"begin 20", "begin 3", "valueChanged 3 0", "end 20", "end 3"}));

    rig.listener.log.clear();
    rig.display->setDefaultValue(3, 32);
    rig.display->setDefaultValue(20, -6);
    rig.down(50, 50, kLButton | kControl);
    EXPECT_FLOAT_EQ(rig.display->getValue(3), 32);
    EXPECT_FLOAT_EQ(rig.display->getValue(20), -6);
    EXPECT_EQ(rig.listener.log.size(), 6u);
    EXPECT_EQ(rig.listener.log.back(), "end 3");

    // Without an X parameter only the vertical edits, and an unbound tag is left out.
    DragRig vertical;
    vertical.display->setXTag(long(kParameterInvalidIndex));
    vertical.down(50, 50);
    vertical.move(90, 18);
    vertical.up(90, 18);
    EXPECT_NEAR(vertical.display->getValue(20), 6, 1e-4);
    EXPECT_EQ(vertical.listener.log.front(), "begin 20");
    EXPECT_EQ(vertical.listener.log.back(), "end 20");

    // Hovering picks the parameter the motion follows.
    DragRig hover;
    hover.move(10, 10, 0);
    hover.move(30, 12, 0);
    EXPECT_EQ(hover.display->getCurrentTag(), 3);
    hover.move(31, 40, 0);
    EXPECT_EQ(hover.display->getCurrentTag(), 20);
}
} // namespace gui_test
