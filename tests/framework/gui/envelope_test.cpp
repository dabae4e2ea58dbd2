#include "cenvelope.h"
#include "grapheditortestsupport.h"

#include <cmath>
#include <map>

using namespace VSTGUI;
using grapheditor_test::finishesWithin;
using grapheditor_test::polylineOf;

namespace
{
using CColor = VSTGUI::CColor;
using CPoint = VSTGUI::CPoint;
using CRect = VSTGUI::CRect;

constexpr CColor kLine{10, 200, 30, 255};

enum Tag : long
{
    kAttack = 1,
    kAttackLevel = 2,
    kDecay = 3,
    kSustain = 4,
    kRelease = 5,
    kAttackSlope = 6,
};

struct Axis
{
    EnvelopeDirectionBehaviour behaviour;
    double bounds;
    float value;
    long tag = -1;
    double offset = 0;
};

void stage(CEnvelope& envelope, size_t index, Axis horizontal, Axis vertical)
{
    for (auto [axis, d] : {std::pair{kEnvelopeHorizontal, horizontal}, std::pair{kEnvelopeVertical, vertical}})
    {
        envelope.setStageBehaviour(index, axis, d.behaviour);
        envelope.setStageBounds(index, axis, d.bounds);
        envelope.setStageOffset(index, axis, d.offset);
        envelope.setStageValue(index, axis, d.value);
        envelope.setStageEditable(index, axis, d.tag >= 0);
        if (d.tag >= 0)
            envelope.setStageTag(index, axis, d.tag);
    }
}

// Start, attack, decay, a held sustain and release, 3.5 units long and 1 high, drawn at 100
// pixels per unit: points (0,0), (50,-100), (100,-50), (150,-50), (200,0) at these values.
void makeADSR(CEnvelope& envelope)
{
    envelope.setNumStages(5);
    stage(envelope, 0, {kEnvelopeAbsolute, 0, 0}, {kEnvelopeAbsolute, 0, 0});
    stage(envelope, 1, {kEnvelopeRelative, 1, 0.5f, kAttack}, {kEnvelopeAbsolute, 1, 1, kAttackLevel});
    stage(envelope, 2, {kEnvelopeRelative, 1, 0.5f, kDecay}, {kEnvelopeAbsolute, 1, 0.5f, kSustain});
    stage(envelope, 3, {kEnvelopeRelative, 0, 0, -1, 0.5}, {kEnvelopeSlave, 1, 0.9f});
    stage(envelope, 4, {kEnvelopeRelative, 1, 0.5f, kRelease}, {kEnvelopeAbsolute, 0, 0});
    envelope.setStageTag(1, kEnvelopeSlope, kAttackSlope);
    for (long tag : {kAttack, kDecay, kRelease})
    {
        envelope.setMaxValue(tag, 127);
        envelope.setDefaultValue(tag, 12.7f);
    }
    envelope.setDefaultValue(kAttackLevel, 0.25f);
    envelope.setMinValue(kAttackSlope, -1);
    envelope.setDefaultValue(kAttackSlope, 0.5f);
}

// Stage points to a thousandth of a pixel: the scale is a float.
std::vector<CPoint> pointsOf(const CEnvelope& envelope)
{
    std::vector<CPoint> points;
    for (const CEnvelopeStage& s : envelope.getStages())
        points.emplace_back(std::round(s.x * 1000) / 1000, std::round(s.y * 1000) / 1000 + 0.0);
    return points;
}

CDrawLog drawn(CEnvelope& envelope)
{
    const CRect& size = envelope.getViewSize();
    COffscreenContext image(size.right + 2, size.bottom + 2);
    CDrawLog log;
    image.setDrawLog(&log);
    envelope.draw(&image);
    image.setDrawLog(nullptr);
    return log;
}

// A handle for every stage, so a click on a stage point picks that stage.
struct Handles
{
    Handles(CEnvelope& envelope)
    {
        for (size_t i = 0; i < envelope.getStages().size(); ++i)
            envelope.setStageHandle(i, handle);
    }
    ~Handles() { handle->forget(); }
    CBitmap* handle = new CBitmap(9, 9);
};
} // namespace

