#pragma once

#include "codecbase.h"

class CFolderNode;

// A codec whose files are folders of their own; no codec derives from it yet.
class CodecFolder : public CodecBase
{
public:
    // A new, empty folder node without a reference; the caller owns it.
    virtual CFolderNode* decode(const FileRef* reference);
    using CodecBase::decode;
};
