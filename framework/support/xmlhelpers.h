#pragma once

#include "cabsrect.h"
#include "cfontdesc.h"
#include "ezxml.h"
#include "vstguitypes.h"
#include "xmlscramble.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Typed values on the elements of an ezxml tree. A getter answers true when the value was
// there and leaves its output alone otherwise (the exceptions say so). A setter stores
// copies of name and value. Numbers are read as expressions (see calculate.h) and written
// the same way in any locale.

// The toolkit's value types, by the plain names the layout readers use.
using VSTGUI::CColor;
using VSTGUI::CCoord;
using VSTGUI::CPoint;
using VSTGUI::CRect;

// A font as a layout names it: a family, a size in points and the toolkit's face bits. The
// editor makes the toolkit's font from it.
struct FontDescription
{
    std::string name;
    double size = 12;
    int32_t style = VSTGUI::kNormalFace;

    bool operator==(const FontDescription&) const = default;
};

bool XMLGetByteProp(ezxml_t element, const char* name, uint8_t& value);
bool XMLGetFloatProp(ezxml_t element, const char* name, float& value);
bool XMLGetDoubleProp(ezxml_t element, const char* name, double& value);
bool XMLGetCoordProp(ezxml_t element, const char* name, CCoord& value);
// Integers are truncated toward zero and held to the range of their type; a value that
// is not a number leaves the output alone and answers false.
bool XMLGetLongProp(ezxml_t element, const char* name, int64_t& value);

void XMLSetByteProp(ezxml_t element, const char* name, uint8_t value);
// Eight decimals less trailing zeros: 2.5 is "2.5", 3.0 is "3".
void XMLSetFloatProp(ezxml_t element, const char* name, float value);
void XMLSetDoubleProp(ezxml_t element, const char* name, double value);
void XMLSetCoordProp(ezxml_t element, const char* name, CCoord value);
void XMLSetLongProp(ezxml_t element, const char* name, int64_t value);

bool XMLGetStringProp(ezxml_t element, const char* name, std::string& value);
// An empty text is not written; an attribute already there keeps its text.
void XMLSetStringProp(ezxml_t element, const char* name, const std::string& value);
// "true", "yes", "on" and "1" in any letter case are true, any other text false.
bool XMLGetBoolProp(ezxml_t element, const char* name, bool& value);
void XMLSetBoolProp(ezxml_t element, const char* name, bool value);

// Lists of plain numbers (not expressions), separated by spaces, commas or colons. The
// list is emptied first when the attribute is there. Bytes take any integer form (0x10,
// 010, 16) cut to 8 bits; longs and floats skip tokens with characters a number of their
// kind cannot hold.
bool XMLGetByteVectorProp(ezxml_t element, const char* name, std::vector<uint8_t>& values);
bool XMLGetLongVectorProp(ezxml_t element, const char* name, std::vector<int64_t>& values);
bool XMLGetFloatVectorProp(ezxml_t element, const char* name, std::vector<float>& values);
bool XMLGetDoubleVectorProp(ezxml_t element, const char* name, std::vector<double>& values);
bool XMLGetCoordVectorProp(ezxml_t element, const char* name, std::vector<CCoord>& values);

void XMLSetByteVectorProp(ezxml_t element, const char* name, const std::vector<uint8_t>& values);
void XMLSetLongVectorProp(ezxml_t element, const char* name, const std::vector<int64_t>& values);
void XMLSetFloatVectorProp(ezxml_t element, const char* name, const std::vector<float>& values);
void XMLSetDoubleVectorProp(ezxml_t element, const char* name, const std::vector<double>& values);
void XMLSetCoordVectorProp(ezxml_t element, const char* name, const std::vector<CCoord>& values);

// Compound values: a child element of that name first, else a list attribute.
// The colour answers true for any element, found or not.
bool XMLGetColorProp(ezxml_t element, const char* name, CColor& colour);
// Origin and size, normalised so that left <= right and top <= bottom.
bool XMLGetRectProp(ezxml_t element, const char* name, CRect& rect);
bool XMLGetAbsRectProp(ezxml_t element, const char* name, CAbsRect& rect);
// Child element only.
bool XMLGetPointProp(ezxml_t element, const char* name, CPoint& point);
void XMLSetColorProp(ezxml_t element, const char* name, const CColor& colour);
void XMLSetRectProp(ezxml_t element, const char* name, const CRect& rect);
void XMLSetAbsRectProp(ezxml_t element, const char* name, const CAbsRect& rect);
void XMLSetPointProp(ezxml_t element, const char* name, const CPoint& point);

// The stock fonts a "Font" element may name, ended by an entry without a name.
struct StandardFont
{
    const char* name;
    const char* family;
    double size;
};
extern const StandardFont kStandardFont[9];

// Reads the child element "Font": a stock font by name, else a plain font of that family
// and "Size"; then its "Color". Answers whether "Font" is there.
bool XMLGetFont(ezxml_t element, FontDescription& font, CColor& colour);

ezxml_t XMLGetChild(ezxml_t element, const char* name);
// The child of that name, added when there is none.
ezxml_t XMLSetChild(ezxml_t element, const char* name);
ezxml_t XMLAddChild(ezxml_t element, const char* name);
ezxml_t XMLGetFirstChild(ezxml_t element);
// The next sibling in document order, whatever its name.
ezxml_t XMLGetNextChild(ezxml_t element);
ezxml_t XMLGetParent(ezxml_t element);
// Ignores letter case.
bool XMLNodeCompareName(ezxml_t element, const char* name);
void XMLFree(ezxml_t tree);

// A document compiled into the module, stored scrambled until its first use.
struct XMLNameLookup
{
    const char* name;
    size_t length;
    uint8_t* data;
    std::atomic<bool> unscrambled;
    std::once_flag descrambling;
};

// The module's own documents, ended by an entry without a name; the product defines the
// table with its other compiled-in files.
extern XMLNameLookup kXMLNameLookup[];

// A new tree of the compiled-in document of exactly that name, or null. The bytes are
// descrambled in place once per process, whichever thread comes first.
ezxml_t XMLLoadFromArray(const char* name);
ezxml_t XMLLoadFromArray(XMLNameLookup* table, const char* name);

// The file XMLOpenDoc reads for a document not compiled in: "name" in the "tmp" folder
// inside `folder` ("/name" for the folder "/"). Empty, so no file at all, when the folder
// is unknown (null or empty): a shared folder such as /tmp is never consulted.
std::string XMLDocumentPath(const char* folder, const char* name);

// The compiled-in document first, else the file XMLDocumentPath names; null when neither.
ezxml_t XMLOpenDoc(const char* folder, const char* name);
ezxml_t XMLOpenDoc(XMLNameLookup* table, const char* folder, const char* name);

// Replaces the file at `path` with the tree as XML text, never half written. False when
// the file cannot be written.
bool XMLWrite(ezxml_t tree, const std::string& path);
