#pragma once

#include "codecbase.h"

class BankNode;

// Bank files: admitted to the library on their header alone.
class BankCodec : public CodecBase
{
public:
    bool isPresetCodec() const override { return false; }
    bool isBankCodec() const override { return true; }

    CNode* scan(const FileRef* reference, const std::string& name, Buffer& buffer, uint64_t& size) override;

    virtual BankNode* createBankNode(const FileRef* reference);
};
