#pragma once

#include "basenode.h"

// A leaf for a bank file; a bank carries no named information of its own.
class BankNode : public BaseFileNode
{
public:
    BankNode(const FileRef* reference, CodecBase* codec) : BaseFileNode(reference, codec)
    {
        childrenAllowed = false;
    }

    bool canHaveChildren() const override { return false; }
    std::string getInfo(const std::string&) const override { return std::string(); }
    void setInfo(const std::string&, const std::string&) override {}
};
