#pragma once

#include "presetcodec.h"

// Audio-unit preset files (.aupreset): a property list around the program block. The
// default preset codec, so programs leave the plug-in in this form.
class AUPresetCodec : public PresetCodec
{
public:
    AUPresetCodec();

    int64_t decode(CNode* node, ParameterHandler* handler, const FileRef* reference, const std::string& name,
                   Buffer& buffer, uint64_t& size) override;
    using PresetCodec::decode;
    Buffer code(ParameterHandler* handler, uint64_t& size) override;

protected:
    // Reads of the program block only what the library lists where the block allows it.
    int64_t decodeForScan(CNode* node, ParameterHandler* scratch, const FileRef* reference,
                          const std::string& name, Buffer& buffer, uint64_t& size) override;
};
