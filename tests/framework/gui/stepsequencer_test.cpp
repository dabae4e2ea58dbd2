#include "cstepsequencer.h"
#include "grapheditortestsupport.h"

#include <cmath>

using namespace VSTGUI;
using grapheditor_test::finishesWithin;
using grapheditor_test::linesStarting;

namespace
{
using CColor = VSTGUI::CColor;
using CPoint = VSTGUI::CPoint;
using CRect = VSTGUI::CRect;

constexpr CColor kOutline{20, 220, 40, 255};
constexpr long kLengthTag = 99;

// Sixteen steps over 320 by 120 pixels; step i's value is tag 10 + i, its position 40 + i and
// its length 70 + i, the two last only when asked for.
void makeSteps(CStepSequencer& sequencer, bool positions = false, bool lengths = false)
{
    sequencer.setLineColor(kOutline);
    sequencer.setLengthTag(kLengthTag);
    for (size_t i = 0; i < 16; ++i)
    {
        sequencer.setTag(i, kStepValue, long(10 + i));
        sequencer.setTag(i, kStepPosition, long(40 + i));
        sequencer.setEditable(i, kStepPosition, positions);
        sequencer.setTag(i, kStepLength, long(70 + i));
        sequencer.setEditable(i, kStepLength, lengths);
    }
}

// The bars outlined in the last drawing, left to right.
std::vector<CRect> barsDrawn(CStepSequencer& sequencer)
{
    COffscreenContext image(400, 200);
    CDrawLog log;
    // Drawn through the sequencer's own offscreen: what reaches the log is drawAll's work.
    COffscreenContext offscreen(sequencer.getWidth(), sequencer.getHeight());
    offscreen.setDrawLog(&log);
    sequencer.drawAll(&offscreen, CRect(0, 0, sequencer.getWidth(), sequencer.getHeight()));
    offscreen.setDrawLog(nullptr);
    sequencer.draw(&image);
    std::vector<CRect> bars;
    for (const CDrawCall& call : log)
        if (call.kind == CDrawCall::kRect && call.color == kOutline)
            bars.push_back(call.rect);
    return bars;
}
} // namespace

TEST(StepSequencer, CellsFollowTheStepsInUseAndTheDisplayRange)
{
    CStepSequencer sequencer(CRect(0, 0, 320, 120), nullptr, -1, nullptr);
    makeSteps(sequencer);
    sequencer.setValue(kLengthTag, 7);
    EXPECT_FLOAT_EQ(sequencer.getValue(kLengthTag), 7);
    EXPECT_TRUE(sequencer.isTagDiscrete(kLengthTag));
    EXPECT_FALSE(sequencer.isTagDiscrete(10));
    EXPECT_EQ(barsDrawn(sequencer).size(), 8u);
    EXPECT_FLOAT_EQ(sequencer.getStepWidth(), 20) << "the width of sixteen";
    sequencer.setAutoScale(true);
    EXPECT_EQ(barsDrawn(sequencer).size(), 8u);
    EXPECT_FLOAT_EQ(sequencer.getStepWidth(), 40) << "eight fill the width";
    sequencer.setAutoScale(false);
    sequencer.setEditable(0, kStepPosition, true);
    barsDrawn(sequencer);
    EXPECT_FLOAT_EQ(sequencer.getStepWidth(), 320.f / 17);
    EXPECT_NEAR(sequencer.getSteps()[0].cell.left, 320.0 / 17, 1e-4) << "room for the first step to move left";
    sequencer.setEditable(0, kStepPosition, false);

    // Bars from the zero row at 60; with 12 steps of resolution their ends snap to tenths of the
    // height, and those at or below zero run from one step above it to one below their end.
    const struct
    {
        float fraction;
        float resolution;
        double top;
        double bottom;
    } rows[] = {
        {1, 0, 1, 60}, {0.75f, 0, 30, 60}, {0.25f, 0, 59, 90}, {0.5f, 0, 59, 61},
        {1, 12, 0, 60}, {0.8f, 12, 20, 60}, {0.2f, 12, 50, 100}, {0.5f, 12, 50, 70},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.fraction << " at resolution " << row.resolution);
        sequencer.setResolution(row.resolution);
        sequencer.setValue(10, row.fraction);
        barsDrawn(sequencer);
        const CRect& bar = sequencer.getSteps()[0].bar;
        EXPECT_EQ(bar, CRect(0, row.top, 20, row.bottom));
    }

    // Silent values are not drawn; a step that is not editable is neither drawn nor hit.
    sequencer.setResolution(0);
    sequencer.setValue(11, 0.5f);
    sequencer.setSilenceMin(0.4f);
    sequencer.setSilenceMax(0.6f);
    const std::vector<CRect> silent = barsDrawn(sequencer);
    EXPECT_EQ(silent.size(), 6u) << "steps 0 and 1 are at 0.5";
    sequencer.setSilenceMin(0);
    sequencer.setSilenceMax(0);
    sequencer.setEditable(2, kStepItself, false);
    EXPECT_EQ(barsDrawn(sequencer).size(), 7u);
    int32_t mask = 0;
    EXPECT_EQ(sequencer.getStepAtLocation(CPoint(50, 100), 0, mask), -1);
    EXPECT_EQ(sequencer.getStepAtLocation(CPoint(70, 100), 0, mask), 3);
    EXPECT_EQ(mask, 1 << kStepValue);
}

