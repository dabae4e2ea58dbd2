#pragma once

#include <cstdint>

// One row of a constant parameter table. A row whose name is null ends the table;
// an empty name is a valid nameless row.
struct StaticParameterType
{
    int32_t index;
    int32_t part;
    const char* name;
    const char* label;
    const char* shortName;
    uint64_t type;
    float minValue;
    float maxValue;
    float stepCount;
    float defaultValue;
    uint32_t tag;
    uint32_t converterIndex;
    int64_t controllerNumber;
    uint8_t randomizeChance;
    const char* helpText;
};

// Display type that shows a value as one character.
inline constexpr uint32_t kConverterIndexCharacter = 0xFFFFFFFFu;
