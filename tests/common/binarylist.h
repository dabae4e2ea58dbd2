#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A binary property list holding one dictionary of integers, with its entries exactly as
// given, a key twice included: what a writer of its own may leave in a preferences file
// and the list class never writes itself. Keys are ASCII of at most 14 characters.
inline std::vector<uint8_t> binaryListOfIntegers(const std::vector<std::pair<std::string, int64_t>>& entries)
{
    std::vector<uint8_t> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<size_t> offsets;
    const size_t count = entries.size();
    // Object 0 is the dictionary; keys are objects 1..count, values count+1..2·count.
    offsets.push_back(bytes.size());
    bytes.push_back(uint8_t(0xD0 | count));
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(uint8_t(1 + i));
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(uint8_t(1 + count + i));
    for (const auto& [key, value] : entries)
    {
        offsets.push_back(bytes.size());
        bytes.push_back(uint8_t(0x50 | key.size()));
        bytes.insert(bytes.end(), key.begin(), key.end());
    }
    for (const auto& entry : entries)
    {
        offsets.push_back(bytes.size());
        bytes.push_back(0x13); // an 8-byte integer
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(uint64_t(entry.second) >> shift));
    }
    const size_t table = bytes.size();
    for (size_t offset : offsets)
        bytes.push_back(uint8_t(offset));
    // The trailer: one-byte offsets and references, the object count, the top object 0 and
    // where the offset table starts.
    std::vector<uint8_t> trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = uint8_t(offsets.size());
    trailer[31] = uint8_t(table);
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}