TEST(Envelope, StagePointsFollowEachBehaviour)
{
    CEnvelope adsr(CRect(0, 0, 351, 101), nullptr, -1, nullptr);
    makeADSR(adsr);
    adsr.calculateStageRects(adsr.getViewSize());
    EXPECT_DOUBLE_EQ(adsr.getMaxX(), 3.5);
    EXPECT_DOUBLE_EQ(adsr.getMaxY(), 1);
    EXPECT_EQ(pointsOf(adsr), (std::vector<CPoint>{{0, 0}, {50, -100}, {100, -50}, {150, -50}, {200, 0}}))
        << "the slave level stays at the stage before; the sustain's offset holds it half a unit";

    // A later start of the attack moves every later relative stage with it.
    adsr.setValue(kAttack, 127 * 0.75f);
    adsr.calculateStageRects(adsr.getViewSize());
    EXPECT_EQ(pointsOf(adsr), (std::vector<CPoint>{{0, 0}, {75, -100}, {125, -50}, {175, -50}, {225, 0}}));

    // A slave time ends the stage before where this one begins; relative-limit stages stay
    // within their bounds from the start, in time and in level. Inset and scale: 100 pixels a unit.
    CEnvelope slave(CRect(0, 0, 111, 111), nullptr, -1, nullptr);
    slave.setInset(CPoint(5, 5));
    slave.setNumStages(3);
    stage(slave, 0, {kEnvelopeAbsolute, 0, 0}, {kEnvelopeAbsolute, 0, 0});
    stage(slave, 1, {kEnvelopeRelative, 1, 0.5f}, {kEnvelopeAbsolute, 1, 1});
    stage(slave, 2, {kEnvelopeSlave, 1, 0.8f}, {kEnvelopeAbsolute, 1, 0.2f});
    slave.calculateStageRects(slave.getViewSize());
    EXPECT_EQ(pointsOf(slave), (std::vector<CPoint>{{5, -5}, {85, -105}, {85, -25}}));
    EXPECT_NEAR(slave.getStages()[2].previousX, 85, 1e-3);

    CEnvelope limited(CRect(0, 0, 101, 101), nullptr, -1, nullptr);
    limited.setNumStages(3);
    stage(limited, 0, {kEnvelopeAbsolute, 0, 0}, {kEnvelopeAbsolute, 0, 0});
    stage(limited, 1, {kEnvelopeRelative, 1, 0.8f}, {kEnvelopeAbsolute, 1, 0.6f});
    stage(limited, 2, {kEnvelopeRelativeLimit, 1, 0.5f}, {kEnvelopeRelativeLimit, 1, 0.7f});
    limited.calculateStageRects(limited.getViewSize());
    EXPECT_EQ(pointsOf(limited), (std::vector<CPoint>{{0, 0}, {80, -60}, {100, -100}}));
    limited.setStageValue(2, kEnvelopeHorizontal, 0.1f);
    limited.setStageValue(2, kEnvelopeVertical, -0.2f);
    limited.calculateStageRects(limited.getViewSize());
    EXPECT_EQ(pointsOf(limited)[2], CPoint(90, -40));
}

