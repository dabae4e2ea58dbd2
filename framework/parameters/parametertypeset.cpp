#include "parametertypeset.h"

#include <algorithm>

ParameterTypeSet::ParameterTypeSet(const StaticParameterType* rows, size_t count)
{
    addParameterTypes(rows, count);
}

ParameterTypeSet::~ParameterTypeSet()
{
    ParameterTypeSet::clear();
}

ParameterTypeSet::Layout::Layout(const TypeList& list)
    : taken(ParameterType::getChangeCount()), namesTaken(ParameterType::getNameChangeCount())
{
    if (list.empty())
        return;
    types.resize(static_cast<size_t>(list.back().first) + 1, nullptr);
    defaults.resize(types.size(), 0.0f);
    slotsByName.reserve(list.size());
    for (const auto& [index, type] : list)
    {
        type->remember();
        const auto slot = static_cast<size_t>(index);
        types[slot] = type;
        defaults[slot] = type->getDefaultValue();
        slotsByName[type->getName()].push_back(slot);
        if (type->getType() == kParameterTypeString)
            texts.push_back(slot);
    }
}

ParameterTypeSet::Layout::~Layout()
{
    for (ParameterType* type : types)
        if (type)
            type->forget();
}

std::shared_ptr<const ParameterTypeSet::Layout> ParameterTypeSet::getLayout() const
{
    const std::scoped_lock guard(layoutLock);
    std::shared_ptr<const Layout> shared = layout.lock();
    // One whose defaults or names have changed since is made again: the handlers that hold the old
    // one keep it.
    if (!shared || shared->taken != ParameterType::getChangeCount() ||
        shared->namesTaken != ParameterType::getNameChangeCount())
    {
        shared = std::make_shared<const Layout>(ordered);
        layout = shared;
    }
    return shared;
}

// Handlers built before keep the layout they took.
void ParameterTypeSet::changed()
{
    const std::scoped_lock guard(layoutLock);
    layout.reset();
}

void ParameterTypeSet::clear()
{
    changed();
    IndexMap released;
    released.swap(types);
    ordered.clear();
    names.clear();
    for (auto& [index, type] : released)
        type->forget();
}

ParameterType* ParameterTypeSet::getParameterType(int64_t index)
{
    auto found = types.find(static_cast<uint64_t>(index));
    return found == types.end() ? nullptr : found->second;
}

ParameterType* ParameterTypeSet::addParameterType(int64_t part, int64_t index, const std::string& name,
                                                  const std::string& label, uint64_t type, float defaultValue,
                                                  float minValue, float maxValue)
{
    auto* added = new ParameterType(part, index, name, label, type, defaultValue, minValue, maxValue);
    added->setIndex(index);
    addParameterType(added);
    added->forget();
    return added;
}

void ParameterTypeSet::addParameterType(ParameterType* type)
{
    if (!type)
        return;
    changed();
    type->remember();
    const auto key = static_cast<uint64_t>(type->getIndex());
    // Types mostly come in ascending order: their place is then at the end.
    auto& slot = types.empty() || types.rbegin()->first < key ? types.emplace_hint(types.end(), key, nullptr)->second
                                                               : types[key];
    if (slot && slot != type)
    {
        // A replaced type leaves the name map too, or a name lookup would still find it and
        // its reference would never be released: under its name, unless renamed since it came.
        auto holds = [slot](const auto& entry)
        { return std::find(entry.second.begin(), entry.second.end(), slot) != entry.second.end(); };
        auto named = names.find(slot->getName());
        if (named == names.end() || !holds(*named))
            named = std::find_if(names.begin(), names.end(), holds);
        if (named != names.end())
        {
            auto& list = named->second;
            list.erase(std::find(list.begin(), list.end(), slot));
            if (list.empty())
                names.erase(named);
        }
        slot->forget();
    }
    else if (slot == type)
    {
        type->forget();
        return;
    }
    slot = type;
    names[type->getName()].push_back(type);
    auto place =
        ordered.empty() || ordered.back().first < key
            ? ordered.end()
            : std::lower_bound(ordered.begin(), ordered.end(), key,
                               [](const auto& entry, uint64_t index) { return entry.first < index; });
    if (place != ordered.end() && place->first == key)
        place->second = type;
    else
        ordered.insert(place, {key, type});
}

void ParameterTypeSet::reserve(size_t count)
{
    names.reserve(names.size() + count);
    ordered.reserve(ordered.size() + count);
}

void ParameterTypeSet::addParameterTypes(ParameterTypeSet* set)
{
    if (!set || set == this)
        return;
    for (auto& [index, type] : set->types)
    {
        auto* copy = new ParameterType(*type);
        addParameterType(copy);
        copy->forget();
    }
}

void ParameterTypeSet::addParameterTypes(const StaticParameterType* rows, size_t count)
{
    if (!rows)
        return;
    reserve(count);
    for (size_t i = 0; i < count && rows[i].name; ++i)
    {
        auto* type = new ParameterType(rows[i]);
        addParameterType(type);
        type->forget();
    }
}

int64_t ParameterTypeSet::getParameterIndex(int64_t part, const std::string& name)
{
    if (name.empty())
        return kParameterInvalidIndex;
    const auto named = names.find(name);
    if (named == names.end())
        return kParameterInvalidIndex;
    for (ParameterType* type : named->second)
    {
        if (type->getPart() == part)
            return type->getIndex();
    }
    return kParameterInvalidIndex;
}
