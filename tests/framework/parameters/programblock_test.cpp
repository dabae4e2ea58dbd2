/*
 * Checks the byte form of a program: what a handler writes, and what another handler makes of it
 * when it is whole, cut short or altered. A full block is a 60-byte header with big-endian fields
 * followed by one entry per type, and the bare form is the entries alone. Values set on one
 * handler are written through a helper that asks for the size first, then read into a fresh
 * handler. The type sets are built once and shared between tests, so a test should change handlers
 * and not the sets.
 */
#include "byteorder.h"
#include "filecontents.h"
#include "parameterhandler.h"
#include "pluginidentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// A 0..127 row, a row without range, a 0..1 row, and a text row for the text entries.
ParameterTypeSet& mixedTypes(bool withText)
{
    // Each set is built on first use and kept until the process ends, so handlers may refer to it
    // at any time. `withText` selects the element: false is 0, true is 1.
    static ParameterTypeSet* sets[2] = {};
    ParameterTypeSet*& set = sets[withText];
    if (!set)
    {
        set = new ParameterTypeSet();
        set->addParameterType(0, 0, "Osc 1 Octave", "", 0, 0.0f, 0.0f, 127.0f)->setStepCount(128.0f);
        // A span of ±1e10 counts as no range, so this slot's values are written as they are, while
        // slot 0 is scaled to 0..1.
        set->addParameterType(0, 1, "Free", "", 0, 0.0f, -1e10f, 1e10f);
        set->addParameterType(0, 2, "Level", "", 0, 1.0f, 0.0f, 1.0f);
        if (withText)
            set->addParameterType(0, 3, "Comment", "", 2, 0.0f, 0.0f, 1.0f);
    }
    return *set;
}

ParameterTypeSet& manyTypes()
{
    static ParameterTypeSet* set = [] {
        auto* types = new ParameterTypeSet();
        // 2010 entries of four bytes give a body of 8040 bytes, which the size checks rely on.
        for (int k = 0; k < 2010; ++k)
            types->addParameterType(0, k, "P" + std::to_string(k), "", 0, 0.0f, 0.0f, 127.0f)->setStepCount(128);
        return types;
    }();
    return *set;
}

Bytes write(ParameterHandler& handler, bool withHeader)
{
    // With a null buffer writeBuffer only answers the size it needs; the second call must then
    // fill exactly that many bytes.
    Bytes block(handler.writeBuffer(nullptr, 0, withHeader));
    EXPECT_EQ(handler.writeBuffer(block.data(), block.size(), withHeader), block.size());
    return block;
}

uint32_t field(const Bytes& block, size_t offset)
{
    // The caller has to make sure that four bytes exist at `offset`.
    return readBigEndian32(block.data() + offset);
}
} // namespace

TEST(ProgramBlock, GoldenBytesOfASmallBlock)
{
    ParameterHandler handler(&mixedTypes(false), 0, 0, "", "");
    handler.setName("Init");
    handler.setValueReal(0, 64.0f);
    handler.setValueReal(1, -2.5f);
    handler.setValueReal(2, 0.5f);

    const Bytes expected = {
        'C', 'c', 'n', 'K', 0, 0, 0, 64,       // byte size: 72 - 8
        'F', 'P', 'C', 'h', 0, 0, 0, 1,        // format version
        'M', 'r', 'v', 'a', 0, 1, 8, 0,        // identifier, version 0x10800
        0, 0, 0, 3,                            // parameter count
        'I', 'n', 'i', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // name, 28 bytes
        0, 0, 0, 12,                           // chunk size: 72 - 60
        0x3F, 0x01, 0x02, 0x04,                // 64/127
        0xC0, 0x20, 0x00, 0x00,                // -2.5 passes unconverted
        0x3F, 0x00, 0x00, 0x00,                // 0.5
    };
    EXPECT_EQ(write(handler, true), expected);
    // The bare form begins at byte 60: 28 bytes of fixed fields, 28 of name and 4 of chunk size
    // come before it.
    EXPECT_EQ(write(handler, false), Bytes(expected.begin() + 60, expected.end()));
    EXPECT_EQ(field(expected, 16), static_cast<uint32_t>(kPlugInUniqueID));
}

