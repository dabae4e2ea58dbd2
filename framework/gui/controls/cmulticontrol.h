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
    std::vector<CMultiControlParameter> parameters;
    int64_t currentTag;
    float multiValue = 0;
};
