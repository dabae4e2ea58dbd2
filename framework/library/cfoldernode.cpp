#include "cfoldernode.h"

std::string CFolderNode::getName()
{
    return name.empty() ? CFile::getName(true) : name;
}
