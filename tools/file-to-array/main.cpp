// Turns a file into a C++ definition file and declaration file holding its bytes.
//
//   file-to-array [--append | --force] INPUT DEFINITION DECLARATION
//
// Existing output files are left alone unless --force (replace them) or --append (add a
// further array to them) is given.

#include "bytearrayfile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{
int usage()
{
    std::fputs("usage: file-to-array [--append | --force] INPUT DEFINITION DECLARATION\n", stderr);
    return 2;
}

bool exists(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    bool append = false;
    bool force = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first)
    {
        if (std::strcmp(argv[first], "--append") == 0)
            append = true;
        else if (std::strcmp(argv[first], "--force") == 0)
            force = true;
        else
            return usage();
    }
    if (argc - first != 3 || (append && force))
        return usage();
    // The framework's files take absolute paths.
    std::error_code ignored;
    const std::string input = std::filesystem::absolute(argv[first], ignored).string();
    const std::string definition = argv[first + 1];
    const std::string declaration = argv[first + 2];
    if (!append && !force)
    {
        for (const std::string& output : {definition, declaration})
        {
            if (exists(output))
            {
                std::fprintf(stderr, "file-to-array: %s exists (--force replaces it, --append adds to it)\n",
                             output.c_str());
                return 1;
            }
        }
    }
    if (!writeBinaryFileToByteArrayFile(input, definition, declaration, append))
    {
        std::fprintf(stderr, "file-to-array: could not convert %s (missing, empty or unwritable output)\n",
                     input.c_str());
        return 1;
    }
    return 0;
}
