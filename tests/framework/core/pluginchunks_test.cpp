/*
 * Tests how a plug-in's state is written to and read from chunks. A bank chunk is 128 program
 * blocks, a global block and one byte for the selected program; a program chunk is the bare values
 * and that byte, or the same behind a block header. Tests take a chunk from one instance, feed it
 * whole, cut or edited to another, then compare that instance's own chunk with the expected bytes.
 * This makes a partly applied chunk visible as well as a wrong return value.
 */
#include "byteorder.h"
#include "plugintestsupport.h"
#include "vstpresetheader.h"

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Copies the bytes at once, so a result can still be compared after the plug-in that made it has
// changed or been destroyed.
Bytes chunkOf(PlugIn& plugIn, bool isPreset)
{
    void* data = nullptr;
    const VstInt32 size = plugIn.getChunk(&data, isPreset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

// Reads four bytes without a range check; the offset must leave that many in the chunk.
uint32_t field(const Bytes& chunk, size_t offset)
{
    return readBigEndian32(chunk.data() + offset);
}

// Gives programs 0, 9, 18 up to 126 a name and scattered values, so swapped programs or shifted
// values show in a comparison. Program 9 at index 13, for example, gets (13 + 9) % 128 = 22.
void vary(FullInstance& plugIn)
{
    for (int32_t number = 0; number < 128; number += 9)
    {
        ParameterHandler* program = plugIn.getProgramWithNumber(number);
        program->setName("Program " + std::to_string(number));
        for (int64_t index = 0; index < kTestProgramParameters; index += 13)
            program->setValueReal(index, static_cast<float>((index + number) % 128));
    }
    // Changes the global block too; otherwise its loading could fail unnoticed.
    plugIn.getBank()->getGlobal()->setValueReal(2011, 100.0f);
}
} // namespace

using PlugInChunks = FullInstanceTest;

TEST_F(PlugInChunks, LayoutOfTheBankAndProgramChunks)
{
    FullInstance plugIn;
    plugIn.getProgramWithNumber(0)->setName("Init Program");
    plugIn.setProgram(5);
    const Bytes bank = chunkOf(plugIn, false);
    // A program block is a 60-byte header and 2010 values of 4 bytes, 8100 in all. 128 of them
    // make 1036800, the global block adds 60 + 3 * 4 = 72, and the selection byte brings the sum
    // to 1036873.
    ASSERT_EQ(bank.size(), 1036873u);
    EXPECT_EQ(field(bank, 0), ProgramBlock::kChunkMagic);
    // This size leaves out the first eight bytes of the block: 8100 - 8 = 8092, and for the global
    // block 72 - 8 = 64.
    EXPECT_EQ(field(bank, 4), 8092u);
    EXPECT_EQ(field(bank, 8), ProgramBlock::kOpaqueMagic);
    EXPECT_EQ(field(bank, 12), 1u);
    EXPECT_EQ(field(bank, 24), 2010u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[28])), "Init Program");
    EXPECT_EQ(field(bank, 56), 8040u);
    const size_t global = 128 * 8100;
    EXPECT_EQ(field(bank, global + 4), 64u);
    EXPECT_EQ(field(bank, global + 24), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[global + 28])), "Global");
    EXPECT_EQ(field(bank, global + 56), 12u);
    EXPECT_EQ(bank.back(), 5);

    const Bytes program = chunkOf(plugIn, true);
    // No header here, just 2010 * 4 = 8040 bytes of values and the selection byte.
    ASSERT_EQ(program.size(), 8041u);
    EXPECT_EQ(program.back(), 5);
}

TEST_F(PlugInChunks, ChunksRoundTripByteForByte)
{
    FullInstance source;
    vary(source);
    source.setProgram(9);
    const Bytes bank = chunkOf(source, false);
    const Bytes program = chunkOf(source, true);

    FullInstance target;
    // setChunk takes data that is not const, so it gets a copy and the original stays good for the
    // comparison.
    Bytes copy = bank;
    EXPECT_EQ(target.setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false), 1);
    EXPECT_EQ(target.getProgram(), 9);
    EXPECT_EQ(chunkOf(target, false), bank);

    // A program chunk lands in the current program.
    FullInstance single;
    single.setProgram(3);
    copy = program;
    single.setChunk(copy.data(), static_cast<VstInt32>(copy.size()), true);
    const Bytes back = chunkOf(single, true);
    // The last byte is left out because it names the selected program: 9 in the source, still 3
    // here, since a program chunk does not move the selection.
    EXPECT_EQ(Bytes(back.begin(), back.end() - 1), Bytes(program.begin(), program.end() - 1));
    EXPECT_EQ(back.back(), 3);

    // A bank header in front is skipped.
    Bytes withHeader(BankBlock::kChunkHeaderSize);
    saveBankHeader(withHeader.data(), 128, 9);
    withHeader.insert(withHeader.end(), bank.begin(), bank.end());
    // Comes after the insertion, as the total size is known only then.
    saveBankSize(withHeader.data(), withHeader.size());
    FullInstance headed;
    headed.setChunk(withHeader.data(), static_cast<VstInt32>(withHeader.size()), false);
    EXPECT_EQ(chunkOf(headed, false), bank);
}