TEST(Envelope, CurveMatchesTheExponentialAndKeepsOnlyItsBends)
{
    // One segment of 100 columns rising 50 pixels, from (0, 51) to (100, 1).
    for (float slope : {0.f, 0.0005f, 0.25f, -0.25f, 1.f, -1.f})
    {
        SCOPED_TRACE(slope);
        CEnvelope envelope(CRect(0, 0, 101, 51), nullptr, -1, nullptr);
        envelope.setLineColor(kLine);
        envelope.setNumStages(2);
        stage(envelope, 0, {kEnvelopeAbsolute, 0, 0}, {kEnvelopeAbsolute, 0, 0});
        stage(envelope, 1, {kEnvelopeRelative, 1, 1}, {kEnvelopeAbsolute, 1, 1});
        envelope.setStageValue(1, kEnvelopeSlope, slope);
        const std::vector<CPoint> points = polylineOf(drawn(envelope), kLine);
        ASSERT_GE(points.size(), 3u);
        EXPECT_EQ(points.front(), CPoint(0, 51));
        EXPECT_EQ(points.back(), CPoint(100.5, 1.5)) << "a line width of 1 ends on pixel centres";

        // The curve of column n: 1000:1 at a slope of 1, straight below a slope of 0.001.
        auto height = [&](int n)
        {
            if (std::abs(slope) < 0.001f)
                return 51 - 50 * n / 100.0;
            const double a = std::exp2(slope * 9.965784);
            return 51 - 50 * (1 - std::pow(a, n / 100.0)) / (1 - a);
        };
        // Where the step from one column to the next turns by more than 0.01.
        std::vector<double> bends{0, 1};
        for (int n = 2; n < 100; ++n)
        {
            const double step = height(n) - height(n - 1);
            const double before = height(n - 1) - height(n - 2);
            if (std::abs(step - before) > 0.01)
                bends.push_back(n);
        }
        std::vector<double> columns;
        for (size_t i = 1; i + 1 < points.size(); ++i)
        {
            columns.push_back(points[i].x);
            EXPECT_NEAR(points[i].y, height(int(points[i].x)), 0.02) << "column " << points[i].x;
        }
        EXPECT_EQ(columns, bends);
        if (std::abs(slope) < 0.001f)
            EXPECT_EQ(columns.size(), 2u) << "a straight segment needs no more than two";
        else
            EXPECT_GT(columns.size(), 4u);
    }

    // An even line width keeps the end on the pixel corner.
    CEnvelope wide(CRect(0, 0, 101, 51), nullptr, -1, nullptr);
    wide.setLineColor(kLine);
    wide.setLineWidth(2);
    wide.setNumStages(2);
    stage(wide, 1, {kEnvelopeRelative, 1, 1}, {kEnvelopeAbsolute, 1, 1});
    EXPECT_EQ(polylineOf(drawn(wide), kLine).back(), CPoint(100, 1));
}

