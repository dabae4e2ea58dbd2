#pragma once

#include "cmenu.h"

#include <string>
#include <vector>

// One entry of an indexed menu: the parameter value it stands for, and its own name (empty:
// the parameter's text for the value).
struct CIndexedMenuEntry
{
    CIndexedMenuEntry() = default;
    CIndexedMenuEntry(float value, std::string name) : name(std::move(name)), value(value) {}

    std::string name;
    float value = 0;
};

// A menu offering a chosen subset of a parameter's values in a chosen order: its position
// picks an entry, and the entry carries the value the parameter gets.
class CIndexedMenu : public CMenu
{
public:
    // Entry positions come from layouts and callers; beyond this a list would only waste memory.
    static constexpr long kMaxEntries = 65536;

    using CMenu::CMenu;

    // The entries' names as the menu's items; "----" is a separator and an empty name adds nothing.
    virtual void addAllEntries();
    // A negative index appends; otherwise the list grows to index + 1 with empty entries of
    // value 0 and entry index is replaced. An index from kMaxEntries on is ignored.
    virtual void addIndex(long index, float value, const std::string& name);
    // 0 out of range.
    virtual float getValueForIndex(long index) const;
    // Empty out of range.
    virtual std::string getNameForIndex(long index) const;
    virtual long getValueCount() const { return long(entries.size()); }
    // Selects the entry carrying `value`, else the first whose value is more; with none,
    // nothing changes.
    virtual void setIndexedValue(float value);
    // The value of the entry at the nearest position; 0 when there is none there.
    virtual float getIndexedValue() const;

    CLASS_METHODS(CIndexedMenu, CMenu)

protected:
    std::vector<CIndexedMenuEntry> entries;
};
