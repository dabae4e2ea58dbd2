/*
 * Checks the C++ source text that is generated from raw bytes: a definition file holding the array
 * and its size, and a header that declares both. Small helpers build the expected text. Output
 * made from a buffer is compared as a whole, while output made from named input files is searched
 * for its important parts after a second array was appended. The last test feeds unusable inputs
 * and output paths, and checks that the answer is false and that refused inputs leave no files.
 */
#include "bytearrayfile.h"

#include "filefixture.h"

#include <numeric>
#include <vector>

namespace
{
const std::string kBanner = "// Automatically generated file. Don't edit!\n\n";
const std::string kRule = "//" + std::string(77, '-') + "\n";

// Each byte equals its own index, so byteLine can work out the expected text from positions alone.
// The values would wrap after 255; the tests stay far below that.
std::vector<uint8_t> counting(size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    return bytes;
}

// Every byte is followed by a comma and a space, the last one too: byteLine(16, 1) gives a tab and
// "0x10, ".
std::string byteLine(size_t first, size_t count)
{
    std::string line = "\t";
    for (size_t i = first; i < first + count; ++i)
    {
        // Six characters and the terminator make seven, so this is large enough for values up to
        // 0xFF.
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X, ", unsigned(i));
        line += text;
    }
    return line;
}
} // namespace

class ByteArrayFile : public FileFixture
{
};

TEST_F(ByteArrayFile, LinesHoldSixteenBytesAndEveryFullLineButTheLastEndsWithItsRange)
{
    struct Case
    {
        size_t size;
        std::string bytes;
    };
    // The range comment is decimal and its end is exclusive. With 16 bytes the only line is also
    // the last and has no range; with 17 the first line gets 0 .. 16 and the single byte after it
    // none; with 33 two lines carry ranges.
    const Case cases[] = {
        {16, "\n" + byteLine(0, 16) + "\n};\n\n"},
        {17, "\n" + byteLine(0, 16) + "\t// 00000000 .. 00000016\n" + byteLine(16, 1) + "\n};\n\n"},
        {33, "\n" + byteLine(0, 16) + "\t// 00000000 .. 00000016\n" + byteLine(16, 16) +
                 "\t// 00000016 .. 00000032\n" + byteLine(32, 1) + "\n};\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> bytes = counting(c.size);
        ASSERT_TRUE(writeBufferToByteArrayFile(bytes.data(), bytes.size(), path("out.cpp"), path("out.h"),
                                               "Data", false));
        const std::string size = std::to_string(c.size);
        // The include names out.h alone although the function was given the full path.
        EXPECT_EQ(contents("out.cpp"), kBanner + "#include \"out.h\"\n\n" + kRule + "// Data\n" + kRule +
                                           "const size_t kDataSize = " + size + ";\n\n" +
                                           "const Byte Data[kDataSize] = {\n" + c.bytes);
        EXPECT_EQ(contents("out.h"),
                  kBanner + "extern const size_t kDataSize;\t// " + size + "\nextern const Byte Data[];\n\n");
    }
}

TEST_F(ByteArrayFile, TheArrayIsNamedAfterTheInputFileAndAppendingAddsOneWithoutASecondBanner)
{
    put("art/Logo.bin", "abc");
    put("art/Knob.png", "de");
    ASSERT_TRUE(writeBinaryFileToByteArrayFile(path("art/Logo.bin"), path("art.cpp"), path("art.h"), false));
    // The last argument appends. The first call has to pass false, which starts both files with a
    // banner.
    ASSERT_TRUE(writeBinaryFileToByteArrayFile(path("art/Knob.png"), path("art.cpp"), path("art.h"), true));
    const std::string definition = contents("art.cpp");
    const std::string declaration = contents("art.h");
    // The array name comes from the input's file name without folder or extension: art/Logo.bin
    // becomes Logo and kLogoSize.
    EXPECT_NE(definition.find("const size_t kLogoSize = 3;\n"), std::string::npos);
    EXPECT_NE(definition.find("const Byte Logo[kLogoSize] = {\n\n\t0x61, 0x62, 0x63, \n};\n\n"),
              std::string::npos);
    EXPECT_NE(definition.find("const Byte Knob[kKnobSize] = {\n\n\t0x64, 0x65, \n};\n\n"), std::string::npos);
    EXPECT_EQ(declaration, kBanner + "extern const size_t kLogoSize;\t// 3\nextern const Byte Logo[];\n\n" +
                               "extern const size_t kKnobSize;\t// 2\nextern const Byte Knob[];\n\n");
    // The search starts at 1 to step over the banner at position 0, so a hit would be a second
    // one.
    EXPECT_EQ(definition.find(kBanner, 1), std::string::npos);
    // The one expected include stands before the first mention of Logo; a hit after it would come
    // from the appended part.
    EXPECT_EQ(definition.find("#include", definition.find("Logo")), std::string::npos);
}

TEST_F(ByteArrayFile, NothingToConvertOrNowhereToWriteAnswersFalse)
{
    put("empty.bin", "");
    EXPECT_FALSE(writeBinaryFileToByteArrayFile(path("empty.bin"), path("a.cpp"), path("a.h"), false));
    // An empty input has to be refused before either output is opened, or empty files would be
    // left behind.
    EXPECT_FALSE(present("a.cpp"));
    EXPECT_FALSE(present("a.h"));

    // A mistyped input is not made.
    EXPECT_FALSE(writeBinaryFileToByteArrayFile(path("missing/Logo.bin"), path("a.cpp"), path("a.h"), false));
    EXPECT_FALSE(present("missing"));
    EXPECT_FALSE(present("a.cpp"));

    const uint8_t byte = 1;
    // First a good pointer with no bytes, then a null pointer with a size: either one is enough to
    // refuse.
    EXPECT_FALSE(writeBufferToByteArrayFile(&byte, 0, path("a.cpp"), path("a.h"), "A", false));
    EXPECT_FALSE(writeBufferToByteArrayFile(nullptr, 1, path("a.cpp"), path("a.h"), "A", false));
    EXPECT_FALSE(present("a.cpp"));

    // A declaration that cannot be opened fails the whole conversion, which the caller hears.
    put("Logo.bin", "x");
    EXPECT_FALSE(
        writeBinaryFileToByteArrayFile(path("Logo.bin"), path("a.cpp"), path("nofolder/a.h"), false));
    // The same with the definition file as the one that cannot be opened.
    EXPECT_FALSE(
        writeBinaryFileToByteArrayFile(path("Logo.bin"), path("nofolder/a.cpp"), path("a.h"), false));
}