TEST(Envelope, DragsByBehaviourAndModifier)
{
    struct Move
    {
        double dx;
        double dy;
        int32 buttons;
    };
    const struct
    {
        const char* name;
        size_t stage;
        CPoint at; // from the stage's point
        int32 buttons;
        std::vector<Move> moves;
        std::map<long, float> normalized;
        size_t edits; // gestures begun and ended
    } rows[] = {
        {"relative time right", 1, {}, kLButton, {{25, 0, kLButton}}, {{kAttack, 0.75f}, {kAttackLevel, 1}}, 3},
        {"time beyond its end", 1, {}, kLButton, {{400, 0, kLButton}}, {{kAttack, 1}}, 3},
        {"absolute level down", 1, {}, kLButton, {{0, 20, kLButton}}, {{kAttack, 0.5f}, {kAttackLevel, 0.8f}}, 3},
        {"shift is four times finer", 1, {}, kLButton | kShift, {{40, 0, kLButton | kShift}}, {{kAttack, 0.6f}}, 3},
        {"shift pressed mid-drag goes on from there",
         1,
         {},
         kLButton,
         {{20, 0, kLButton}, {60, 0, kLButton | kShift}},
         {{kAttack, 0.85f}},
         3},
        {"alt bends the slope only", 1, {}, kLButton | kAlt, {{-87.75, 30, kLButton | kAlt}},
         {{kAttack, 0.5f}, {kAttackLevel, 1}, {kAttackSlope, -0.25f}}, 3},
        {"slave level edits the stage before", 3, {-25, 0}, kLButton, {{0, -10, kLButton}},
         {{kSustain, 0.6f}, {kDecay, 0.5f}}, 1},
        {"release time", 4, {}, kLButton, {{-30, 0, kLButton}}, {{kRelease, 0.2f}}, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        harness::Log gestures;
        harness::RecordingEditor editor(&gestures);
        harness::RecordingListener listener;
        CFrame frame(CRect(0, 0, 400, 200), nullptr, &editor);
        auto* envelope = new CEnvelope(CRect(20, 30, 371, 131), &listener, -1, nullptr);
        frame.addView(envelope);
        makeADSR(*envelope);
        Handles handles(*envelope);
        drawn(*envelope);
        const CEnvelopeStage& hit = envelope->getStages()[row.stage];
        CPoint where(20 + hit.x + row.at.x, 131 + hit.y + row.at.y);
        EXPECT_EQ(harness::mouseDown(&frame, where, row.buttons), kMouseEventHandled);
        for (const Move& move : row.moves)
        {
            where.offset(move.dx, move.dy);
            harness::mouseMoved(&frame, where, move.buttons);
        }
        harness::mouseUp(&frame, where, row.moves.back().buttons);
        for (const auto& [tag, fraction] : row.normalized)
        {
            const float maximum = envelope->getMaxValue(tag);
            const float minimum = envelope->getMinValue(tag);
            EXPECT_NEAR(envelope->getValue(tag), minimum + fraction * (maximum - minimum), 1e-4) << "tag " << tag;
        }
        EXPECT_EQ(grapheditor_test::linesStarting(gestures, "editor begin").size(), row.edits);
        EXPECT_EQ(grapheditor_test::linesStarting(gestures, "editor end").size(), row.edits);
        EXPECT_FALSE(listener.log.empty());
        EXPECT_EQ(listener.log.back().rfind("end ", 0), 0u) << "the gestures end last";
    }
}

TEST(Envelope, ControlClickSetsTheDefaultsAndStartsNoDrag)
{
    harness::Log gestures;
    harness::RecordingEditor editor(&gestures);
    harness::RecordingListener listener;
    CFrame frame(CRect(0, 0, 400, 200), nullptr, &editor);
    auto* envelope = new CEnvelope(CRect(0, 0, 351, 101), &listener, -1, nullptr);
    frame.addView(envelope);
    makeADSR(*envelope);
    Handles handles(*envelope);
    drawn(*envelope);
    const CPoint where(50, 1);
    EXPECT_EQ(harness::mouseDown(&frame, where, kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    std::erase_if(listener.log, [](const std::string& line) { return line.rfind("modifierClicked", 0) == 0; });
    EXPECT_EQ(listener.log, (harness::Log{"begin 1", "valueChanged 1 12.7", "end 1", "begin 2", "valueChanged 2 0.25",
                                          "end 2", "begin 6", "valueChanged 6 0.5", "end 6"}));
    EXPECT_EQ(gestures, (harness::Log{"editor begin 1", "editor end 1", "editor begin 2", "editor end 2",
                                      "editor begin 6", "editor end 6"}));
    listener.log.clear();
    harness::mouseMoved(&frame, CPoint(90, 1), kLButton);
    EXPECT_TRUE(listener.log.empty()) << "no drag follows";
    EXPECT_FLOAT_EQ(envelope->getValue(kAttack), 12.7f);

    // A plain click reports the unchanged time and level once each, and the slope not at all.
    harness::click(&frame, CPoint(envelope->getStages()[1].x, 101 + envelope->getStages()[1].y));
    EXPECT_EQ(listener.log, (harness::Log{"begin 1", "begin 2", "begin 6", "valueChanged 1 12.7",
                                          "valueChanged 2 0.25", "end 1", "end 2", "end 6"}));
}

TEST(Envelope, HitsPreferHandlesThenLaterStagesAndWidenThinSegments)
{
    CFrame frame(CRect(0, 0, 400, 200), nullptr, nullptr);
    auto* envelope = new CEnvelope(CRect(0, 0, 351, 101), nullptr, -1, nullptr);
    frame.addView(envelope);
    makeADSR(*envelope);
    envelope->calculateStageRects(envelope->getViewSize());
    size_t h = 9, v = 9, s = 9;
    // On stage 1's segment near its end, but inside stage 2's handle.
    CBitmap* handle = new CBitmap(21, 21);
    envelope->setStageHandle(2, handle);
    handle->forget();
    ASSERT_TRUE(envelope->getStageIndicesAtLocation(CPoint(92, 101 - 58), 0, h, v, s));
    EXPECT_EQ(s, 2u);
    // The held sustain (stage 3) is a flat segment, widened to catch 2 pixels off its line;
    // its level is the decay stage's.
    ASSERT_TRUE(envelope->getStageIndicesAtLocation(CPoint(125, 101 - 48), 0, h, v, s));
    EXPECT_EQ(std::tuple(h, v, s), std::tuple(3u, 2u, 3u));
    EXPECT_FALSE(envelope->getStageIndicesAtLocation(CPoint(125, 101 - 47), 0, h, v, s));
    // A box 3 pixels wide takes clicks 2 beyond either side, one 4 wide does not.
    for (auto [width, accepted] : {std::pair{3.0, true}, std::pair{4.0, false}})
    {
        CEnvelope thin(CRect(0, 0, 101, 101), nullptr, -1, nullptr);
        thin.setNumStages(2);
        // 100 units over 100 pixels: the stage is `width` units wide.
        stage(thin, 0, {kEnvelopeAbsolute, 100, 0}, {kEnvelopeAbsolute, 1, 0});
        stage(thin, 1, {kEnvelopeAbsolute, width, 1}, {kEnvelopeAbsolute, 1, 1});
        thin.calculateStageRects(thin.getViewSize());
        ASSERT_NEAR(thin.getStages()[1].x - thin.getStages()[1].previousX, width, 1e-3);
        EXPECT_EQ(thin.getStageIndicesAtLocation(CPoint(width + 2, 50), 0, h, v, s), accepted) << width;
        EXPECT_EQ(thin.getStageIndicesAtLocation(CPoint(-2, 50), 0, h, v, s), accepted) << width;
    }
    // Fewer than two stages: nothing is hit and every click is done at once.
    CEnvelope single(CRect(0, 0, 101, 101), nullptr, -1, nullptr);
    single.setNumStages(1);
    CPoint where(0, 100);
    EXPECT_EQ(single.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
}

TEST(Envelope, DegenerateEnvelopesDrawAndClickPromptly)
{
    using Setup = std::function<void(CEnvelope&)>;
    const std::pair<const char*, Setup> cases[] = {
        {"no stages", [](CEnvelope& e) { e.setNumStages(0); }},
        {"one stage", [](CEnvelope& e) { e.setNumStages(1); }},
        {"all stages at zero",
         [](CEnvelope& e)
         {
             e.setNumStages(5);
             for (size_t i = 0; i < 5; ++i)
                 e.setStageTag(i, kEnvelopeHorizontal, long(i + 1));
         }},
        {"a stage of zero width",
         [](CEnvelope& e)
         {
             makeADSR(e);
             e.setValue(kDecay, 0);
             e.setStageValue(2, kEnvelopeSlope, 1);
         }},
        {"steep slopes on tiny stages",
         [](CEnvelope& e)
         {
             makeADSR(e);
             e.setValue(kAttack, 0.001f);
             e.setStageValue(1, kEnvelopeSlope, -1);
             e.setStageValue(4, kEnvelopeSlope, 1);
         }},
        {"a range of no width",
         [](CEnvelope& e)
         {
             makeADSR(e);
             e.setMaxValue(kAttack, 0);
             e.setValue(kAttack, 5);
         }},
        {"a view of no size", [](CEnvelope& e) { makeADSR(e), e.setViewSize(CRect(10, 10, 10, 10)); }},
    };
    for (const auto& [name, setup] : cases)
    {
        finishesWithin(
            std::chrono::seconds(5),
            [&]
            {
                harness::RecordingListener listener;
                CFrame frame(CRect(0, 0, 400, 200), nullptr, nullptr);
                auto* envelope = new CEnvelope(CRect(10, 10, 361, 111), &listener, -1, nullptr);
                frame.addView(envelope);
                setup(*envelope);
                Handles handles(*envelope);
                drawn(*envelope);
                for (const CEnvelopeStage& s : envelope->getStages())
                    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << name;
                harness::drag(&frame, CPoint(11, 110), CPoint(200, 20));
                harness::drag(&frame, CPoint(11, 110), CPoint(200, 20), kLButton | kAlt);
                drawn(*envelope);
            },
            name);
    }
}

TEST(Envelope, FillRampAndSettingsCarryOver)
{
    CEnvelope envelope(CRect(0, 0, 20, 10), nullptr, -1, nullptr);
    envelope.setBrightFillColor(CColor{200, 100, 0, 255});
    envelope.setDarkFillColor(CColor{0, 0, 100, 255});
    drawn(envelope);
    CBitmap* fill = envelope.getOnBackground();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->getPixel(5, 0), (CColor{200, 100, 0, 255}));
    EXPECT_EQ(fill->getPixel(5, 5), (CColor{100, 50, 50, 255}));
    envelope.setDarkFillColor(CColor{0, 0, 0, 255});
    EXPECT_EQ(envelope.getOnBackground(), nullptr) << "made again with the new colour";
    EXPECT_TRUE(envelope.isEnvDirty());

    makeADSR(envelope);
    CBitmap* handle = new CBitmap(5, 5);
    envelope.setStageHandle(1, handle);
    const int32 references = handle->getNbReference();
    auto* copy = static_cast<CEnvelope*>(envelope.newCopy());
    EXPECT_EQ(handle->getNbReference(), references + 1);
    EXPECT_EQ(copy->getStages().size(), 5u);
    EXPECT_FLOAT_EQ(copy->getValue(kAttack), 63.5f);
    std::vector<long> tags;
    copy->getAllTags(tags);
    EXPECT_EQ(tags, (std::vector<long>{kAttack, kAttackLevel, kAttackSlope, kDecay, kSustain, kRelease}));
    EXPECT_TRUE(copy->isTypeOf("CEnvelope") && copy->isTypeOf("CMultiControl"));
    copy->forget();
    EXPECT_EQ(handle->getNbReference(), references);
    handle->forget();
}

TEST(Envelope, ARelativeLimitStageDragsWithinItsBounds)
{
    harness::RecordingListener listener;
    CFrame frame(CRect(0, 0, 200, 200), nullptr, nullptr);
    auto* envelope = new CEnvelope(CRect(0, 0, 101, 101), &listener, -1, nullptr);
    frame.addView(envelope);
    envelope->setNumStages(3);
    stage(*envelope, 0, {kEnvelopeAbsolute, 0, 0}, {kEnvelopeAbsolute, 0, 0});
    stage(*envelope, 1, {kEnvelopeRelative, 1, 0.8f, kAttack}, {kEnvelopeAbsolute, 1, 0.6f});
    stage(*envelope, 2, {kEnvelopeRelativeLimit, 1, 0.5f, kDecay}, {kEnvelopeAbsolute, 1, 0.2f});
    Handles handles(*envelope);
    drawn(*envelope);
    // 0.8 + 0.5 is held at the end of its bounds.
    ASSERT_EQ(pointsOf(*envelope)[2], CPoint(100, -20));
    harness::drag(&frame, CPoint(100, 81), CPoint(80, 81));
    EXPECT_NEAR(envelope->getValue(kDecay), 0.3f, 1e-5);
    drawn(*envelope);
    EXPECT_EQ(pointsOf(*envelope)[2], CPoint(100, -20)) << "still beyond the bounds";
    harness::drag(&frame, CPoint(100, 81), CPoint(70, 81));
    EXPECT_NEAR(envelope->getValue(kDecay), 0.0f, 1e-5);
    drawn(*envelope);
    EXPECT_EQ(pointsOf(*envelope)[2], CPoint(80, -20)) << "back after the stage before";
}
