#include "xmlhelpers.h"

// The forms that read the module's own table, which the product defines: kept apart, so a
// program that never opens one of its documents does not need the table.

ezxml_t XMLLoadFromArray(const char* name)
{
    return XMLLoadFromArray(kXMLNameLookup, name);
}

ezxml_t XMLOpenDoc(const char* folder, const char* name)
{
    return XMLOpenDoc(kXMLNameLookup, folder, name);
}
