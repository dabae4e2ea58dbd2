#include "cmulticontrol.h"

CMultiControl::CMultiControl(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag,
                             VSTGUI::CBitmap* background)
    : CControl(size, listener, VSTGUI::int32(tag), background), currentTag(tag)
{
}

CMultiControl::~CMultiControl() = default;

bool CMultiControl::hasTag(long tag) const
{
    for (const CMultiControlParameter& parameter : parameters)
        if (parameter.tag == tag)
            return true;
    return false;
}

void CMultiControl::getAllTags(std::vector<long>& tags) const
{
    for (const CMultiControlParameter& parameter : parameters)
        if (parameter.tag != kParameterInvalidIndex)
            tags.push_back(long(parameter.tag));
}

bool CMultiControl::isTagDiscrete(long) const
{
    return false;
}

void CMultiControl::setValue(long, float) {}

float CMultiControl::getValue(long) const
{
    return 0;
}

void CMultiControl::setDefaultValue(long, float) {}

float CMultiControl::getDefaultValue(long) const
{
    return 0;
}

void CMultiControl::setMinValue(long, float) {}

float CMultiControl::getMinValue(long) const
{
    return 0;
}

void CMultiControl::setMaxValue(long, float) {}

float CMultiControl::getMaxValue(long) const
{
    return 0;
}

void CMultiControl::setValue(float value)
{
    setValue(long(currentTag), value);
}