TEST(StepSequencer, HandlesAreGrabbedBeforeCellsLengthBeforePosition)
{
    CStepSequencer sequencer(CRect(0, 0, 320, 120), nullptr, -1, nullptr);
    makeSteps(sequencer, true, true);
    for (long tag = 40; tag < 56; ++tag)
        sequencer.setValue(tag, 0.5f);
    for (long tag = 70; tag < 86; ++tag)
        sequencer.setValue(tag, 1);
    sequencer.setValue(10, 1);
    sequencer.setValue(11, 1);
    barsDrawn(sequencer);
    // 18 cells of 17.78 pixels; step 0's bar from 17.78 to 35.56, rounded to 18 and 36.
    const CStep& first = sequencer.getSteps()[0];
    ASSERT_EQ(first.bar, CRect(18, 1, 36, 60));
    int32_t mask = 0;
    EXPECT_EQ(sequencer.getStepAtLocation(CPoint(19, 30), 0, mask), 0);
    EXPECT_EQ(mask, 1 << kStepPosition);
    // Step 0's length handle ends at 36, step 1's position handle starts at 35.56.
    EXPECT_EQ(sequencer.getStepAtLocation(CPoint(35.8, 30), 0, mask), 1) << "the later step's position";
    EXPECT_EQ(mask, 1 << kStepPosition);
    sequencer.setEditable(1, kStepPosition, false);
    EXPECT_EQ(sequencer.getStepAtLocation(CPoint(35.8, 30), 0, mask), 0);
    EXPECT_EQ(mask, 1 << kStepLength);
    EXPECT_EQ(sequencer.getStepAtLocation(CPoint(26, 3), 0, mask), 0) << "above the bar's top";
    EXPECT_EQ(mask, 1 << kStepValue);
    // Where position and length overlap on one narrow bar, the length wins.
    sequencer.setValue(70, 0.25f);
    barsDrawn(sequencer);
    EXPECT_EQ(sequencer.getStepAtLocation(CPoint(20, 30), 0, mask), 0);
    EXPECT_EQ(mask, 1 << kStepLength);
}

