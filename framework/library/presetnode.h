#pragma once

#include "basenode.h"

// A leaf for a preset file.
class PresetNode : public BaseFileNode
{
public:
    PresetNode(const FileRef* reference, CodecBase* codec) : BaseFileNode(reference, codec)
    {
        childrenAllowed = false;
    }
};
