#pragma once

// The instrument's compiled-in files: findCompiledResource of the framework's bundle
// resources (the default bank and the editor's bitmaps) and the table of compiled-in XML
// documents, kXMLNameLookup (the editor's layout), are defined here.
#include "bundleresources.h"
