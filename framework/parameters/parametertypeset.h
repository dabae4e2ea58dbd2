#pragma once

#include "parametertype.h"
#include "refcountobject.h"
#include "staticparametertype.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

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
    virtual int64_t getParameterIndex(int64_t part, const std::string& name);
    // Whether any type, in any part, has this name.
    bool hasParameterName(const std::string& name) const { return names.count(name) != 0; }

    // Ascending index order, for handlers that build one parameter per type.
    const IndexMap& getTypes() const { return types; }

private:
    IndexMap types;
    std::multimap<std::string, ParameterType*> names;
};
