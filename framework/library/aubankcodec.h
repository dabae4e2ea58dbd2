#pragma once

#include "bankcodec.h"

// Audio-unit bank files: a property list around a bank image. No plug-in adds one.
class AUBankCodec : public BankCodec
{
public:
    AUBankCodec();

    int64_t decode(CNode* node, LibraryTarget* plugIn, const FileRef* reference, const std::string& name,
                   Buffer& buffer, uint64_t& size) override;
    using BankCodec::decode;
};
