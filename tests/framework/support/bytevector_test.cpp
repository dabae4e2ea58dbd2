/*
 * Checks the byte container used for MIDI data, together with the table that gives the length of a
 * message from its status byte. The tests cover building and appending, comparing with a wildcard,
 * copying out, hex text in both directions, and splitting a stream into single messages. Most
 * cases sit on an edge: a count past the end, a vector appended to itself, a message cut off
 * before its last byte.
 */
#include "bytevector.h"
#include "midimessage.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
ByteVector bytes(std::initializer_list<uint8_t> list)
{
    return ByteVector(list.begin(), list.size());
}
} // namespace

TEST(MIDIMessageLength, FollowsTheTableForEveryStatus)
{
    // The length includes the status byte, so a note-on (0x90) has 3. System exclusive (0xF0) has
    // no fixed length and answers -1. Bytes below 0x80 get an answer as well: 0x15 gives 3 like
    // 0x90, and 0x45 gives 2 like 0xC5.
    const std::pair<uint8_t, int32_t> cases[] = {
        {0x90, 3},  {0x80, 3},  {0xAF, 3}, {0xB3, 3}, {0xC5, 2}, {0xD0, 2}, {0xE7, 3},
        {0xF0, -1}, {0x75, -1}, {0x15, 3}, {0x45, 2}, {0xF1, 0}, {0xF2, 3}, {0xF3, 2},
        {0xF6, 1},  {0xF7, 0},  {0xF8, 1}, {0xFA, 1}, {0xFC, 1}, {0xFE, 0}, {0xFF, 0},
    };
    // The cast makes a failure print the status as a hex number instead of a character.
    for (auto [status, length] : cases)
        EXPECT_EQ(getMIDIMessageLength(status), length) << std::hex << int(status);
}

TEST(ByteVector, ConstructorsCopyAndClipToTheSource)
{
    const ByteVector source = bytes({1, 2, 3, 4, 5});
    // The arguments after the source are a start index and a count: two bytes from index 1.
    EXPECT_EQ(ByteVector(source, 1, 2), bytes({2, 3}));
    EXPECT_EQ(ByteVector(source, 2, 0), bytes({3, 4, 5})) << "count 0 takes the rest";
    EXPECT_EQ(ByteVector(source, 3, 10), bytes({4, 5})) << "a count past the end stops there";
    EXPECT_TRUE(ByteVector(source, 9, 1).empty());

    ByteVector grown = source;
    // The vector is both source and target. Growing may move its storage, so the bytes must not be
    // read through an address that has become stale.
    grown.push_back(grown, 0, 0);
    EXPECT_EQ(grown, bytes({1, 2, 3, 4, 5, 1, 2, 3, 4, 5})) << "appending itself";
    // The same danger through a raw pointer: indexes 8 and 9 hold 4 and 5, which become the last
    // two of 12 bytes.
    grown.push_back(grown.data() + 8, 2);
    EXPECT_EQ(grown.size(), 12u);
    EXPECT_EQ(grown[11], 5);
}

TEST(ByteVector, Appends7BitGroupsMostSignificantFirst)
{
    // 8192 is 64 * 128, hence 0x40, 0x00. Two groups hold 14 bits, so the single set bit of 0x4000
    // is lost. A full 32-bit value fills four groups and leaves 4 bits, 0x0F, for the fifth; a
    // sixth group is padded with zero.
    const struct
    {
        uint32_t value;
        int32_t count;
        ByteVector expected;
    } cases[] = {
        {8192, 2, bytes({0x40, 0x00})},
        {0x3FFF, 2, bytes({0x7F, 0x7F})},
        {0x4000, 2, bytes({0x00, 0x00})},
        {0x1234, 0, bytes({})},
        {0xFFFFFFFF, 6, bytes({0x00, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F})},
    };
    for (const auto& c : cases)
    {
        ByteVector vector;
        vector.push_back7bit(c.value, c.count);
        EXPECT_EQ(vector, c.expected) << c.value << " in " << c.count;
    }
}