TEST_F(PlugInChunks, ShortAndHostileChunksStayInsideTheData)
{
    FullInstance source;
    vary(source);
    const Bytes bank = chunkOf(source, false);
    const Bytes fresh = [] {
        FullInstance untouched;
        return chunkOf(untouched, false);
    }();

    // A cut chunk is refused whole: no program of it arrives and nothing is selected.
    FullInstance target;
    // The lengths lie around the borders of the layout: 59 and 61 on either side of a 60-byte
    // header, 8100 and 8101 at the end of the first program block, one inside the global header,
    // and one lacking just the selection byte.
    for (size_t length : {size_t(1), size_t(59), size_t(61), size_t(8100), size_t(8101), 128 * size_t(8100) + 30,
                          bank.size() - 1})
    {
        Bytes cut(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(target.setChunk(cut.data(), static_cast<VstInt32>(cut.size()), false), 0) << length;
        EXPECT_EQ(target.programSelections, 0) << length;
    }
    EXPECT_EQ(target.getProgram(), 0);
    EXPECT_EQ(chunkOf(target, false), fresh);

    // A global block that claims 5000 values reaches no index past the global block.
    Bytes hostile = bank;
    const size_t global = 128 * 8100;
    writeBigEndian32(&hostile[global + 24], 5000);
    // Adds room for ten more values ahead of the last byte, so the selection byte stays at the
    // end.
    hostile.insert(hostile.end() - 1, 4 * 10, 0x3F);
    FullInstance guarded;
    // The global block holds 2010 to 2012, so 2013 is the first index that surplus values would
    // spill into.
    const float preference = guarded.getParameter(2013);
    EXPECT_EQ(guarded.setChunk(hostile.data(), static_cast<VstInt32>(hostile.size()), false), 0);
    EXPECT_FLOAT_EQ(guarded.getParameter(2013), preference);
    EXPECT_EQ(guarded.getProgram(), 0);

    // A selection byte past the bank selects nothing new.
    Bytes badByte = bank;
    badByte.back() = 200;
    FullInstance selecting;
    selecting.setProgram(4);
    // The chunk itself is still accepted; only the selection of program 200 out of 128 is dropped.
    EXPECT_EQ(selecting.setChunk(badByte.data(), static_cast<VstInt32>(badByte.size()), false), 1);
    EXPECT_EQ(selecting.getProgram(), 4);

    // No data is refused, not read.
    FullInstance empty;
    EXPECT_EQ(empty.setChunk(nullptr, 10, false), 0);
    EXPECT_EQ(empty.setChunk(nullptr, 10, true), 0);
    EXPECT_EQ(chunkOf(empty, false), fresh);
}

// A program chunk may come as one block behind its header, as preset files carry it; the
// header must agree with the bytes and name this plug-in.
TEST_F(PlugInChunks, AProgramChunkInBlockFormIsCheckedWhole)
{
    FullInstance source;
    vary(source);
    const Bytes values = chunkOf(source, true);
    Bytes block(ProgramBlock::kHeaderSize);
    savePresetHeader(block.data(), "Block", 2010);
    block.insert(block.end(), values.begin(), values.end());
    // The block is now 60 + 8041 = 8101 bytes, selection byte included, and the header's size can
    // be filled in.
    savePresetSize(block.data(), block.size());

    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
        VstInt32 answer;
    };
    // Each case overwrites one 32-bit header field of a good block. The first writes the magic
    // that is already there, so it proves that the unedited block loads.
    const Case cases[] = {
        {"whole", 0, ProgramBlock::kChunkMagic, 1},
        {"more values than bytes", ProgramBlock::kParameterCountOffset, 2100, 0},
        {"fewer values than the program", ProgramBlock::kParameterCountOffset, 100, 0},
        {"a size past the end", ProgramBlock::kByteSizeOffset, 9000, 0},
        {"sizes that disagree", ProgramBlock::kChunkSizeOffset, 40, 0},
        {"another plug-in", ProgramBlock::kPlugInIDOffset, 0x41424344, 0},
        {"no chunk magic", ProgramBlock::kChunkMagicOffset, 0, 0},
    };
    for (const Case& c : cases)
    {
        FullInstance target;
        // Taken from a new target for each case, so a refused block has to leave these exact bytes
        // behind.
        const Bytes before = chunkOf(target, true);
        Bytes edited = block;
        writeBigEndian32(&edited[c.offset], c.value);
        EXPECT_EQ(target.setChunk(edited.data(), static_cast<VstInt32>(edited.size()), true), c.answer) << c.what;
        const Bytes after = chunkOf(target, true);
        if (c.answer)
        {
            EXPECT_EQ(Bytes(after.begin(), after.end() - 1), Bytes(values.begin(), values.end() - 1)) << c.what;
            EXPECT_EQ(target.getCurrentProgram()->getName(), "Block");
        }
        else
            EXPECT_EQ(after, before) << c.what;
    }
}
