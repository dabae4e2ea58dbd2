/*
 * Hands out a new folder node, whatever reference is passed in.
 */
#include "codecfolder.h"

#include "cfoldernode.h"

CFolderNode* CodecFolder::decode(const FileRef*)
{
    return new CFolderNode();
}
