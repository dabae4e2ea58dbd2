#pragma once

#include "presetcodec.h"

// Program files (.fxp) of the plug-in with the given identifier.
class FXPCodec : public PresetCodec
{
public:
    explicit FXPCodec(int32_t uniqueID);

    // A program header carrying this codec's identifier.
    bool canDecodeBuffer(const uint8_t* buffer, uint64_t size) const override;
    // A file of another plug-in answers 0 and leaves the program as it was.
    int64_t decode(CNode* node, ParameterHandler* handler, const FileRef* reference, const std::string& name,
                   Buffer& buffer, uint64_t& size) override;
    using PresetCodec::decode;
    Buffer code(ParameterHandler* handler, uint64_t& size) override;

    int32_t getUniqueID() const { return uniqueID; }

protected:
    // Lists a readable program of another plug-in too; only opening it is refused.
    int64_t decodeForScan(CNode* node, ParameterHandler* scratch, const FileRef* reference,
                          const std::string& name, Buffer& buffer, uint64_t& size) override;

private:
    int32_t uniqueID;
};