TEST(ProgramBlock, SizesOfAFullProgram)
{
    ParameterHandler handler(&manyTypes(), 0, 0, "", "");
    handler.setName("Init Program");
    handler.setValueReal(0, 64.0f);
    const Bytes block = write(handler, true);
    // 60 header bytes plus 2010 * 4 make 8100. The size field leaves out the first 8 bytes and
    // says 8092; the chunk size covers the entries alone and says 8040.
    ASSERT_EQ(block.size(), 8100u);
    EXPECT_EQ(field(block, 4), 8092u);
    EXPECT_EQ(field(block, 24), 2010u);
    EXPECT_EQ(field(block, 56), 8040u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[28])), "Init Program");
    EXPECT_EQ(field(block, 60), 0x3F010204u);

    const Bytes bare = write(handler, false);
    ASSERT_EQ(bare.size(), 8040u);
    EXPECT_EQ(field(bare, 0), 0x3F010204u);

    // A buffer too short for the block gets nothing.
    Bytes shortBuffer(8099, 0xAA);
    // One byte too few must answer 0 and leave the first byte as it was, so the size has to be
    // checked before writing starts.
    EXPECT_EQ(handler.writeBuffer(shortBuffer.data(), shortBuffer.size(), true), 0u);
    EXPECT_EQ(shortBuffer[0], 0xAA);

    ParameterHandler copy(&manyTypes(), 0, 0, "", "");
    EXPECT_EQ(copy.readBuffer(block.data(), block.size()), 8100u);
    EXPECT_EQ(copy.getName(), "Init Program");
    EXPECT_FLOAT_EQ(copy.getValueReal(0), 64.0f);
    // Bare data has no magic, so the reader takes values from byte 0 on and uses up all 8040
    // bytes.
    EXPECT_EQ(copy.readBuffer(bare.data(), bare.size()), 8040u);
}

TEST(ProgramBlock, LongNamesKeepTwentySevenCharacters)
{
    ParameterHandler handler(&mixedTypes(false), 0, 0, "", "");
    handler.setName("abcdefghijklmnopqrstuvwxyz0123");
    const Bytes block = write(handler, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[28])), "abcdefghijklmnopqrstuvwxyz0");
    // The name field covers bytes 28 to 55. 27 of the 30 characters fit, and byte 55 stays free
    // for the closing zero.
    EXPECT_EQ(block[55], 0);

    // A reader takes all 28 bytes when a foreign writer filled them.
    Bytes full = block;
    std::memset(&full[28], 'x', 28);
    ParameterHandler reader(&mixedTypes(false), 0, 0, "", "");
    // No zero ends this name inside its field, so the reader has to stop after 28 bytes by itself
    // and not run on into the chunk size.
    reader.readBuffer(full.data(), full.size());
    EXPECT_EQ(reader.getName(), std::string(28, 'x'));
}

TEST(ProgramBlock, TextEntriesRoundTrip)
{
    ParameterHandler handler(&mixedTypes(true), 0, 0, "", "");
    handler.getParameter(3)->setStringValue("warm pad");
    handler.setValueReal(1, 1e6f);
    const Bytes block = write(handler, false);
    // Three floats take 12 bytes; "warm pad" takes 8 and its zero one more.
    EXPECT_EQ(block.size(), 12u + 9u);

    ParameterHandler reader(&mixedTypes(true), 0, 0, "", "");
    EXPECT_EQ(reader.readBuffer(block.data(), block.size()), block.size());
    EXPECT_EQ(reader.getParameter(3)->getStringValue(), "warm pad");
    EXPECT_FLOAT_EQ(reader.getValueReal(1), 1e6f);

    // A text that runs to the end of the data without its zero is taken as far as it goes.
    Bytes cut(block.begin(), block.end() - 3);
    ParameterHandler cutReader(&mixedTypes(true), 0, 0, "", "");
    EXPECT_EQ(cutReader.readBuffer(cut.data(), cut.size()), cut.size());
    // The cut removed the zero, the "d" and the "a", so 18 bytes and "warm p" are left.
    EXPECT_EQ(cutReader.getParameter(3)->getStringValue(), "warm p");
}

