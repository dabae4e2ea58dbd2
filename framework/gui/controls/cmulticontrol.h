#pragma once

#include "ccontrol.h"
#include "parametertype.h"

#include <cstdint>
#include <vector>

// One tag of a control that edits several parameters; the value is a fraction of the range.
struct CMultiControlParameter
{
    int64_t tag = kParameterInvalidIndex;
    float value = 0;
    float startValue = 0;
    float minimum = 0;
    float maximum = 1;
};

// One edited quantity of a control that keeps its tags in directions (an envelope stage's
// axis, a step's value, position or length): its parameter's tag, range and default, and its
// value as a fraction of the range.
class CMultiControlDirection
{
public:
    virtual ~CMultiControlDirection() = default;

    bool editable = true;
    int64_t tag = -1;
    float defaultValue = 0;
    float minValue = 0;
    float maxValue = 1;
    float value = 0;

    // A direction answers for a parameter only with a tag the editor can look up.
    bool isBound() const { return tag >= 0 && tag != kParameterInvalidIndex; }
    float realValue() const { return minValue + (maxValue - minValue) * value; }
    // No range has no position in it: the bottom.
    float normalize(float real) const
    {
        const float range = maxValue - minValue;
        return range != 0 ? (real - minValue) / range : 0.f;
    }
};

// The base of the controls that edit more than one parameter. While it is edited it reports
// its current tag, which a subclass sets before each gesture; the editor exchanges values with
// it per tag.
class CMultiControl : public VSTGUI::CControl
{
public:
    CMultiControl(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
                  VSTGUI::CBitmap* background);
    ~CMultiControl() override;

    virtual bool hasTag(long tag) const;
    // Appends every tag in use, in list order.
    virtual void getAllTags(std::vector<long>& tags) const;
    virtual bool isTagDiscrete(long tag) const;
    virtual void setValue(long tag, float value);
    virtual float getValue(long tag) const;
    using CControl::getDefaultValue;
    using CControl::setDefaultValue;
    // Set in every direction bound to the tag; read from the first. Nothing (0) without one.
    virtual void setDefaultValue(long tag, float value);
    virtual float getDefaultValue(long tag) const;
    virtual void setMinValue(long tag, float value);
    virtual float getMinValue(long tag) const;
    virtual void setMaxValue(long tag, float value);
    virtual float getMaxValue(long tag) const;

    // The current tag's value.
    void setValue(float value) override;
    float getValue() const override { return multiValue; }
    int32_t getTag() const override { return VSTGUI::int32(currentTag); }
    long getCurrentTag() const { return long(currentTag); }
    void draw(VSTGUI::CDrawContext*) override {}

    CLASS_METHODS_NOCOPY(CMultiControl, CControl)
    VSTGUI::CBaseObject* newCopy() const override = 0;

protected:
    // The directions of a subclass that keeps its tags in them, by position; null past the
    // last. None here.
    virtual const CMultiControlDirection* getDirection(size_t index) const;
    // The first direction bound to the tag, in order; null for none or an unbound tag.
    const CMultiControlDirection* findDirection(long tag) const;
    CMultiControlDirection* findDirection(long tag);
    // Every direction bound to the tag, in order.
    template <class Apply> void forEachDirection(long tag, Apply apply)
    {
        for (size_t i = 0; const CMultiControlDirection* d = getDirection(i); ++i)
            if (d->isBound() && d->tag == tag)
                apply(const_cast<CMultiControlDirection&>(*d));
    }

    std::vector<CMultiControlParameter> parameters;
    int64_t currentTag;
    float multiValue = 0;
};
