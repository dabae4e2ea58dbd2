#include "clibraryfilenode.h"

bool CLibraryFileNode::getNextEvent(std::string& name, const uint8_t*& first, int32_t& count, std::string& text1,
                                    std::string& text2)
{
    name.clear();
    text1.clear();
    text2.clear();
    return readEvent(name, first, count, text1, text2);
}

bool CLibraryFileNode::addEvent(const uint8_t* bytes, const std::string& name, int32_t count,
                                const std::string& text1, const std::string& text2)
{
    return writeEvent(bytes, name, count, text1, text2);
}
