#include "vidirorovaded.h"

#include <cstring>

namespace
{
struct PropertyInfo
{
    uint32_t property;
    int64_t size;
    bool settable;
};

constexpr PropertyInfo kProperties[] = {{12, 4, false}, {13, 4, true}, {28, 1, false}, {32, 8, true}};

const PropertyInfo* findProperty(uint32_t property)
{
    for (const PropertyInfo& info : kProperties)
        if (info.property == property)
            return &info;
    return nullptr;
}
} // namespace

bool VIdirorovAded::canDoKomplete(const char* text)
{
    return text && std::strcmp(text, "NKSCallbacks") == 0;
}

VstIntPtr VIdirorovAded::vendorSpecificKomplete(VstInt32 index, VstIntPtr value, void* pointer, float)
{
    const uint32_t request = uint32_t(index) >> 16;
    const uint32_t property = uint32_t(index) & 0xFFFFu;
    switch (request)
    {
    case kGetRequest:
        return getVendorSpecificProperty(property, pointer) ? 1 : 0;
    case kSetRequest:
        return pointer && setVendorSpecificProperty(property, pointer, int64_t(value)) ? 1 : 0;
    case kInfoRequest:
    {
        int64_t size = 0;
        bool settable = false;
        if (!getVendorSpecificPropertyInfo(property, size, settable))
            return 0;
        // The record: a 64-bit size, then an 8-bit settable flag.
        if (pointer)
        {
            auto* record = static_cast<uint8_t*>(pointer);
            std::memcpy(record, &size, sizeof size);
            record[sizeof size] = settable ? 1 : 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

bool VIdirorovAded::getVendorSpecificPropertyInfo(uint32_t property, int64_t& size, bool& settable)
{
    const PropertyInfo* info = findProperty(property);
    if (!info)
        return false;
    size = info->size;
    settable = info->settable;
    return true;
}

bool VIdirorovAded::getVendorSpecificProperty(uint32_t property, void* pointer)
{
    if (!pointer)
        return false;
    switch (property)
    {
    case 12:
    case 13:
    {
        const int32_t zero = 0;
        std::memcpy(pointer, &zero, sizeof zero);
        return true;
    }
    case 32:
    {
        const int64_t one = 1;
        std::memcpy(pointer, &one, sizeof one);
        return true;
    }
    case 28:
        *static_cast<uint8_t*>(pointer) = 1;
        return true;
    default:
        return false;
    }
}

bool VIdirorovAded::setVendorSpecificProperty(uint32_t property, const void* data, int64_t size)
{
    return data && ((property == 13 && size == 4) || (property == 32 && size == 8));
}

bool VIdirorovAded::notifyNKSHost(uint32_t property, void* data, int64_t size)
{
    if (!audioMaster || !canHostDoKomplete("NIMKPIVendorSpecificCallbacks"))
        return false;
    return audioMaster(getAeffectKomplete(), audioMasterVendorSpecific, VstInt32(property | kNotifyTag),
                       VstIntPtr(size), data, 0.0f) == 1;
}
