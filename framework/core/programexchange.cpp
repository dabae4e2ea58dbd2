#include "programexchange.h"

#include <algorithm>

namespace
{
bool contains(const std::vector<int32_t>& numbers, int32_t number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}
} // namespace

ProgramExchange planProgramExchange(const std::vector<int32_t>& sources, const std::vector<int32_t>& targets,
                                    int32_t numPrograms)
{
    ProgramExchange plan;
    std::vector<int32_t> usedSources;
    std::vector<int32_t> usedTargets;
    const size_t count = std::min(sources.size(), targets.size());
    for (size_t k = 0; k < count; ++k)
    {
        const int32_t source = sources[k];
        const int32_t target = targets[k];
        if (source < 0 || source >= numPrograms || target < 0 || target >= numPrograms ||
            contains(usedSources, source) || contains(usedTargets, target))
            continue;
        plan.pairs.emplace_back(source, target);
        usedSources.push_back(source);
        usedTargets.push_back(target);
    }
    // Both lists hold as many numbers, so the displaced and the freed ones match up.
    std::vector<int32_t> freed;
    for (int32_t source : usedSources)
        if (!contains(usedTargets, source))
            freed.push_back(source);
    size_t next = 0;
    for (int32_t target : usedTargets)
        if (!contains(usedSources, target))
            plan.returns.emplace_back(target, freed[next++]);
    return plan;
}
