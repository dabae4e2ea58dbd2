#pragma once

#include "parametertypeset.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct ezxml;
class DisplayConverter;
class DisplayConverterList;
class ParameterHandler;

// A type set that can also be filled from a parameter-definition document, and written
// back as one. The document's vocabulary:
//   Lists       holds List elements;
//   List        Name; its Entry children have Name, Index (default: the previous one + 1,
//               from 0) and Value (default: the index);
//   Parameters  holds the structure;
//   Part        Name, IndexOffset, and Uses: the name of a sibling Part whose content it
//               repeats under its own name and offset;
//   Section     Name, IndexOffset;
//   Parameter   Name, Index, Part, ShortName, TinyName, Label, Min, Max, Step, Default, and
//               List: the name of the list its values show.
// Names are joined with "/"; numbers are expressions.
//
// Documents may come from outside, so parameter indexes outside [0, kMaxParameterIndex),
// list indexes outside [0, DisplayConverterList::kMaxEntries), Parts and Sections nested
// deeper than kMaxNesting and the elements beyond a budget of kMaxElementVisits per read
// are all ignored: a hostile document cannot make the set or its lists large.
class XMLParameterReader : public ParameterTypeSet
{
public:
    static constexpr int64_t kMaxParameterIndex = 32768;
    static constexpr int kMaxNesting = 32;
    static constexpr size_t kMaxElementVisits = size_t(1) << 17;
    // All lists of one read together.
    static constexpr size_t kMaxListEntries = size_t(1) << 18;

    XMLParameterReader() = default;
    // The handler is not owned; it is cleared with the reader.
    explicit XMLParameterReader(ParameterHandler* handler);
    ~XMLParameterReader() override;

    void clear() override;
    virtual void setParameterHandler(ParameterHandler* handler);
    // An empty path clears the reader first; nothing happens without a root.
    virtual void readXML(ezxml* root, const std::string& path);
    virtual void readXMLStructure(ezxml* element, const std::string& path, int64_t indexOffset);
    virtual void readXMLList(ezxml* element, DisplayConverterList* list);
    // False without an element.
    virtual bool writeXML(ezxml* element, const std::string& path);
    // Sections are rebuilt from the names; indexes are written as they are, with no offsets.
    virtual void writeXMLParameterTypes(ezxml* element);
    // Every position up to the list's maximum, with Value equal to Index.
    virtual void writeXMLList(ezxml* element, DisplayConverter* list);
    // The list of that name the reader made, or null; the reader keeps it.
    virtual DisplayConverter* getDisplayConverter(const std::string& name);

private:
    // One outermost read's limits; nested reads share it.
    struct Budget
    {
        size_t elementVisits = 0;
        size_t listEntries = 0;
    };

    bool spendVisit();
    void bindLists();

    std::map<std::string, DisplayConverter*> converters;
    ParameterHandler* parameterHandler = nullptr;
    std::map<int64_t, std::string> listNames;
    int nesting = 0;
    Budget budget;
};
