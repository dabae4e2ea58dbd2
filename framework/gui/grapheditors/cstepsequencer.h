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

// One editable quantity of a step; value is a fraction of the parameter's range.
class CStepDirection : public CMultiControlDirection
{
public:
    CStepDirection() { defaultValue = 1; }

    bool active = true;
    float startValue = 0;
    // View-local: where a click grabs this direction.
    VSTGUI::CRect handle;

    bool isHit() const { return editable && active; }
};

// The directions of a step, in the order of their mask bits.
enum StepDirection : int32_t
{
    kStepItself = 0,
    kStepPosition = 1,
    kStepValue = 2,
    kStepLength = 3,
    kStepDirections = 4,
};

class CStep
{
public:
    virtual ~CStep() = default;

    CStepDirection directions[kStepDirections];
    // View-local: the step's column over the full height, and its bar.
    VSTGUI::CRect cell;
    VSTGUI::CRect bar;
};

// The step editor: a row of bars rising or falling from a zero line, each with its value and,
// where the layout gives them, a position within its cell and a length; one further parameter
// says how many steps are in use.
class CStepSequencer : public CMultiControl
{
public:
    // Beyond this many steps a layout asks for more than any sequence has.
    static constexpr size_t kMaxSteps = 256;

    CStepSequencer(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
                   VSTGUI::CBitmap* background);
    CStepSequencer(const CStepSequencer& other);
    ~CStepSequencer() override;

    virtual void setLengthTag(int64_t tag) { lengthTag = tag; }
    using CMultiControl::setTag;
    virtual void setTag(size_t step, int32_t direction, int64_t tag);
    virtual void addDirtyTag(int64_t tag);
    virtual void setEditable(size_t step, int32_t direction, bool editable);
    virtual void setResolution(float steps) { resolution = steps; }
    virtual void setSilenceMin(float fraction) { silenceMin = fraction; }
    virtual void setSilenceMax(float fraction) { silenceMax = fraction; }
    virtual void setNumSteps(size_t count);
    // Grows the steps to hold `step`; false when it lies beyond any sequence.
    virtual bool checkNumSteps(size_t step);
    virtual void setAutoScale(bool state) { autoScale = state; }
    virtual void setDisplayMin(float value) { displayMin = value; }
    virtual void setDisplayMax(float value) { displayMax = value; }
    virtual void setOnBackground(VSTGUI::CBitmap* bitmap);
    virtual void setLineColor(const VSTGUI::CColor& colour) { lineColour = colour; }
    virtual void setLineWidth(double width) { lineWidth = width; }
    virtual void setGuideColor(const VSTGUI::CColor& colour) { guideColour = colour; }
    virtual void setGuideWidth(double width) { guideWidth = width; }
    virtual void setBrightFillColor(const VSTGUI::CColor& colour) { brightFillColour = colour; }
    virtual void setDarkFillColor(const VSTGUI::CColor& colour) { darkFillColour = colour; }
    virtual void setHighlightColor(const VSTGUI::CColor& colour) { highlightColour = colour; }
    // The step under a view-local point and the bits of the directions grabbed there; -1 on none.
    virtual int64_t getStepAtLocation(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                      int32_t& mask);
    virtual void checkOffscreen();
    virtual void createOnBackground(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);
    virtual void calcStepRects(VSTGUI::CRect rect);
    virtual void drawAll(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect);
    virtual void setOffscreenDirty(bool dirty);

    bool hasTag(long tag) const override;
    void getAllTags(std::vector<long>& tags) const override;
    bool isTagDiscrete(long tag) const override;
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
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where,
                                            const VSTGUI::CButtonState& buttons) override;

    // What tests and the layout look at.
    const std::vector<CStep>& getSteps() const { return steps; }
    int64_t getLastStep() const { return lastStep; }
    int64_t getHoveredStep() const { return hovered; }
    int32_t getHoveredMask() const { return hoveredMask; }
    float getStepWidth() const { return stepWidth; }
    // The steps drawn: the first ones up to the last step in use.
    size_t getStepsInUse() const;

    CLASS_METHODS_NOCOPY(CStepSequencer, CMultiControl)
    VSTGUI::CBaseObject* newCopy() const override { return new CStepSequencer(*this); }

private:
    // Step after step, in the order of the mask bits.
    const CMultiControlDirection* getDirection(size_t index) const override;
    bool directMode(const CStep& step, const VSTGUI::CButtonState& buttons) const;
    void startDirect(int64_t step, const VSTGUI::CPoint& where);
    void endEdits();
    void report(CStepDirection& direction);

    std::vector<CStep> steps;
    VSTGUI::COffscreenContext* offscreen = nullptr;
    bool offscreenDirty = false;
    bool offscreenDrawing = true;
    VSTGUI::CBitmap* onBackground = nullptr;
    bool onBackgroundGiven = false;
    VSTGUI::CColor brightFillColour = VSTGUI::kWhiteCColor;
    VSTGUI::CColor darkFillColour = VSTGUI::kBlackCColor;
    VSTGUI::CColor lineColour = VSTGUI::kWhiteCColor;
    double lineWidth = 1;
    VSTGUI::CColor guideColour = VSTGUI::kRedCColor;
    double guideWidth = 1;
    VSTGUI::CColor highlightColour = VSTGUI::kWhiteCColor;
    VSTGUI::CPoint dragStart;
    VSTGUI::CPoint lastPoint;
    int64_t hovered = -1;
    int32_t hoveredMask = 0;
    bool dragging = false;
    bool direct = false;
    float displayMin = -1;
    float displayMax = 1;
    float stepWidth = 0;
    int64_t lengthTag = -1;
    int64_t lastStep = 15;
    bool autoScale = false;
    float resolution = 0;
    float silenceMin = 0;
    float silenceMax = 0;
};
