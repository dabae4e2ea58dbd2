#pragma once

#include "cfile.h"
#include "cnode.h"

#include <cstdint>

class CodecBase;
class LibraryTarget;
class ParameterHandler;

// A node recognised by a codec.
class BaseNode : public CNode
{
public:
    explicit BaseNode(CodecBase* codec = nullptr) : codec(codec) {}

    CodecBase* getCodec() const { return codec; }

    // A preset into the target's current program, else a bank into the target; non-zero
    // when loaded. The file is read once for both attempts.
    virtual int64_t decode(LibraryTarget* plugIn);
    // Only the preset attempt, into the given program.
    virtual int64_t decode(ParameterHandler* handler);

protected:
    // This node's file, else its parent's; null when neither has one.
    CFile* getFile();

    CodecBase* codec; // not owned
};

// A codec node for one file.
class BaseFileNode : public BaseNode, public CFile
{
public:
    BaseFileNode(const FileRef* reference, CodecBase* codec) : BaseNode(codec), CFile(reference) {}

    // The node's own name when it has one, else the file's name with its extension.
    std::string getName() override;
    using CFile::getName;
};
