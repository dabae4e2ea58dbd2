#pragma once

#include "parametertype.h"
#include "refcountobject.h"
#include "staticparametertype.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// An ordered set of parameter types, found by index and by name. Enumeration runs in
// ascending index order; several types may share a name (the same row in four parts).
class ParameterTypeSet : public RefCountObject
{
public:
    using IndexMap = std::map<uint64_t, ParameterType*>;

    ParameterTypeSet() = default;
    ParameterTypeSet(const StaticParameterType* rows, size_t count);
    ParameterTypeSet(const ParameterTypeSet&) = delete;
    ParameterTypeSet& operator=(const ParameterTypeSet&) = delete;
    ~ParameterTypeSet() override;

    virtual void clear();
    virtual size_t getNumParameterTypes() const { return types.size(); }
    virtual ParameterType* getParameterType(int64_t index);
    virtual ParameterType* addParameterType(int64_t part, int64_t index, const std::string& name,
                                            const std::string& label, uint64_t type, float defaultValue,
                                            float minValue, float maxValue);
    virtual void addParameterType(ParameterType* type);
    virtual void addParameterTypes(ParameterTypeSet* set);
    virtual void addParameterTypes(const StaticParameterType* rows, size_t count);
    // Room for count more types, for a set about to be filled: growing its tables as it went
    // took a good part of building a product's two thousand.
    void reserve(size_t count);
    virtual int64_t getParameterIndex(int64_t part, const std::string& name);
    // Whether any type, in any part, has this name.
    bool hasParameterName(const std::string& name) const { return names.find(name) != names.end(); }

    // Ascending index order, for handlers that build one parameter per type.
    const IndexMap& getTypes() const { return types; }
    // The same in one array: a handler walks it for each of a bank's programs, and walking
    // the tree took a fifth of building them.
    using TypeList = std::vector<std::pair<uint64_t, ParameterType*>>;
    const TypeList& getTypeList() const { return ordered; }

    // The types by index as a handler built over the set takes them: null where no type has
    // the index. Every handler built over the set while it stays unchanged shares this one,
    // which holds its own reference on each type (so a bank's programs keep their values
    // alone and not a type each) and lives as long as one of them. Any thread.
    struct Layout
    {
        std::vector<ParameterType*> types;
        // The types' defaults by slot (0 where there is none) and the slots that hold text,
        // as they were while ParameterType::getChangeCount() answered `taken`.
        std::vector<float> defaults;
        std::vector<size_t> texts;
        uint64_t taken = 0;
        // The slots of each name in ascending order, as they were while
        // ParameterType::getNameChangeCount() answered `namesTaken`: an editor looks up every
        // control's parameter by name, and walking the slots took most of its opening.
        std::unordered_map<std::string, std::vector<size_t>> slotsByName;
        uint64_t namesTaken = 0;
        explicit Layout(const TypeList& list);
        Layout(const Layout&) = delete;
        Layout& operator=(const Layout&) = delete;
        ~Layout();
    };
    std::shared_ptr<const Layout> getLayout() const;

private:
    void changed();

    IndexMap types;
    TypeList ordered; // kept with the map
    // By name, the types of that name in the order they were added; hashed, since a product's
    // set of two thousand types was built mostly in comparing names along a tree.
    std::unordered_map<std::string, std::vector<ParameterType*>> names;
    mutable std::mutex layoutLock;
    mutable std::weak_ptr<const Layout> layout;
};
