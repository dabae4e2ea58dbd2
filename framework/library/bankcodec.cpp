#include "bankcodec.h"

#include "banknode.h"

CNode* BankCodec::scan(const FileRef* reference, const std::string& name, Buffer& buffer, uint64_t& size)
{
    if (!checkBuffer(reference, name, buffer, size) || !isLongEnough(size) ||
        !canDecodeBuffer(buffer.get(), size))
        return nullptr;
    return createBankNode(reference);
}

BankNode* BankCodec::createBankNode(const FileRef* reference)
{
    return new BankNode(reference, this);
}
