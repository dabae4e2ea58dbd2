// The bindings of the controls: every parameter a control names is a row of the
// instrument's own tables, so a renamed row fails the build.
#include "layout.h"

#include "internalparameters.h"
#include "morvaparametertables.h"

#include <cstdio>

// Resolves parameter names against the instrument's tables and builds the attributes that tie a
// control to its row. An unknown name or unmet condition prints a line and sets this flag without
// stopping, so one run can report several mistakes. Part rows given to edited() collect in a set
// that layout() compares with the part table last, so those calls must come earlier.
bool gFailed = false;

namespace
{
// The part rows some control edits.
std::set<std::string> gEdited;

const StaticParameterType* findRow(const StaticParameterType* table, const std::string& name)
{
    // A null name ends the table; an empty name does not stop the search.
    for (const StaticParameterType* row = table; row->name; ++row)
    {
        if (name == row->name)
            return row;
    }
    return nullptr;
}
} // namespace

Binding bind(const std::string& name)
{
    Binding binding;
    // Searched first, so a name also present in another table binds to the part row.
    if ((binding.row = findRow(kProgramPartParameter, name)))
    {
        binding.partRow = true;
        return binding;
    }
    for (const StaticParameterType* table :
         {kProgramMultiParameter, kGlobalParameter, kPreferenceParameter, kInternalParameter})
    {
        if ((binding.row = findRow(table, name)))
            return binding;
    }
    std::fprintf(stderr, "make-editor-layout: no parameter is named \"%s\"\n", name.c_str());
    gFailed = true;
    // The row is null here, since the last search failed.
    return binding;
}

void check(bool condition, const std::string& parameter, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "make-editor-layout: \"%s\" %s\n", parameter.c_str(), what);
        gFailed = true;
    }
}

void edited(const std::string& parameter)
{
    // Other tables' rows are left out, as layout() checks only part rows for a control.
    if (bind(parameter).partRow)
        gEdited.insert(parameter);
}

const std::set<std::string>& editedRows()
{
    return gEdited;
}

Attributes bound(const std::string& parameter, const std::string& size)
{
    Attributes attributes = {{"Parameter", parameter}};
    if (!bind(parameter).partRow)
        attributes.push_back({"Part", "0"});
    attributes.push_back({"Size", size});
    return attributes;
}
