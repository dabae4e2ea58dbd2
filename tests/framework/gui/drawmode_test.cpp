// Views that draw lines choose their own drawing mode: a pass draws only what changed, so the
// view drawn before one in a pass, whose mode the context still holds, differs from pass to pass.
#include "cdrawcontext.h"
#include "cenvelope.h"
#include "ctable.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace VSTGUI;

namespace
{
// Every pixel of the view on a picture of its own, the context first left in `mode` by a view
// that drew in it; and the mode the context holds afterwards.
std::pair<std::vector<uint32_t>, CDrawMode> pictureAfter(CView& view, CDrawMode mode)
{
    const CRect& size = view.getViewSize();
    COffscreenContext image(size.right, size.bottom);
    image.setDrawMode(mode);
    image.drawRect(size, kDrawFilled);
    image.clear();
    view.drawRect(&image, size);
    std::vector<uint32_t> pixels;
    for (int32 y = 0; y < int32(size.bottom); ++y)
        for (int32 x = 0; x < int32(size.right); ++x)
        {
            const CColor c = image.getPixel(x, y);
            pixels.push_back(uint32_t(c.red) << 24 | uint32_t(c.green) << 16 | uint32_t(c.blue) << 8 | c.alpha);
        }
    return {pixels, image.getDrawMode()};
}
} // namespace

TEST(DrawMode, ViewsDrawAlikeWhateverModeTheViewBeforeThemLeft)
{
    struct Case
    {
        const char* name;
        std::function<CView*()> make;
    };
    const Case cases[] = {
        {"an envelope's slopes",
         []
         {
             auto* envelope = new CEnvelope(CRect(0, 0, 120, 80), nullptr, -1, nullptr);
             // Up to the top over a third of the width, down to the end.
             envelope->setNumStages(3);
             for (size_t stage = 0; stage < 3; ++stage)
                 for (const int32_t axis : {kEnvelopeHorizontal, kEnvelopeVertical})
                 {
                     envelope->setStageBehaviour(stage, axis, kEnvelopeAbsolute);
                     envelope->setStageBounds(stage, axis, 1);
                 }
             envelope->setStageValue(1, kEnvelopeHorizontal, 0.3f);
             envelope->setStageValue(1, kEnvelopeVertical, 1);
             envelope->setStageValue(2, kEnvelopeHorizontal, 1);
             envelope->setLineWidth(1.5);
             envelope->setGuideWidth(1);
             // A picture behind it, as in the editor, sets no mode of its own.
             COffscreenContext back(120, 80);
             back.clear(CColor{40, 40, 40, 255});
             envelope->setBackground(back.getBitmap());
             return envelope;
         }},
        {"a table's lines",
         []
         {
             auto* table = new CTable(CRect(0, 0, 120, 80), nullptr, 1, nullptr,
                                      CTable::kRowLines | CTable::kColumnLines);
             table->setRowColCount(4, 3);
             table->setLineColor(CColor{200, 200, 200, 255});
             table->setLineWidth(1);
             return table;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CView* view = c.make();
        const auto [smooth, modeAfterSmooth] = pictureAfter(*view, kAntiAliasing);
        const auto [plain, modeAfterPlain] = pictureAfter(*view, kAliasing);
        EXPECT_TRUE(smooth == plain) << "the view drew in the mode the context came with";
        EXPECT_EQ(modeAfterSmooth, kAntiAliasing) << "the view left its own mode to the next";
        EXPECT_EQ(modeAfterPlain, kAliasing) << "the view left its own mode to the next";
        view->forget();
    }
}
