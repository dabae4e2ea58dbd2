/*
 * Checks the byte encodings that chunk files use, and then whole chunks in memory and in a real
 * file. Reads answer the bytes used, or 0 when the data are too short; writes to memory answer -1
 * when the buffer is too small. Several tests write back what they have read and expect the same
 * bytes. A chunk's byte order comes from its id or is set by hand.
 */
#include "cfile.h"
#include "filefixture.h"
#include "iffchunk.h"
#include "iffhelpers.h"
#include "iffunknownchunk.h"
#include "mthdchunk.h"

#include <gtest/gtest.h>

#include <vector>

// Each byte carries seven bits, highest group first, and the top bit marks that more follow. 0x80
// is 1 * 128 + 0, hence 0x81 0x00.
TEST(IFFHelpers, VariableLengthNumbersBothWays)
{
    const struct
    {
        uint32_t value;
        std::vector<uint8_t> encoded;
    } cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases)
    {
        uint8_t out[8] = {};
        ASSERT_EQ(writeVarLen(c.value, out), static_cast<int32_t>(c.encoded.size())) << c.value;
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.encoded.size()), c.encoded);
        EXPECT_EQ(varLenSize(c.value), static_cast<int32_t>(c.encoded.size()));
        uint32_t read = 12345;
        EXPECT_EQ(readVarLen(out, c.encoded.size(), read), static_cast<int32_t>(c.encoded.size()));
        EXPECT_EQ(read, c.value);
        // Without its last byte the number has no byte with a clear top bit to end it.
        EXPECT_EQ(readVarLen(out, c.encoded.size() - 1, read), 0) << "cut short by one byte";
    }
    uint8_t out[8] = {};
    // Four bytes hold 28 bits, so 0x0FFFFFFF is the largest number that fits.
    EXPECT_EQ(writeVarLen(0xFFFFFFFF, out), 4) << "never more than four bytes";
    // This spells 1 << 28, the first number that needs a fifth byte. It is refused and the output
    // stays as it was.
    const uint8_t fiveBytes[] = {0x81, 0x80, 0x80, 0x80, 0x00};
    uint32_t value = 7;
    EXPECT_EQ(readVarLen(fiveBytes, sizeof fiveBytes, value), 0);
    EXPECT_EQ(value, 7u);
}

TEST(IFFHelpers, IDsAndNumbersInBothByteOrders)
{
    EXPECT_EQ(compareIFFID("MThd", makeIFFID("MTrk")), -1);
    EXPECT_EQ(compareIFFID(makeIFFID("MTrk"), "MThd"), 1);
    EXPECT_EQ(compareIFFID(makeIFFID("MTrk"), makeIFFID("MTrk")), 0);
    // The literal is split because a hex escape runs on through hex digits, and the A's are such
    // digits.
    EXPECT_EQ(compareIFFID(makeIFFID("\xFF"
                                     "AAA"),
                           "AAAA"),
              1)
        << "bytes compare unsigned";
    EXPECT_EQ(makeIFFID("ab"), (IFFID{'a', 'b', ' ', ' '})) << "short texts are padded with blanks";

    uint8_t out[4];
    IFFID id;
    // The bytes go out last to first, and reading turns them round again.
    EXPECT_EQ(writeLittleEndianIFFID(makeIFFID("SSLB"), out), 4);
    EXPECT_EQ(std::string(out, out + 4), "BLSS");
    readLittleEndianIFFID(out, id);
    EXPECT_EQ(id, makeIFFID("SSLB"));

    writeBigEndianUInt32(0x01020304, out);
    EXPECT_EQ(out[0], 1);
    uint32_t value32 = 0;
    // The bytes 1, 2, 3, 4 are read from the other end, which shows that the two orders really
    // differ.
    readLittleEndianUInt32(out, value32);
    EXPECT_EQ(value32, 0x04030201u);
    writeLittleEndianUInt16(0xABCD, out);
    EXPECT_EQ(out[0], 0xCD);
    uint16_t value16 = 0;
    readBigEndianUInt16(out, value16);
    EXPECT_EQ(value16, 0xCDAB);
    EXPECT_TRUE(isEven(4));
    EXPECT_EQ(makeEven(5), 6u);
    EXPECT_EQ(makeEven(6), 6u);
}

namespace
{
// Detects its byte order from a reversed id, as little-endian chunk files store them.
struct ReversedChunk : IFFUnknownChunk
{
    // The id arrives here as stored, before it is turned round, so the comparison is with BLSS and
    // not SSLB.
    bool checkIsLittleEndian(const IFFID& id) const override { return compareIFFID(id, "BLSS") == 0; }
    bool shouldReverseChunkID() const override { return true; }
};
} // namespace

