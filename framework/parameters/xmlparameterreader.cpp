#include "xmlparameterreader.h"

#include "displayconverterlist.h"
#include "parameterhandler.h"
#include "stringutilities.h"
#include "xmlhelpers.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Offsets and indexes from a document may be anything; their sum must not overflow.
int64_t addSaturated(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

std::string attributeOrEmpty(ezxml_t element, const char* name)
{
    std::string text;
    XMLGetStringProp(element, name, text);
    return text;
}

bool isNamed(ezxml_t element, const char* name)
{
    return std::strcmp(ezxml_name(element), name) == 0;
}

std::string joined(const std::string& path, const std::string& name)
{
    return path.empty() ? name : path + "/" + name;
}

std::string integerText(int64_t value)
{
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
} // namespace

void ParameterType::readFromXML(ezxml* element, const std::string& path, int64_t indexOffset)
{
    if (!element)
        return;
    // No "/" before a top-level name, so it matches the names the reader compares with.
    setName(joined(path, attributeOrEmpty(element, "Name")));
    int64_t number = 0;
    if (XMLGetLongProp(element, "Part", number))
        setPart(number);
    if (XMLGetLongProp(element, "Index", number))
        setIndex(addSaturated(number, indexOffset));
    std::string text;
    if (XMLGetStringProp(element, "ShortName", text))
        setShortName(text);
    if (XMLGetStringProp(element, "TinyName", text))
        setTinyName(text);
    if (XMLGetStringProp(element, "Label", text))
        setLabel(text);
    float value = 0;
    if (XMLGetFloatProp(element, "Min", value))
        setMinValue(value);
    if (XMLGetFloatProp(element, "Max", value))
        setMaxValue(value);
    if (XMLGetFloatProp(element, "Step", value))
        setStepCount(value);
    if (XMLGetFloatProp(element, "Default", value))
        setDefaultValue(value);
}

void ParameterType::writeToXML(ezxml* element, const std::string& path, int64_t indexOffset) const
{
    if (!element)
        return;
    std::string written = getName();
    const std::string prefix = path + "/";
    const size_t found = written.rfind(prefix);
    if (found != std::string::npos)
        written.erase(0, found + prefix.size());
    XMLSetStringProp(element, "Name", written);
    XMLSetLongProp(element, "Part", getPart());
    XMLSetLongProp(element, "Index", getIndex() - indexOffset);
    XMLSetStringProp(element, "ShortName", getShortName());
    XMLSetStringProp(element, "TinyName", getTinyName());
    XMLSetStringProp(element, "Label", getLabel());
    XMLSetFloatProp(element, "Min", getMinValue());
    XMLSetFloatProp(element, "Max", getMaxValue());
    XMLSetFloatProp(element, "Step", getStepCount());
    XMLSetFloatProp(element, "Default", getDefaultValue());
}

XMLParameterReader::XMLParameterReader(ParameterHandler* handler) : parameterHandler(handler) {}

XMLParameterReader::~XMLParameterReader()
{
    for (auto& [name, converter] : converters)
        converter->forget();
}

void XMLParameterReader::clear()
{
    ParameterTypeSet::clear();
    std::map<std::string, DisplayConverter*> released;
    released.swap(converters);
    for (auto& [name, converter] : released)
        converter->forget();
    listNames.clear();
    if (parameterHandler)
        parameterHandler->clear();
}

void XMLParameterReader::setParameterHandler(ParameterHandler* handler)
{
    parameterHandler = handler;
}

DisplayConverter* XMLParameterReader::getDisplayConverter(const std::string& name)
{
    auto found = converters.find(name);
    return found == converters.end() ? nullptr : found->second;
}

void XMLParameterReader::readXML(ezxml* root, const std::string& path)
{
    if (!root)
        return;
    if (path.empty())
        clear();
    if (ezxml_t lists = XMLGetChild(root, "Lists"))
        readXMLStructure(lists, "", 0);
    if (ezxml_t parameters = XMLGetChild(root, "Parameters"))
        readXMLStructure(parameters, "", 0);
    readXMLStructure(root, path, 0);
}

bool XMLParameterReader::spendVisit()
{
    if (budget.elementVisits >= kMaxElementVisits)
        return false;
    ++budget.elementVisits;
    return true;
}

void XMLParameterReader::readXMLStructure(ezxml* element, const std::string& path, int64_t indexOffset)
{
    if (!element || nesting >= kMaxNesting)
        return;
    const bool outermost = nesting == 0;
    if (outermost)
        budget = Budget();
    ++nesting;

    for (ezxml_t child = XMLGetFirstChild(element); child && spendVisit(); child = XMLGetNextChild(child))
    {
        const std::string name = attributeOrEmpty(child, "Name");
        const std::string fullName = joined(path, name);

        if (isNamed(child, "Part") || isNamed(child, "Section"))
        {
            int64_t offset = 0;
            XMLGetLongProp(child, "IndexOffset", offset);
            offset = addSaturated(offset, indexOffset);
            std::string uses;
            if (isNamed(child, "Part") && XMLGetStringProp(child, "Uses", uses))
            {
                for (ezxml_t sibling = XMLGetFirstChild(element); sibling && spendVisit();
                     sibling = XMLGetNextChild(sibling))
                {
                    if (isNamed(sibling, "Part") && attributeOrEmpty(sibling, "Name") == uses)
                        readXMLStructure(sibling, fullName, offset);
                }
            }
            else
            {
                readXMLStructure(child, fullName, offset);
            }
        }
        else if (isNamed(child, "Parameter"))
        {
            int64_t index = 0;
            if (!XMLGetLongProp(child, "Index", index))
                continue;
            const int64_t slot = addSaturated(index, indexOffset);
            if (slot < 0 || slot >= kMaxParameterIndex)
                continue;
            // Whether a named type holds the index, not whether the index is below the count.
            ParameterType* held = getParameterType(slot);
            if (held && !held->getName().empty())
                continue;
            auto* type = new ParameterType();
            type->readFromXML(child, path, indexOffset);
            if (hasParameterName(fullName))
                type->setName(fullName + "_" + integerText(slot));
            addParameterType(type);
            type->forget();
            const std::string list = attributeOrEmpty(child, "List");
            if (!list.empty())
                listNames[slot] = list;
        }
        else if (isNamed(child, "List"))
        {
            if (converters.count(name))
                continue;
            auto* list = new DisplayConverterList();
            list->setName(name);
            readXMLList(child, list);
            converters[name] = list;
        }
    }

    --nesting;
    // Lists only ever join and bindings only ever add, so binding once at the end of the
    // outermost read gives what binding after every nested read would.
    if (outermost)
        bindLists();
}

void XMLParameterReader::bindLists()
{
    for (auto& [index, listName] : listNames)
    {
        DisplayConverter* converter = getDisplayConverter(listName);
        ParameterType* type = getParameterType(index);
        if (converter && type)
            type->setDisplayConverter(converter);
    }
}

void XMLParameterReader::readXMLList(ezxml* element, DisplayConverterList* list)
{
    if (!element || !list)
        return;
    // Read on its own, a list gets a budget of its own.
    if (nesting == 0)
        budget = Budget();
    int64_t previous = 0;
    for (ezxml_t entry = XMLGetFirstChild(element); entry && spendVisit(); entry = XMLGetNextChild(entry))
    {
        if (!isNamed(entry, "Entry"))
            continue;
        int64_t index = addSaturated(previous, 1);
        XMLGetLongProp(entry, "Index", index);
        int64_t value = index;
        XMLGetLongProp(entry, "Value", value);
        previous = index;
        if (index < 0 || uint64_t(index) >= DisplayConverterList::kMaxEntries)
            continue;
        const size_t growth =
            uint64_t(index) >= list->getNumEntries() ? size_t(index) + 1 - list->getNumEntries() : 0;
        if (growth > kMaxListEntries - budget.listEntries)
            continue;
        budget.listEntries += growth;
        // A negative value wraps to all ones, which stands for "the same as the index".
        list->addEntry(uint64_t(index), attributeOrEmpty(entry, "Name"), uint64_t(value));
    }
}

bool XMLParameterReader::writeXML(ezxml* element, const std::string& /*path*/)
{
    if (!element)
        return false;
    ezxml_t lists = XMLAddChild(element, "Lists");
    for (auto& [name, converter] : converters)
        writeXMLList(lists, converter);
    writeXMLParameterTypes(element);
    return true;
}

void XMLParameterReader::writeXMLList(ezxml* element, DisplayConverter* list)
{
    if (!element || !list)
        return;
    ezxml_t written = XMLAddChild(element, "List");
    XMLSetStringProp(written, "Name", list->getName());
    const float count = list->getMaxValue();
    for (int64_t i = 0; float(i) < count && i < int64_t(DisplayConverterList::kMaxEntries); ++i)
    {
        ezxml_t entry = XMLAddChild(written, "Entry");
        XMLSetStringProp(entry, "Name", list->getValueDisplayForValue(float(i)));
        XMLSetLongProp(entry, "Index", i);
        XMLSetLongProp(entry, "Value", i);
    }
}

void XMLParameterReader::writeXMLParameterTypes(ezxml* element)
{
    if (!element)
        return;
    ezxml_t parameters = XMLAddChild(element, "Parameters");
    std::vector<std::string> components;
    for (auto& [index, type] : getTypes())
    {
        const std::string name = type->getName();
        tokenize(name, components, "/", "", "\"", "\\");
        ezxml_t section = parameters;
        for (size_t i = 0; i + 1 < components.size(); ++i)
        {
            ezxml_t found = XMLGetChild(section, "Section");
            while (found && attributeOrEmpty(found, "Name") != components[i])
                found = ezxml_next(found);
            if (!found)
            {
                found = XMLAddChild(section, "Section");
                XMLSetStringProp(found, "Name", components[i]);
            }
            section = found;
        }
        const size_t last = name.find_last_of("/\\");
        const std::string path = last == std::string::npos ? std::string() : name.substr(0, last);
        type->writeToXML(XMLAddChild(section, "Parameter"), path, 0);
    }
}
