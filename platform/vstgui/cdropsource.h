#pragma once

#include "cbaseobject.h"

#include <string>
#include <vector>

namespace VSTGUI
{
// What a view offers when it starts a drag: file paths or text, each as bytes with a type.
class CDropSource : public CBaseObject
{
public:
    enum Type : int32
    {
        kFile = 0,
        // The same kind as kFile: a path a drop reads as a file.
        kFilePath = kFile,
        kText = 1,
        kBinary = 2,
    };

    CDropSource() = default;
    CDropSource(const void* buffer, uint32_t size, Type type) { add(buffer, size, type); }

    // False for a null buffer with a size.
    bool add(const void* buffer, uint32_t size, Type type);
    int32 getCount() const { return int32(entries.size()); }
    // The entry's size, or -1 for an index outside the entries.
    int32 getEntry(int32 index, const void*& buffer, Type& type) const;

    CLASS_METHODS(CDropSource, CBaseObject)

private:
    struct Entry
    {
        Type type;
        std::string data;
    };
    std::vector<Entry> entries;
};
} // namespace VSTGUI
