#pragma once

#include "cmulticontrol.h"

#include <cstdint>
#include <vector>

namespace VSTGUI
{
class CBitmap;
class CDrawContext;
class COffscreenContext;
} // namespace VSTGUI

// The axis of a stage a direction moves it along.
enum EnvelopeDirection : int32_t
{
    kEnvelopeHorizontal = 0,
    kEnvelopeVertical = 1,
    kEnvelopeSlope = 2,
    kEnvelopeDirections = 3,
};

// How a direction places its stage point: after the stage before it (relative), from the start
// of the envelope (absolute), tied to the stage before it (slave), or relative but kept within
// the direction's bounds (relative-limit).
enum EnvelopeDirectionBehaviour : int32_t
{
    kEnvelopeRelative = 0,
    kEnvelopeAbsolute = 1,
    kEnvelopeSlave = 2,
    kEnvelopeRelativeLimit = 3,
};

// The layout's keyword for a behaviour; anything unknown reads as relative.
EnvelopeDirectionBehaviour envelopeBehaviourFromText(const char* text);

// One axis of a stage. Offset and bounds are envelope units; value is the normalized position
// (the slope holds a curvature from -1 to 1).
class CEnvelopeDirection : public CMultiControlDirection
{
public:
    EnvelopeDirectionBehaviour behaviour = kEnvelopeRelative;
    bool showGuide = false;
    double offset = 0;
    double bounds = 0;
};

// One point of the envelope with the segment that leads to it. Points are pixels from the
// drawing rectangle's left and bottom edges, y negative upwards.
class CEnvelopeStage
{
public:
    CEnvelopeStage();
    CEnvelopeStage(const CEnvelopeStage& other);
    CEnvelopeStage& operator=(const CEnvelopeStage& other);
    virtual ~CEnvelopeStage();

    // Holds a reference of its own.
    void setHandle(VSTGUI::CBitmap* bitmap);
    VSTGUI::CBitmap* getHandle() const { return handle; }

    CEnvelopeDirection directions[kEnvelopeDirections];
    double previousX = 0;
    double previousY = 0;
    double x = 0;
    double y = 0;
    // Style bits Left, Right, Top and Bottom stretch the hit box to the view's edges.
    int64_t extend = 0;
    float curveMultiplier = 1;
    float curveAddend = 0;

private:
    VSTGUI::CBitmap* handle = nullptr;
};

// The envelope editor: a polyline of straight and exponential segments over a gradient fill,
// whose stage points drag the time, level and curvature parameters behind them.
class CEnvelope : public CMultiControl
{
public:
    // Beyond this many stages a layout asks for more than any envelope has.
    static constexpr size_t kMaxStages = 256;

    CEnvelope(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
              VSTGUI::CBitmap* background);
    CEnvelope(const CEnvelope& other);
    ~CEnvelope() override;

    virtual void setOnBackground(VSTGUI::CBitmap* bitmap);
    virtual void setNumStages(size_t count);
    // Grows the stages to hold `stage`; false when it lies beyond any envelope.
    virtual bool checkNumStages(size_t stage);
    virtual void setLineColor(const VSTGUI::CColor& colour) { lineColour = colour; }
    virtual void setLineWidth(double width) { lineWidth = width; }
    virtual void setGuideColor(const VSTGUI::CColor& colour) { guideColour = colour; }
    virtual void setGuideWidth(double width) { guideWidth = width; }
    virtual void setBrightFillColor(const VSTGUI::CColor& colour);
    virtual void setDarkFillColor(const VSTGUI::CColor& colour);
    virtual void setInset(const VSTGUI::CPoint& point) { inset = point; }
    virtual void setStageHandle(size_t stage, VSTGUI::CBitmap* bitmap);
    virtual void setStageExtend(size_t stage, int64_t bits);
    virtual void setStageBehaviour(size_t stage, int32_t direction, EnvelopeDirectionBehaviour behaviour);
    virtual void setStageEditable(size_t stage, int32_t direction, bool editable);
    virtual void setStageShowGuide(size_t stage, int32_t direction, bool show);
    virtual void setStageOffset(size_t stage, int32_t direction, double offset);
    virtual void setStageBounds(size_t stage, int32_t direction, double bounds);
    virtual void setStageTag(size_t stage, int32_t direction, int64_t tag);
    virtual void setStageDefaultValue(size_t stage, int32_t direction, float value);
    virtual void setStageValue(size_t stage, int32_t direction, float value);
    virtual void setEnvDirty(bool dirty);
    // The stages whose horizontal, vertical and slope directions a click at `where` (the
    // view's coordinates) edits; false on no stage.
    virtual bool getStageIndicesAtLocation(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                           size_t& horizontal, size_t& vertical, size_t& slope);
    virtual void createOnBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);
    virtual void calculateEnvelopeBounds();
    virtual void calculateStageRects(const VSTGUI::CRect& rect);
    virtual void drawEnvelopeLines(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);
    virtual void drawEnvelopeGuides(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);
    virtual void drawEnvelopeHandles(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);
    virtual void drawEnvelope(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);
    virtual void checkOffscreen();

    bool hasTag(long tag) const override;
    void getAllTags(std::vector<long>& tags) const override;
    using CMultiControl::getValue;
    using CMultiControl::setValue;
    void setValue(long tag, float value) override;
    float getValue(long tag) const override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;

    // What tests and the layout look at.
    const std::vector<CEnvelopeStage>& getStages() const { return stages; }
    bool isEnvDirty() const { return envDirty; }
    VSTGUI::CBitmap* getOnBackground() const { return onBackground; }
    double getMinX() const { return minX; }
    double getMaxX() const { return maxX; }
    double getMinY() const { return minY; }
    double getMaxY() const { return maxY; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }

    CLASS_METHODS_NOCOPY(CEnvelope, CMultiControl)
    VSTGUI::CBaseObject* newCopy() const override { return new CEnvelope(*this); }

private:
    CEnvelopeDirection* direction(size_t stage, int32_t axis);
    // Stage after stage, horizontal, vertical, slope.
    const CMultiControlDirection* getDirection(size_t index) const override;
    void dropFillImage();
    // Reports a direction's value as the current tag's.
    void report(CEnvelopeDirection* dragged);

    VSTGUI::COffscreenContext* offscreen = nullptr;
    std::vector<CEnvelopeStage> stages;
    CEnvelopeDirection* dragged[kEnvelopeDirections] = {nullptr, nullptr, nullptr};
    float startValues[kEnvelopeDirections] = {0, 0, 0};
    VSTGUI::CPoint lastPoint;
    VSTGUI::CPoint anchor;
    int32_t anchorButtons = 0;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    VSTGUI::CPoint inset;
    float scaleX = 0;
    float scaleY = 0;
    VSTGUI::CBitmap* onBackground = nullptr;
    bool onBackgroundGiven = false;
    VSTGUI::CColor brightFillColour = VSTGUI::kWhiteCColor;
    VSTGUI::CColor darkFillColour = VSTGUI::kBlackCColor;
    VSTGUI::CColor lineColour = VSTGUI::kWhiteCColor;
    double lineWidth = 1;
    VSTGUI::CColor guideColour = VSTGUI::kRedCColor;
    double guideWidth = 1;
    bool offscreenDrawing = false;
    bool envDirty = true;
};
