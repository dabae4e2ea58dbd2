#pragma once

#include <string>

// A file type of a dialog or codec. The third text (a MIME-like type) is empty everywhere.
class CFileType
{
public:
    CFileType(std::string name, std::string extension, std::string mimeType)
        : name(std::move(name)), extension(std::move(extension)), mimeType(std::move(mimeType))
    {
    }

    std::string name;
    std::string extension;
    std::string mimeType;
};
