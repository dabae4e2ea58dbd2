#pragma once

#include "bankcodec.h"

// Bank files (.fxb) of the plug-in with the given identifier. The default bank codec.
class FXBCodec : public BankCodec
{
public:
    explicit FXBCodec(int32_t uniqueID);

    // A bank header carrying this codec's identifier.
    bool canDecodeBuffer(const uint8_t* buffer, uint64_t size) const override;
    // Answers the file's size when the bank was loaded.
    int64_t decode(CNode* node, LibraryTarget* plugIn, const FileRef* reference, const std::string& name,
                   Buffer& buffer, uint64_t& size) override;
    using BankCodec::decode;

    int32_t getUniqueID() const { return uniqueID; }

private:
    int32_t uniqueID;
};
