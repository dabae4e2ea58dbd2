#pragma once

#include <cstddef>
#include <string>

// The ezxml calls the framework makes, kept with their names and meaning so the document
// code reads as it always has. A handle stands for one element; the tree owns every element,
// and ezxml_free on the root releases them all. Names and values are always copied in.
//
// As in ezxml, tab, CR and LF in attribute values read as spaces, and element walks go in
// document order. Unlike ezxml, a document that does not parse gives no tree at all.
struct ezxml;
using ezxml_t = ezxml*;

// Parses `length` bytes of UTF-8 text; the bytes are copied, never changed.
ezxml_t ezxml_parse_str(const char* text, size_t length);
ezxml_t ezxml_parse_file(const char* path);
// A new tree holding only a root element of that name.
ezxml_t ezxml_new_d(const char* name);
// Releases a whole tree given its root; a handle inside a tree is left alone.
void ezxml_free(ezxml_t xml);

// The first child element of that name, or null.
ezxml_t ezxml_child(ezxml_t xml, const char* name);
// The next sibling element of the same name, or null.
ezxml_t ezxml_next(ezxml_t xml);
// The first child element of any name, and the next sibling element of any name.
ezxml_t ezxml_first_child(ezxml_t xml);
ezxml_t ezxml_ordered(ezxml_t xml);
// Null for the root.
ezxml_t ezxml_parent(ezxml_t xml);

// Empty texts (never null) for a null handle.
const char* ezxml_name(ezxml_t xml);
// The element's first run of character data, or "".
const char* ezxml_txt(ezxml_t xml);
// Null when the attribute is absent.
const char* ezxml_attr(ezxml_t xml, const char* name);

// A null value removes the attribute. Both return `xml`.
ezxml_t ezxml_set_attr_d(ezxml_t xml, const char* name, const char* value);
ezxml_t ezxml_set_txt_d(ezxml_t xml, const char* text);
// A new last child element; null without a parent.
ezxml_t ezxml_add_child_d(ezxml_t xml, const char* name);

// The element and everything inside it as XML text, without a declaration; "" for null.
std::string ezxml_toxml(ezxml_t xml);
