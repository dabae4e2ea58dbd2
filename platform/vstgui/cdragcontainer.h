#pragma once

#include "cbaseobject.h"

#include <string>
#include <vector>

namespace VSTGUI
{
// The items of one drag: files as paths, or text, each as bytes with a type. The window's drop
// handling and in-process drags fill it the same way, so views see one kind of container.
class CDragContainer : public CBaseObject
{
public:
    enum Type : int32
    {
        kFile = 0,
        kText = 1,
        kUnicodeText = 2,
        kUnknown = -1,
        kError = -2,
    };

    void addItem(Type type, const std::string& data) { items.push_back({type, data}); }

    int32 getCount() const { return int32(items.size()); }
    // kError for an index outside the items.
    int32 getType(int32 index) const;
    // The item's bytes (NUL-terminated) and size, or null with size 0 and type kError.
    const void* getData(int32 index, int32& size, int32& type) const;
    // Walks the items in order; null after the last.
    const void* first(int32& size, int32& type);
    const void* next(int32& size, int32& type);

    CLASS_METHODS(CDragContainer, CBaseObject)

private:
    struct Item
    {
        Type type;
        std::string data;
    };
    std::vector<Item> items;
    int32 iterator = 0;
};
} // namespace VSTGUI