TEST(StepSequencer, DragsInDirectAndRelativeModes)
{
    struct Move
    {
        double dx;
        double dy;
    };
    const struct
    {
        const char* name;
        bool positions;
        bool lengths;
        CPoint at; // view-local
        int32 buttons;
        std::vector<Move> moves;
        long tag;
        float value;
    } rows[] = {
        {"direct: the value is the height", false, false, {30, 30}, kLButton, {}, 11, 0.75f},
        {"direct: and follows it", false, false, {30, 30}, kLButton, {{0, 60}}, 11, 0.25f},
        {"relative: the value moves by the height", true, true, {26, 3}, kLButton, {{0, -12}}, 10, 1.1f},
        {"relative: the position by the cell", true, true, {19, 30}, kLButton, {{-8.888f, 0}}, 40, 0.0f},
        {"relative: the length by the cell", false, true, {18, 30}, kLButton, {{-10, 0}}, 70, 0.5f},
        {"alt is direct whatever the step has", true, true, {26, 90}, kLButton | kAlt, {}, 10, 0.25f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        harness::Log gestures;
        harness::RecordingEditor editor(&gestures);
        harness::RecordingListener listener;
        CFrame frame(CRect(0, 0, 400, 200), nullptr, &editor);
        auto* sequencer = new CStepSequencer(CRect(40, 20, 360, 140), &listener, -1, nullptr);
        frame.addView(sequencer);
        makeSteps(*sequencer, row.positions, row.lengths);
        for (long tag = 40; tag < 56; ++tag)
            sequencer->setValue(tag, 0.5f);
        for (long tag = 70; tag < 86; ++tag)
            sequencer->setValue(tag, 1);
        sequencer->setValue(10, 1);
        barsDrawn(*sequencer);
        CPoint where = row.at + CPoint(40, 20);
        EXPECT_EQ(harness::mouseDown(&frame, where, row.buttons), kMouseEventHandled);
        for (const Move& move : row.moves)
        {
            where.offset(move.dx, move.dy);
            harness::mouseMoved(&frame, where, row.buttons);
        }
        harness::mouseUp(&frame, where, row.buttons);
        EXPECT_NEAR(sequencer->getValue(row.tag), row.value, 1e-3);
        EXPECT_EQ(gestures, (harness::Log{"editor begin " + std::to_string(row.tag),
                                          "editor end " + std::to_string(row.tag)}));
        EXPECT_EQ(linesStarting(listener.log, "valueChanged").back().rfind("valueChanged " + std::to_string(row.tag), 0),
                  0u);
    }
}

TEST(StepSequencer, AltDragAcrossStepsEditsEachInTurn)
{
    harness::Log gestures;
    harness::RecordingEditor editor(&gestures);
    harness::RecordingListener listener;
    CFrame frame(CRect(0, 0, 400, 200), nullptr, &editor);
    auto* sequencer = new CStepSequencer(CRect(0, 0, 320, 120), &listener, -1, nullptr);
    frame.addView(sequencer);
    makeSteps(*sequencer);
    sequencer->setEditable(0, kStepPosition, true);
    barsDrawn(*sequencer);
    // 17 cells of 18.82 pixels, the first step one cell in.
    const double w = 320.0 / 17;
    harness::mouseDown(&frame, CPoint(1.5 * w, 90), kLButton | kAlt);
    harness::mouseMoved(&frame, CPoint(2.5 * w, 60), kLButton | kAlt);
    harness::mouseMoved(&frame, CPoint(3.5 * w, 30), kLButton | kAlt);
    harness::mouseMoved(&frame, CPoint(400, 30), kLButton | kAlt);
    harness::mouseUp(&frame, CPoint(400, 30), kLButton | kAlt);
    EXPECT_EQ(gestures, (harness::Log{"editor begin 10", "editor end 10", "editor begin 11", "editor end 11",
                                      "editor begin 12", "editor end 12"}));
    EXPECT_NEAR(sequencer->getValue(10), 0.25, 1e-6);
    EXPECT_NEAR(sequencer->getValue(11), 0.5, 1e-6);
    EXPECT_NEAR(sequencer->getValue(12), 0.75, 1e-6) << "off the steps the last one stays";

    // Hovering highlights the step under the pointer; leaving clears it.
    harness::mouseMoved(&frame, CPoint(5.5 * w, 100), 0);
    EXPECT_EQ(sequencer->getHoveredStep(), 4);
    EXPECT_EQ(sequencer->getTag(), 14) << "for the parameter display";
    CPoint outside(390, 190);
    sequencer->onMouseExited(outside, 0);
    EXPECT_EQ(sequencer->getHoveredStep(), -1);
}

TEST(StepSequencer, TagsAndRanges)
{
    CStepSequencer sequencer(CRect(0, 0, 320, 120), nullptr, -1, nullptr);
    sequencer.setTag(1, kStepValue, 5);
    sequencer.setLengthTag(6);
    sequencer.addDirtyTag(7);
    EXPECT_EQ(sequencer.getSteps().size(), 2u);
    EXPECT_EQ(sequencer.getLastStep(), 1);
    std::vector<long> tags;
    sequencer.getAllTags(tags);
    EXPECT_EQ(tags, (std::vector<long>{5, 6, 7}));
    EXPECT_TRUE(sequencer.hasTag(7)) << "a dirty tag redraws";
    EXPECT_FALSE(sequencer.hasTag(-1));
    sequencer.setMinValue(5, -64);
    sequencer.setMaxValue(5, 63);
    sequencer.setValue(5, 0);
    EXPECT_NEAR(sequencer.getSteps()[1].directions[kStepValue].value, 64.0 / 127, 1e-6);
    EXPECT_FLOAT_EQ(sequencer.getValue(5), 0);
    sequencer.setMaxValue(5, -64);
    sequencer.setValue(5, 3);
    EXPECT_EQ(sequencer.getSteps()[1].directions[kStepValue].value, 0) << "an empty range";
    sequencer.setTag(100000, kStepValue, 8);
    EXPECT_EQ(sequencer.getSteps().size(), 2u) << "no sequence is that long";
    auto* copy = static_cast<CStepSequencer*>(sequencer.newCopy());
    EXPECT_TRUE(copy->isTypeOf("CStepSequencer") && copy->hasTag(5));
    copy->forget();
}

TEST(StepSequencer, DegenerateSequencesDrawAndClickPromptly)
{
    using Setup = std::function<void(CStepSequencer&)>;
    const std::pair<const char*, Setup> cases[] = {
        {"no steps", [](CStepSequencer&) {}},
        {"no steps scaled", [](CStepSequencer& s) { s.setAutoScale(true); }},
        {"length past the steps", [](CStepSequencer& s) { makeSteps(s), s.setValue(kLengthTag, 40); }},
        {"length past the steps scaled",
         [](CStepSequencer& s) { makeSteps(s), s.setAutoScale(true), s.setValue(kLengthTag, 40); }},
        {"length below the first step",
         [](CStepSequencer& s) { makeSteps(s, true, true), s.setAutoScale(true), s.setValue(kLengthTag, -5); }},
        {"an empty display range", [](CStepSequencer& s) { makeSteps(s), s.setDisplayMin(1); }},
        {"a fine resolution", [](CStepSequencer& s) { makeSteps(s), s.setResolution(1e9f); }},
        {"values far out", [](CStepSequencer& s) { makeSteps(s, true, true), s.setValue(10, 1e30f), s.setValue(70, -1e30f); }},
        {"a view of no size", [](CStepSequencer& s) { makeSteps(s), s.setViewSize(CRect(5, 5, 5, 5)); }},
    };
    for (const auto& [name, setup] : cases)
        finishesWithin(
            std::chrono::seconds(5),
            [&]
            {
                harness::RecordingListener listener;
                CFrame frame(CRect(0, 0, 400, 200), nullptr, nullptr);
                auto* sequencer = new CStepSequencer(CRect(0, 0, 320, 120), &listener, -1, nullptr);
                frame.addView(sequencer);
                setup(*sequencer);
                COffscreenContext image(400, 200);
                sequencer->draw(&image);
                EXPECT_TRUE(std::isfinite(sequencer->getStepWidth())) << name;
                harness::drag(&frame, CPoint(10, 100), CPoint(300, 10), kLButton | kAlt);
                harness::drag(&frame, CPoint(10, 100), CPoint(300, 10));
                harness::mouseMoved(&frame, CPoint(200, 50), 0);
                sequencer->draw(&image);
            },
            name);
}
