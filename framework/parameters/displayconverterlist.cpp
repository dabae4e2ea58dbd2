#include "displayconverterlist.h"

#include <cmath>

DisplayConverterEntry::DisplayConverterEntry(const std::string& name, uint64_t index, uint64_t value)
    : index(index), value(value == ~0ULL ? index : value), name(name)
{
}

void DisplayConverterList::addEntry(uint64_t index, const std::string& name, uint64_t value)
{
    if (index >= kMaxEntries)
        return;
    if (index >= entries.size())
        entries.resize(index + 1);
    entries[index] = DisplayConverterEntry(name, index, value);
}

std::string DisplayConverterList::getValueDisplayForValue(float value)
{
    // Written so that NaN fails the test too.
    const double position = std::round(double(value));
    if (!(position >= 0.0 && position < double(entries.size())))
        return {};
    return entries[size_t(position)].name;
}
