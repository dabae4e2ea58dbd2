/*
 * Translates between a menu position and the value of the entry at that position. addIndex fills
 * the list, and addAllEntries then turns its names into menu items, so it has to run after the
 * list is filled.
 */
#include "cindexedmenu.h"

#include <cmath>

using namespace VSTGUI;

void CIndexedMenu::addAllEntries()
{
    for (const CIndexedMenuEntry& entry : entries)
    {
        const std::string name = entry.name.substr(0, 255);
        if (name.empty())
            continue;
        if (name == "----")
            addEntry(new CMenuItem("-", CMenuItem::kSeparator));
        else
            addEntry(name.c_str());
    }
}

void CIndexedMenu::addIndex(long index, float entryValue, const std::string& name)
{
    if (index < 0)
    {
        entries.emplace_back(entryValue, name);
        return;
    }
    // Checked before the resize, so a huge index cannot grow the list.
    if (index >= kMaxEntries)
        return;
    if (size_t(index) >= entries.size())
        entries.resize(size_t(index) + 1);
    entries[size_t(index)] = CIndexedMenuEntry(entryValue, name);
}

float CIndexedMenu::getValueForIndex(long index) const
{
    return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].value : 0.f;
}

std::string CIndexedMenu::getNameForIndex(long index) const
{
    return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].name : std::string();
}

// With entries 5, 1, 3, wanting 3 selects position 2; wanting 2 finds no match and selects
// position 0, as 5 is the first above it.
void CIndexedMenu::setIndexedValue(float wanted)
{
    // The entry carrying the value wherever it stands, as the order is the layout's own;
    // else the first that lies above it.
    for (const bool exact : {true, false})
        for (size_t i = 0; i < entries.size(); ++i)
            if (exact ? entries[i].value == wanted : entries[i].value >= wanted)
            {
                setValue(float(i));
                return;
            }
}

float CIndexedMenu::getIndexedValue() const
{
    const float position = getValue();
    // Half a step of tolerance on both sides: three entries accept positions up to just below 2.5.
    // NaN has no usable rounding and gives 0.
    if (!std::isfinite(position) || position < -0.5f || position >= float(entries.size()) - 0.5f)
        return 0;
    return getValueForIndex(std::lround(position));
}
