#pragma once

#include "aeffectx.h"

#include <cstdint>

// The host extension of one family of hosts, reached through the vendor-specific call. Only
// the sizes and answers of its properties are fixed; nothing is stored.
class VIdirorovAded
{
public:
    explicit VIdirorovAded(audioMasterCallback master) : audioMaster(master) {}
    VIdirorovAded(const VIdirorovAded&) = delete;
    VIdirorovAded& operator=(const VIdirorovAded&) = delete;
    virtual ~VIdirorovAded() = default;

    virtual bool canDoKomplete(const char* text);
    virtual bool canHostDoKomplete(const char* text) = 0;
    virtual AEffect* getAeffectKomplete() = 0;
    // The high 16 bits of index select the request, the low 16 bits the property.
    virtual VstIntPtr vendorSpecificKomplete(VstInt32 index, VstIntPtr value, void* pointer, float option);

    static bool getVendorSpecificPropertyInfo(uint32_t property, int64_t& size, bool& settable);
    static bool getVendorSpecificProperty(uint32_t property, void* pointer);
    static bool setVendorSpecificProperty(uint32_t property, const void* data, int64_t size);
    bool notifyNKSHost(uint32_t property, void* data, int64_t size);

    static constexpr uint32_t kGetRequest = 0x4E49;     // 'NI'
    static constexpr uint32_t kSetRequest = 0x6E69;     // 'ni'
    static constexpr uint32_t kInfoRequest = 0x4E69;    // 'Ni'
    static constexpr uint32_t kNotifyTag = 0x4B490000u; // 'KI' in the high half

protected:
    audioMasterCallback audioMaster;
};
