/*
 * Keeps each drag entry as its own copy of the bytes, so the caller's buffer may go after add, and
 * lends entries out by index as pointers into that copy.
 */
#include "cdropsource.h"

namespace VSTGUI
{
bool CDropSource::add(const void* buffer, uint32_t size, Type type)
{
    if (!buffer && size > 0)
        return false;
    entries.push_back({type, std::string(static_cast<const char*>(buffer), buffer ? size : 0)});
    return true;
}

int32 CDropSource::getEntry(int32 index, const void*& buffer, Type& type) const
{
    if (index < 0 || index >= getCount())
    {
        // type stays as the caller set it.
        buffer = nullptr;
        return -1;
    }
    const Entry& entry = entries[size_t(index)];
    buffer = entry.data.c_str();
    type = entry.type;
    return int32(entry.data.size());
}
} // namespace VSTGUI
