/*
 * Reads dragged items by index or in sequence, with getData's bounds check also ending the walk.
 */
#include "cdragcontainer.h"

namespace VSTGUI
{
int32 CDragContainer::getType(int32 index) const
{
    if (index < 0 || index >= getCount())
        return kError;
    return items[size_t(index)].type;
}

const void* CDragContainer::getData(int32 index, int32& size, int32& type) const
{
    if (index < 0 || index >= getCount())
    {
        size = 0;
        type = kError;
        return nullptr;
    }
    const Item& item = items[size_t(index)];
    size = int32(item.data.size());
    type = item.type;
    return item.data.c_str();
}

const void* CDragContainer::first(int32& size, int32& type)
{
    iterator = 0;
    return next(size, type);
}

const void* CDragContainer::next(int32& size, int32& type)
{
    // The index advances even past the last item, where getData answers null; first must be called
    // to start again.
    return getData(iterator++, size, type);
}
} // namespace VSTGUI
