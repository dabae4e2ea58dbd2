#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// How programs trade places when the programs at `sources` are put at `targets` (source k
// onto target k) and the targets' old contents go back where the sources were.
struct ProgramExchange
{
    // Source and target of each move, in the given order.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // The old content of `first` goes to `second`: targets that are no sources fill, in
    // order, the sources that are no targets, so overlapping ranges lose no program.
    std::vector<std::pair<int32_t, int32_t>> returns;
};

// Pairs with a number outside 0..numPrograms - 1, or repeating a source or a target of an
// earlier pair, are left out; extra sources or targets have no partner and are left out.
ProgramExchange planProgramExchange(const std::vector<int32_t>& sources, const std::vector<int32_t>& targets,
                                    int32_t numPrograms);