TEST(ByteVector, ComparesWithAWildcardAndBoundsBothSides)
{
    // 0xF1 is the wildcard and matches any byte, on whichever side it stands.
    EXPECT_EQ(bytes({0x90, 0xF1, 0x7F}).compare(bytes({0x90, 0x3C, 0x7F}), 0, 0), 0);
    EXPECT_EQ(bytes({0x90, 0x3C, 0x7F}).compare(bytes({0xF1, 0xF1, 0x7F}), 0, 0), 0);
    EXPECT_EQ(bytes({0x90, 0x3C}).compare(bytes({0x90, 0x3D}), 0, 0), -1);
    EXPECT_EQ(bytes({0x90, 0x3E}).compare(bytes({0x90, 0x3D}), 0, 0), 1);
    // A side that runs out before the count is treated as the greater one, the reverse of
    // dictionary order, so do not use these results to sort by prefix.
    EXPECT_EQ(bytes({0x90}).compare(bytes({0x90, 0x3C}), 0, 2), 1) << "this ends first";
    EXPECT_EQ(bytes({0x90, 0x3C}).compare(bytes({0x90}), 0, 2), -1) << "the other ends first";
    // The index applies to the argument only: its bytes from 1 on are set against this vector from
    // its start.
    EXPECT_EQ(bytes({0x3C, 0x64}).compare(bytes({0x90, 0x3C, 0x64}), 1, 0), 0) << "from an index";
    EXPECT_EQ(bytes({0x3C}).compare(bytes({0x90}), 1, 0), 0) << "nothing left to compare";
    // An index equal to the size leaves nothing to compare and gives 0, as above; one beyond it is
    // a mismatch.
    EXPECT_EQ(bytes({0x3C}).compare(bytes({0x90}), 5, 0), -1) << "an index past the end";
    const uint8_t raw[] = {0x90, 0x3C};
    // The count of 2 ends the comparison before the extra 0x00.
    EXPECT_EQ(bytes({0x90, 0x3C, 0x00}).compare(raw, 2), 0);
}

TEST(ByteVector, CopiesOutWithinTheRoom)
{
    const ByteVector source = bytes({1, 2, 3});
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(source.copyToBuffer(buffer, 2), 2u);
    EXPECT_EQ(buffer[1], 2);
    EXPECT_EQ(buffer[2], 9) << "nothing past the room";
    EXPECT_EQ(source.copyToBuffer(buffer, sizeof buffer), 3u);

    size_t size = 0;
    // The size comes back through the argument, and the caller owns the buffer.
    std::unique_ptr<uint8_t[]> made = source.createBuffer(size);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(made[2], 3);
}

TEST(ByteVector, HexTextBothWays)
{
    EXPECT_EQ(bytes({0xF0, 0x7E, 0x00}).createHexString(), "F07E00");
    EXPECT_EQ(ByteVector().createHexString(), "");
    // Two adjacent digits make a byte, and a digit left alone makes one by itself: "a,b" gives
    // 0x0A, 0x0B. Other characters only separate, including the two bytes of a UTF-8 letter.
    const struct
    {
        std::string text;
        ByteVector expected;
    } cases[] = {
        {"F0 7e 0", bytes({0xF0, 0x7E, 0x00})},
        {"F07E00", bytes({0xF0, 0x7E, 0x00})},
        {"a,b", bytes({0x0A, 0x0B})},
        {"xyz \xC3\xA9", bytes({})},
        {"1", bytes({0x01})},
    };
    for (const auto& c : cases)
    {
        ByteVector vector;
        vector.push_backHex(c.text);
        EXPECT_EQ(vector, c.expected) << c.text;
    }
}

TEST(ByteVector, SplitsAStreamIntoMessages)
{
    // Starts with an old message in it, to show that split clears its output.
    std::vector<ByteVector> out{bytes({0x55})};
    bytes({0x90, 0x3C, 0x64, 0xF0, 0x01, 0x02, 0xF7, 0xC1, 0x05}).split(out);
    ASSERT_EQ(out.size(), 3u) << "out is emptied first";
    EXPECT_EQ(out[0], bytes({0x90, 0x3C, 0x64}));
    EXPECT_EQ(out[1], bytes({0xF0, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(out[2], bytes({0xC1, 0x05}));

    // Split as F8, F2 01 02, F3 01 and FE. The length table answers 0 for 0xFE, yet it must come
    // out as a message of one byte.
    bytes({0xF8, 0xF2, 0x01, 0x02, 0xF3, 0x01, 0xFE}).split(out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], bytes({0xF2, 0x01, 0x02}));
    EXPECT_EQ(out[3], bytes({0xFE}));

    // A message that is cut off at the end is dropped, while the complete ones before it are kept:
    // the first stream yields C1 05 alone.
    const struct
    {
        ByteVector stream;
        size_t messages;
    } cutOff[] = {
        {bytes({0xC1, 0x05, 0x90, 0x3C}), 1}, // a note-on missing its velocity
        {bytes({0xE0}), 0},                   // a status alone
        {bytes({0xF0, 0x01, 0x02}), 0},       // system exclusive without F7
        {bytes({0x01, 0x02, 0xF7}), 1},       // data bytes closed by a stray F7
    };
    for (const auto& c : cutOff)
    {
        c.stream.split(out);
        EXPECT_EQ(out.size(), c.messages) << c.stream.createHexString();
    }
}