TEST(IFFChunk, HeadersFollowTheChunksByteOrder)
{
    const uint8_t little[] = {'B', 'L', 'S', 'S', 3, 0, 0, 0, 'x', 'y', 'z'};
    ReversedChunk chunk;
    // Eight header bytes plus the three of the payload; the odd length adds no padding byte.
    ASSERT_EQ(chunk.read(little, sizeof little), 11);
    EXPECT_TRUE(chunk.getIsLittleEndian());
    EXPECT_EQ(chunk.getID(), makeIFFID("SSLB"));
    EXPECT_EQ(chunk.getLength(), 3u);
    EXPECT_EQ(chunk.getData(), (std::vector<uint8_t>{'x', 'y', 'z'}));

    uint8_t out[16] = {};
    EXPECT_EQ(chunk.write(out, 10), -1);
    ASSERT_EQ(chunk.write(out, sizeof out), 11);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 11), std::vector<uint8_t>(little, little + 11));

    IFFChunk plain("FORM");
    plain.setLength(0x01020304);
    EXPECT_EQ(plain.writeChunkHeader(out, 7), -1);
    ASSERT_EQ(plain.writeChunkHeader(out, 8), 8);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{'F', 'O', 'R', 'M', 1, 2, 3, 4}));
    plain.setIsLittleEndian(true);
    plain.writeChunkHeader(out, 8);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{'F', 'O', 'R', 'M', 4, 3, 2, 1}))
        << "the base class never reverses its id";
}

TEST(IFFChunk, ReadersStayInsideTheBytesGiven)
{
    const uint8_t chunk[] = {'D', 'A', 'T', 'A', 0, 0, 0, 4, 1, 2, 3, 4};
    IFFUnknownChunk raw;
    EXPECT_EQ(raw.read(chunk, 7), 0) << "a header cut short";
    EXPECT_EQ(raw.read(chunk, 11), 0) << "a payload cut short";
    EXPECT_TRUE(raw.getData().empty());
    EXPECT_EQ(raw.read(chunk, sizeof chunk), 12);

    const uint8_t huge[] = {'D', 'A', 'T', 'A', 0xFF, 0xFF, 0xFF, 0xFF};
    // In 32 bits 8 + 0xFFFFFFFF wraps to 7, which would pass as fitting into these eight bytes.
    EXPECT_EQ(raw.read(huge, sizeof huge), 0) << "a length near 4 GiB does not wrap";

    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xE0};
    MTHdChunk midi;
    EXPECT_EQ(midi.read(header, 13), 0);
    EXPECT_EQ(midi.trackCount, 0) << "nothing read from a header cut short";
    ASSERT_EQ(midi.read(header, sizeof header), 14);
    EXPECT_EQ(midi.format, 1);
    EXPECT_EQ(midi.trackCount, 3);
    EXPECT_EQ(midi.division, 480);
    // The chunk is complete, but its two bytes have room for the format alone.
    const uint8_t tooShort[] = {'M', 'T', 'h', 'd', 0, 0, 0, 2, 0, 1};
    EXPECT_EQ(MTHdChunk().read(tooShort, sizeof tooShort), 0) << "a header without its three fields";
    const uint8_t other[] = {'R', 'I', 'F', 'F', 0, 0, 0, 2, 0, 1};
    MTHdChunk notMidi;
    // Another id is no error: 8 + 2 bytes count as used, and the division keeps its default of 96.
    EXPECT_EQ(notMidi.read(other, sizeof other), 10) << "another chunk is stepped over";
    EXPECT_EQ(notMidi.division, 96);

    uint8_t out[14];
    EXPECT_EQ(midi.write(out, 13), -1);
    ASSERT_EQ(midi.write(out, sizeof out), 14);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 14), std::vector<uint8_t>(header, header + 14));
}

using IFFChunkFile = FileFixture;

TEST_F(IFFChunkFile, ChunksThroughAFileAreSizedByTheirHeader)
{
    CFile file(path("chunks.bin"), kFileFindOrCreateFile);
    ASSERT_EQ(file.open(kFileReadWrite), kFileNoError);
    // The first chunk ends at byte 11. The second claims 0x100, or 256, payload bytes and has one.
    const uint8_t bytes[] = {'D', 'A', 'T', 'A', 0, 0, 0, 3, 7, 8, 9, 'L', 'O', 'N', 'G', 0, 0, 1, 0, 1};
    ASSERT_EQ(file.write(bytes, sizeof bytes), sizeof bytes);
    file.seek(kFileSeekFromStart, 0);

    IFFUnknownChunk first;
    EXPECT_EQ(first.readChunkHeader(&file), 8);
    EXPECT_EQ(file.getPosition(), 0) << "the header is read in place";
    ASSERT_EQ(first.read(&file), 11);
    EXPECT_EQ(first.getData(), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(file.getPosition(), 11);

    IFFUnknownChunk second;
    EXPECT_EQ(second.read(&file), 0) << "a length past the file's end";
    // The position is still at the refused chunk's header, so nothing of it counts as consumed.
    EXPECT_EQ(file.getPosition(), 11);

    CFile out(path("out.bin"), kFileFindOrCreateFile);
    ASSERT_EQ(out.open(kFileReadWrite), kFileNoError);
    EXPECT_EQ(first.write(&out), 11);
    MTHdChunk cut;
    // The three 16-bit fields need six bytes, so a length of 2 cannot match.
    cut.setLength(2);
    EXPECT_EQ(cut.write(&out), 0) << "a header that does not encode to its length is not written";
    // Still the eleven bytes of the first chunk, so no part of the refused header was written.
    EXPECT_EQ(out.getSize(), 11u);
    out.close();
    file.close();
}
