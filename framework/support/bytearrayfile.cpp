#include "bytearrayfile.h"

#include "cfile.h"

#include <cstdio>

namespace
{
constexpr const char* kBanner = "// Automatically generated file. Don't edit!\n\n";
constexpr const char* kRule =
    "//-----------------------------------------------------------------------------\n";
constexpr size_t kBytesPerLine = 16;

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Closes the file; false when anything written to it was lost.
bool finish(std::FILE* file)
{
    const bool failed = std::ferror(file) != 0;
    return std::fclose(file) == 0 && !failed;
}
} // namespace

bool writeBinaryFileToByteArrayFile(const std::string& inputPath, const std::string& definitionPath,
                                    const std::string& declarationPath, bool append)
{
    // Finding only: a mistyped input path must not leave an empty file behind.
    CFile input(inputPath, kFileFind);
    if (input.open(kFileReadOnly) != kFileNoError)
        return false;
    const std::string name = input.getName(false);
    uint64_t size = 0;
    std::unique_ptr<uint8_t[]> contents = input.readAll(size);
    input.close();
    if (!contents || size == 0)
        return false;
    return writeBufferToByteArrayFile(contents.get(), static_cast<size_t>(size), definitionPath,
                                      declarationPath, name, append);
}

bool writeBufferToByteArrayFile(const uint8_t* bytes, size_t size, const std::string& definitionPath,
                                const std::string& declarationPath, const std::string& name, bool append)
{
    if (!bytes || size == 0)
        return false;
    const char* mode = append ? "a" : "w";
    std::FILE* definition = std::fopen(definitionPath.c_str(), mode);
    if (!definition)
        return false;
    std::FILE* declaration = std::fopen(declarationPath.c_str(), mode);
    if (!declaration)
    {
        std::fclose(definition);
        return false;
    }

    if (!append)
    {
        std::fprintf(definition, "%s#include \"%s\"\n\n", kBanner, fileNameOf(declarationPath).c_str());
        std::fputs(kBanner, declaration);
    }
    std::fprintf(definition, "%s// %s\n%s", kRule, name.c_str(), kRule);
    std::fprintf(definition, "const size_t k%sSize = %zu;\n\n", name.c_str(), size);
    std::fprintf(definition, "const Byte %s[k%sSize] = {\n", name.c_str(), name.c_str());
    std::fprintf(declaration, "extern const size_t k%sSize;\t// %zu\n", name.c_str(), size);
    std::fprintf(declaration, "extern const Byte %s[];\n\n", name.c_str());

    for (size_t i = 0; i < size; ++i)
    {
        if (i % kBytesPerLine == 0)
        {
            if (i != 0)
                std::fprintf(definition, "\t// %08zu .. %08zu", i - kBytesPerLine, i);
            std::fputs("\n\t", definition);
        }
        std::fprintf(definition, "0x%02X, ", static_cast<unsigned>(bytes[i]));
    }
    std::fputs("\n};\n\n", definition);

    const bool definitionWritten = finish(definition);
    const bool declarationWritten = finish(declaration);
    return definitionWritten && declarationWritten;
}
