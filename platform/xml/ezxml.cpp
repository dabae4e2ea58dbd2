/*
 * Builds, walks, edits and prints XML trees through pugixml behind plain pointer handles. Parsing
 * or making a tree ends in adopt, which moves the document into a shared, locked map and gives out
 * its root element; the other calls turn a handle back into a node, do one pugixml operation and
 * wrap the result. A tree stays in memory until ezxml_free gets its root, after which each handle
 * and text pointer into it is dead.
 */
#include "ezxml.h"

#include <pugixml.hpp>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
// Handles are pugixml's own node records, so a handle costs nothing to make or compare.
pugi::xml_node node(ezxml_t xml)
{
    // A null handle becomes an empty node, and handle() turns an empty node back into null, so a
    // failed lookup reaches the caller as null without a test.
    return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(xml));
}

ezxml_t handle(pugi::xml_node element)
{
    return reinterpret_cast<ezxml_t>(element.internal_object());
}

// A root handle does not lead back to the document object that owns its memory, so the
// documents are kept here, keyed by their document node. Instances on different threads
// parse their documents at the same time.
struct Documents
{
    // Guards the map alone. Walking or editing a tree takes no lock, so threads sharing one tree
    // must coordinate themselves.
    std::mutex lock;
    std::unordered_map<pugi::xml_node_struct*, std::unique_ptr<pugi::xml_document>> owned;
};

Documents& documents()
{
    static Documents instance;
    return instance;
}

ezxml_t adopt(std::unique_ptr<pugi::xml_document> document)
{
    pugi::xml_node root = document->document_element();
    // Without a root element there is no handle to free the document by, so it is destroyed here
    // instead of being stored.
    if (!root)
        return nullptr;
    Documents& all = documents();
    std::lock_guard<std::mutex> guard(all.lock);
    // emplace takes the pointer by reference, so the key is read before the document moves into
    // the map. The document object keeps its address, and root stays valid.
    all.owned.emplace(document->internal_object(), std::move(document));
    return handle(root);
}

// Tab, CR and LF in attribute values become spaces, as ezxml reads them; no entity
// declared by the document is expanded.
constexpr unsigned kParseOptions = pugi::parse_default;

bool isElement(pugi::xml_node candidate)
{
    return candidate.type() == pugi::node_element;
}

// Tests `from` itself first, so a caller looking for a later element must pass the next sibling.
pugi::xml_node nextElement(pugi::xml_node from)
{
    while (from && !isElement(from))
        from = from.next_sibling();
    return from;
}

class StringWriter : public pugi::xml_writer
{
public:
    explicit StringWriter(std::string& text) : text(text) {}
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }

private:
    std::string& text;
};
} // namespace

ezxml_t ezxml_parse_str(const char* text, size_t length)
{
    if (!text)
        return nullptr;
    auto document = std::make_unique<pugi::xml_document>();
    if (!document->load_buffer(text, length, kParseOptions, pugi::encoding_utf8))
        return nullptr;
    return adopt(std::move(document));
}

ezxml_t ezxml_parse_file(const char* path)
{
    if (!path)
        return nullptr;
    auto document = std::make_unique<pugi::xml_document>();
    if (!document->load_file(path, kParseOptions, pugi::encoding_utf8))
        return nullptr;
    return adopt(std::move(document));
}

ezxml_t ezxml_new_d(const char* name)
{
    auto document = std::make_unique<pugi::xml_document>();
    document->append_child(name ? name : "");
    return adopt(std::move(document));
}

void ezxml_free(ezxml_t xml)
{
    pugi::xml_node element = node(xml);
    if (!element || element.parent().type() != pugi::node_document)
        return;
    // Declared outside the locked block so that the tree is torn down after the lock is released,
    // and other threads don't wait for it.
    std::unique_ptr<pugi::xml_document> released;
    {
        Documents& all = documents();
        std::lock_guard<std::mutex> guard(all.lock);
        auto found = all.owned.find(element.parent().internal_object());
        if (found == all.owned.end())
            return;
        released = std::move(found->second);
        all.owned.erase(found);
    }
}

ezxml_t ezxml_child(ezxml_t xml, const char* name)
{
    if (!xml || !name)
        return nullptr;
    return handle(node(xml).child(name));
}

ezxml_t ezxml_next(ezxml_t xml)
{
    if (!xml)
        return nullptr;
    pugi::xml_node element = node(xml);
    return handle(element.next_sibling(element.name()));
}

ezxml_t ezxml_first_child(ezxml_t xml)
{
    if (!xml)
        return nullptr;
    // Text counts as a node: in <a>hi<b/></a> the first child is "hi", and the walk moves on to b.
    return handle(nextElement(node(xml).first_child()));
}

ezxml_t ezxml_ordered(ezxml_t xml)
{
    if (!xml)
        return nullptr;
    return handle(nextElement(node(xml).next_sibling()));
}

ezxml_t ezxml_parent(ezxml_t xml)
{
    if (!xml)
        return nullptr;
    pugi::xml_node parent = node(xml).parent();
    // The root's parent is the document node, which is not an element.
    return isElement(parent) ? handle(parent) : nullptr;
}

const char* ezxml_name(ezxml_t xml)
{
    return xml ? node(xml).name() : "";
}

const char* ezxml_txt(ezxml_t xml)
{
    return xml ? node(xml).text().get() : "";
}

const char* ezxml_attr(ezxml_t xml, const char* name)
{
    if (!xml || !name)
        return nullptr;
    pugi::xml_attribute attribute = node(xml).attribute(name);
    // An attribute that is present but empty gives "", so null means absent alone.
    return attribute ? attribute.value() : nullptr;
}

ezxml_t ezxml_set_attr_d(ezxml_t xml, const char* name, const char* value)
{
    if (!xml || !name)
        return xml;
    pugi::xml_node element = node(xml);
    if (!value)
    {
        element.remove_attribute(name);
        return xml;
    }
    pugi::xml_attribute attribute = element.attribute(name);
    // An existing attribute is overwritten in place, which keeps its position and avoids a
    // duplicate.
    if (!attribute)
        attribute = element.append_attribute(name);
    attribute.set_value(value);
    return xml;
}

ezxml_t ezxml_set_txt_d(ezxml_t xml, const char* text)
{
    // Replaces the first text run, or adds one if there is none; child elements and later runs
    // stay. Setting "z" on <a>x<b/>y</a> gives <a>z<b/>y</a>.
    if (xml)
        node(xml).text().set(text ? text : "");
    return xml;
}

ezxml_t ezxml_add_child_d(ezxml_t xml, const char* name)
{
    if (!xml || !name)
        return nullptr;
    return handle(node(xml).append_child(name));
}

std::string ezxml_toxml(ezxml_t xml)
{
    std::string text;
    if (!xml)
        return text;
    StringWriter writer(text);
    node(xml).print(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return text;
}
