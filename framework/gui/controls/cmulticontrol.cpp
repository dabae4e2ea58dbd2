/*
 * Answers questions about several parameters by tag, from two separate stores. The tag list comes
 * from `parameters`, while defaults and ranges live in the directions a subclass hands out through
 * getDirection. With no directions, the range setters do nothing and the getters give 0.
 */
#include "cmulticontrol.h"

#include <utility>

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
    // Appends without clearing `tags`, so a caller can collect from several controls. Entries
    // without a tag are skipped, but a tag listed twice is appended twice.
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

void CMultiControl::setDefaultValue(long tag, float value)
{
    forEachDirection(tag, [value](CMultiControlDirection& d) { d.defaultValue = value; });
}

float CMultiControl::getDefaultValue(long tag) const
{
    const CMultiControlDirection* d = findDirection(tag);
    return d ? d->defaultValue : 0.f;
}

void CMultiControl::setMinValue(long tag, float value)
{
    forEachDirection(tag, [value](CMultiControlDirection& d) { d.minValue = value; });
}

float CMultiControl::getMinValue(long tag) const
{
    const CMultiControlDirection* d = findDirection(tag);
    return d ? d->minValue : 0.f;
}

void CMultiControl::setMaxValue(long tag, float value)
{
    // Only the range changes; the stored fraction stays. A direction at 0.5 in 0..1 stands for
    // 0.5, and for 2 once the maximum is 4.
    forEachDirection(tag, [value](CMultiControlDirection& d) { d.maxValue = value; });
}

float CMultiControl::getMaxValue(long tag) const
{
    const CMultiControlDirection* d = findDirection(tag);
    return d ? d->maxValue : 0.f;
}

const CMultiControlDirection* CMultiControl::getDirection(size_t) const
{
    return nullptr;
}

const CMultiControlDirection* CMultiControl::findDirection(long tag) const
{
    // The first null ends the search, so a subclass must number its directions without gaps: a
    // null at 2 would hide 3.
    for (size_t i = 0; const CMultiControlDirection* d = getDirection(i); ++i)
        if (d->isBound() && d->tag == tag)
            return d;
    return nullptr;
}

CMultiControlDirection* CMultiControl::findDirection(long tag)
{
    // as_const picks the const overload; without it this method would call itself forever.
    return const_cast<CMultiControlDirection*>(std::as_const(*this).findDirection(tag));
}

void CMultiControl::setValue(float value)
{
    setValue(long(currentTag), value);
}
