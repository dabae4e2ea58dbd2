#include "basenode.h"

#include "codecbase.h"
#include "librarytarget.h"

#include <memory>

CFile* BaseNode::getFile()
{
    if (CFile* own = dynamic_cast<CFile*>(this))
        return own;
    return dynamic_cast<CFile*>(static_cast<CNode*>(getParent()));
}

int64_t BaseNode::decode(LibraryTarget* plugIn)
{
    CFile* file = getFile();
    if (!codec || !plugIn || !file || !file->getFileRef())
        return 0;
    std::unique_ptr<uint8_t[]> buffer;
    uint64_t size = 0;
    const std::string name = file->getName(true);
    int64_t answer = 0;
    if (ParameterHandler* program = plugIn->getTargetProgram())
        answer = codec->decode(this, program, file->getFileRef(), name, buffer, size);
    if (answer == 0)
        answer = codec->decode(this, plugIn, file->getFileRef(), name, buffer, size);
    return answer;
}

int64_t BaseNode::decode(ParameterHandler* handler)
{
    CFile* file = getFile();
    if (!codec || !handler || !file || !file->getFileRef())
        return 0;
    std::unique_ptr<uint8_t[]> buffer;
    uint64_t size = 0;
    return codec->decode(this, handler, file->getFileRef(), file->getName(true), buffer, size);
}

std::string BaseFileNode::getName()
{
    return name.empty() ? CFile::getName(true) : name;
}
