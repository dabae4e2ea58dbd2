#pragma once

#include "cfile.h"
#include "cnode.h"

// A library folder: a node that is also the folder on disk.
class CFolderNode : public CNode, public CFile
{
public:
    CFolderNode() = default;
    explicit CFolderNode(const FileRef* reference) : CFile(reference) {}

    // The node's own name when it has one, else the folder's.
    std::string getName() override;
    using CFile::getName;
    std::string getFullName() override { return getFullPath(); }
    bool canHaveChildren() const override { return true; }
};