TEST(ProgramBlock, ReaderFormsAndHostileBlocks)
{
    ParameterHandler source(&mixedTypes(false), 0, 0, "", "");
    source.setName("Source");
    source.setValueReal(0, 100.0f);
    source.setValueReal(1, 7.0f);
    source.setValueReal(2, 0.25f);
    const Bytes block = write(source, true);

    struct Case
    {
        const char* what;
        Bytes data;
        size_t answer;
        float octave; // what slot 0 holds afterwards (starts at 5)
        std::string name;
    };
    Bytes shortHeader = block;
    std::memcpy(&shortHeader[8], "FxCk", 4);
    // The short form has no chunk size field, so its four bytes go and the values start at byte
    // 56: 72 - 4 = 68.
    shortHeader.erase(shortHeader.begin() + 56, shortHeader.begin() + 60);
    Bytes foreign = block;
    std::memcpy(&foreign[8], "XXXX", 4);
    Bytes lying = block;
    // The field now claims almost 4 GiB, and the answer must still be limited to the 72 bytes
    // present.
    writeBigEndian32(&lying[4], 0xFFFFFFF0u);
    Bytes zeroSize = block;
    writeBigEndian32(&zeroSize[4], 0);
    Bytes nanValue = block;
    writeBigEndianFloat(&nanValue[60], std::nanf(""));
    Bytes infValue = block;
    writeBigEndianFloat(&infValue[60], INFINITY);

    // With the foreign magic, three floats are read from the start, hence 12; the letters "CcnK"
    // as a float are about 227, which ends at slot 0's maximum of 127. The truncated body still
    // has its whole header, so the name is taken, but its two remaining bytes make no value and
    // slot 0 stays at 5.
    const Case cases[] = {
        {"full block", block, 72, 100, "Source"},
        {"short header", shortHeader, 68, 100, "Source"},
        // An unknown magic means no header: the first bytes are read as values.
        {"foreign magic", foreign, 12, 127, ""},
        {"size beyond the data", lying, block.size(), 100, "Source"},
        {"size 0 answers what was read", zeroSize, 72, 100, "Source"},
        {"truncated body", Bytes(block.begin(), block.begin() + 62), 62, 5, "Source"},
        {"truncated header", Bytes(block.begin(), block.begin() + 40), 40, 5, ""},
        {"a few bytes", Bytes(block.begin(), block.begin() + 3), 0, 5, ""},
        {"NaN is not stored", nanValue, 72, 5, "Source"},
        {"infinity is not stored", infValue, 72, 5, "Source"},
    };
    for (const auto& c : cases)
    {
        ParameterHandler reader(&mixedTypes(false), 0, 0, "", "");
        // 5 is neither the default nor the value in the block, so it shows whether slot 0 was left
        // alone.
        reader.setValueReal(0, 5.0f);
        EXPECT_EQ(reader.readBuffer(c.data.data(), c.data.size()), c.answer) << c.what;
        EXPECT_FLOAT_EQ(reader.getValueReal(0), c.octave) << c.what;
        EXPECT_EQ(reader.getName(), c.name) << c.what;
        for (int64_t index = 0; index < 3; ++index)
            EXPECT_TRUE(std::isfinite(reader.getValueReal(index))) << c.what;
    }
    ParameterHandler reader(&mixedTypes(false), 0, 0, "", "");
    EXPECT_EQ(reader.readBuffer(nullptr, 100), 0u);
}

TEST(ProgramBlock, ReadsABlockWrittenFromThePublishedLayout)
{
    std::vector<uint8_t> data;
    // The path is a macro defined outside this source. If the file can't be read the test ends
    // here, since the checks below need its bytes.
    ASSERT_TRUE(readFileContents(MORVA_PYTHON_BLOCK, data));
    ParameterHandler reader(&mixedTypes(false), 0, 0, "", "");
    EXPECT_EQ(reader.readBuffer(data.data(), data.size()), data.size());
    EXPECT_EQ(reader.getName(), "Python Fixture");
    EXPECT_FLOAT_EQ(reader.getValueReal(0), 64.0f);
    EXPECT_FLOAT_EQ(reader.getValueReal(1), 12345.5f);
    EXPECT_FLOAT_EQ(reader.getValueReal(2), 0.25f);

    // And our own writer gives the same bytes for the same program.
    EXPECT_EQ(write(reader, true), data);
}
