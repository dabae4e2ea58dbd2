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
};
