#pragma once

#include "aeffectx.h"

class AudioEffect;
class CVst2Host;

// A VST 2.4 plug-in object hosted in-process: made by the product's own entry with the
// host's audioMaster, owned here, and suspended and deleted with this object.
class CVst2Plugin
{
public:
    static constexpr size_t kTextSize = 256;

    CVst2Plugin() = default;
    ~CVst2Plugin();
    CVst2Plugin(const CVst2Plugin&) = delete;
    CVst2Plugin& operator=(const CVst2Plugin&) = delete;

    // Makes a new plug-in object for the host, replacing any earlier one; null when no
    // host is given or the object cannot be made.
    AudioEffect* Load(CVst2Host* host);

    AudioEffect* GetObject() const { return object; }
    AEffect* GetAEffect() const { return effect; }
    bool IsInstrument() const { return instrument; }
    const char* GetEffectName() const { return effectName; }
    const char* GetVendorString() const { return vendorString; }
    const char* GetProductString() const { return productString; }

    // Suspends and deletes the object, if there is one.
    void Unload();

private:
    void ReadText(VstInt32 opcode, char* text);

    AudioEffect* object = nullptr;
    AEffect* effect = nullptr;
    bool instrument = false;
    char effectName[kTextSize] = {};
    char vendorString[kTextSize] = {};
    char productString[kTextSize] = {};
};
