#pragma once

#include "cview.h"

namespace VSTGUI
{
class CBitmap;
class CControl;

// Style bits shared by the controls.
enum CControlStyle : int32
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kShadowText = 1 << 2,
    kLeft = 1 << 3,
    kRight = 1 << 4,
    kTop = 1 << 5,
    kBottom = 1 << 6,
    k3DIn = 1 << 7,
    k3DOut = 1 << 8,
    kPopupStyle = 1 << 9,
    kCheckStyle = 1 << 10,
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
    kDoubleClickStyle = 1 << 13,
    kNoFrame = 1 << 14,
    kMultipleCheckStyle = 1 << 15,
};

// The modifier keys of a key event as button-state bits.
CButtonState mapVstKeyModifier(int32 vstModifier);

// A control drawn from a film strip of equal frames stacked vertically.
class IMultiBitmapControl
{
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage = height; }
    virtual CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    virtual void setNumSubPixmaps(int32 count) { subPixmaps = count; }
    virtual int32 getNumSubPixmaps() const { return subPixmaps; }
    // Frames = picture height / frame height, at least one.
    void autoComputeHeightOfOneImage(CBitmap* bitmap, CCoord viewHeight);

protected:
    CCoord heightOfOneImage = 0;
    int32 subPixmaps = 1;
};

class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    // Non-zero when the click was taken; the control then never sees it.
    virtual int32 controlModifierClicked(CControl* control, CButtonState buttons)
    {
        (void)control;
        (void)buttons;
        return 0;
    }
    virtual void controlBeginEdit(CControl* control) { (void)control; }
    virtual void controlEndEdit(CControl* control) { (void)control; }
    virtual void controlTagWillChange(CControl* control) { (void)control; }
    virtual void controlTagDidChange(CControl* control) { (void)control; }
};

// A view with a value, a range and a tag, reporting to a listener. setValue stores what it is
// given, even outside the range: display-only controls and range-less parameters rely on it;
// bounceValue is the one place that clamps.
class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32 tag = 0,
             CBitmap* background = nullptr);
    CControl(const CControl& other) = default;

    virtual void setValue(float newValue) { value = newValue; }
    virtual float getValue() const { return value; }
    // Normalized input is clamped to 0..1; an empty range answers 0.
    virtual void setValueNormalized(float normalized);
    float getValueNormalized() const;
    virtual void bounceValue();

    void setMin(float newMin) { vmin = newMin; }
    float getMin() const { return vmin; }
    void setMax(float newMax) { vmax = newMax; }
    float getMax() const { return vmax; }
    float getRange() const { return vmax - vmin; }
    void setDefaultValue(float newDefault) { defaultValue = newDefault; }
    float getDefaultValue() const { return defaultValue; }
    void setWheelInc(float increment) { wheelInc = increment; }
    float getWheelInc() const { return wheelInc; }
    // The smallest change the bound value keeps, in the wheel increment's units (finer ones
    // are snapped back); 0 when it keeps any.
    void setValueStep(float step) { valueStep = step; }
    float getValueStep() const { return valueStep; }
    void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    virtual void setTag(int32 newTag);
    virtual int32 getTag() const { return tag; }
    void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }

    virtual void valueChanged();
    // The listener hears of a gesture first and of its end last, with the frame in between.
    virtual void beginEdit();
    virtual void endEdit();
    // A left click with exactly the control modifier sets the default value as one gesture.
    virtual bool checkDefaultValue(CButtonState buttons);

    // Dirty while the value differs from the one last drawn.
    bool isDirty() const override;
    void setDirty(bool state = true) override;

    CLASS_METHODS(CControl, CView)

protected:
    // A wheel turn of `distance` notches, or an arrow key's one: the wheel increment a notch, a
    // tenth of it with the zoom modifier, but never less than the value step. The value is
    // clamped and a change reported as one gesture. `normalized`: the increment is a fraction
    // of the range. Answers whether the value changed.
    bool stepValue(float distance, const CButtonState& buttons, bool normalized);
    // +1 for the up and right arrow keys, -1 for down and left, 0 for any other key.
    static float arrowKeyDistance(const VstKeyCode& key);

    CControlListener* listener;
    int32 tag;
    float value = 0;
    float oldValue = 1;
    float vmin = 0;
    float vmax = 1;
    float defaultValue = 0.5f;
    float wheelInc = 0.1f;
    float valueStep = 0;
    CPoint backOffset;
};
} // namespace VSTGUI
