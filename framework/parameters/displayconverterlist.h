#pragma once

#include "displayconverter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DisplayConverterEntry
{
    DisplayConverterEntry() = default;
    // A value of all ones stands for "the same as the index".
    DisplayConverterEntry(const std::string& name, uint64_t index, uint64_t value);

    uint64_t index = 0;
    uint64_t value = 0;
    std::string name;
};

// Shows a value as the name of the entry at the nearest position.
class DisplayConverterList : public DisplayConverter
{
public:
    // Indices come from outside documents; beyond this one a list would only waste memory.
    static constexpr uint64_t kMaxEntries = 65536;

    virtual void clear() { entries.clear(); }
    // Grows the list with empty entries up to `index`; an index from kMaxEntries up is ignored.
    virtual void addEntry(uint64_t index, const std::string& name, uint64_t value = ~0ULL);
    std::string getValueDisplayForValue(float value) override;
    // Deliberately the count, not the last position.
    float getMaxValue() override { return float(entries.size()); }

    size_t getNumEntries() const { return entries.size(); }
    // `position` must be below getNumEntries().
    const DisplayConverterEntry& getEntry(size_t position) const { return entries[position]; }

protected:
    std::vector<DisplayConverterEntry> entries;
};
