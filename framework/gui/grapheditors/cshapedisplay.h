#pragma once

#include "cmulticontrol.h"

#include <cstdint>

namespace VSTGUI
{
class CDrawContext;
}

// A curve the plug-in draws from the current sound (a wave, a filter response), filled between
// the curve and its zero line, and a handle on two parameters: dragging up moves the Y
// parameter, dragging right the X parameter. Further "dirty" parameters only redraw it.
class CShapeDisplay : public CMultiControl
{
public:
    using CColor = VSTGUI::CColor;
    using CRect = VSTGUI::CRect;
    using CPoint = VSTGUI::CPoint;

    CShapeDisplay(const CRect& size, VSTGUI::CControlListener* listener, long tag, VSTGUI::CBitmap* background);
    CShapeDisplay(const CShapeDisplay& other);
    ~CShapeDisplay() override;

    virtual void setXTag(long tag);
    virtual void setYTag(long tag);
    virtual void addDirtyTag(long tag);
    using CControl::setMax;
    using CControl::setMin;
    // The range of every entry with the tag; the editor's own range setters leave it alone.
    virtual void setMin(long tag, float value);
    virtual void setMax(long tag, float value);
    // The values of the curve's buffer at the top and the bottom of the view.
    virtual void setDisplayMin(float value) { displayMin = value; }
    virtual void setDisplayMax(float value) { displayMax = value; }
    virtual void setLineColor(CColor colour) { lineColour = colour; }
    virtual void setLineWidth(double width) { lineWidth = width; }
    virtual void setGuideColor(CColor colour) { guideColour = colour; }
    virtual void setGuideWidth(double width) { guideWidth = width; }
    virtual void setBrightFillColor(CColor colour);
    virtual void setDarkFillColor(CColor colour);
    virtual void createOnBackground(VSTGUI::CDrawContext* context, CRect rect);
    virtual void drawAll(VSTGUI::CDrawContext* context, CRect rect);
    virtual void drawShape(VSTGUI::CDrawContext* context, CRect rect);
    virtual void setOffscreenDirty(bool dirty);

    bool isTagDiscrete(long tag) const override;
    void setValue(long tag, float value) override;
    float getValue(long tag) const override;
    void setDefaultValue(long tag, float value) override;
    float getDefaultValue(long tag) const override;
    using CMultiControl::getValue;
    using CMultiControl::setValue;
    using CMultiControl::getDefaultValue;
    using CMultiControl::setDefaultValue;

    void draw(VSTGUI::CDrawContext* context) override;
    void drawRect(VSTGUI::CDrawContext* context, const CRect& update) override;
    void invalid() override;
    VSTGUI::CMouseEventResult onMouseDown(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // What tests look at.
    long getXTag() const { return long(parameters[kX].tag); }
    long getYTag() const { return long(parameters[kY].tag); }
    float getDisplayMin() const { return displayMin; }
    float getDisplayMax() const { return displayMax; }
    CColor getLineColor() const { return lineColour; }
    double getLineWidth() const { return lineWidth; }
    CColor getGuideColor() const { return guideColour; }
    double getGuideWidth() const { return guideWidth; }
    CColor getBrightFillColor() const { return brightFill; }
    CColor getDarkFillColor() const { return darkFill; }
    VSTGUI::CBitmap* getOnBackground() const { return onBackground; }
    // Whether a tag stands for a parameter: -1 and the unbound index do not.
    static bool isBound(int64_t tag);

    CLASS_METHODS(CShapeDisplay, CMultiControl)

protected:
    static constexpr size_t kX = 0;
    static constexpr size_t kY = 1;

    void releaseOnBackground();
    void edit(size_t entry, float value);

    VSTGUI::CBitmap* onBackground = nullptr;
    bool onBackgroundGiven = false;
    CColor brightFill = VSTGUI::kWhiteCColor;
    CColor darkFill = VSTGUI::kBlackCColor;
    CColor lineColour = VSTGUI::kWhiteCColor;
    double lineWidth = 1;
    CColor guideColour = VSTGUI::kRedCColor;
    double guideWidth = 1;
    float coarseResolution = 1.0f / 128.0f;
    float fineResolution = 1.0f / 512.0f;
    CPoint startPoint;
    CPoint lastPoint{-1, -1};
    int32_t startButtons = 0;
    float displayMin = -1;
    float displayMax = 1;
    CRect lastUpdate;
    bool partialUpdate = false;
    std::vector<float> defaults;
};
