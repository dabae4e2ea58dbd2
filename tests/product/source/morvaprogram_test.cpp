/*
 * Checks how a sound program of 2010 values, four parts of 501 rows followed by a few shared ones,
 * is set up, indexed, written to a block and read back. Most tests build a block, edit some values
 * at known indexes, turn it into big-endian bytes and read it into a fresh program, then look at
 * real or normalized values. Blocks come with or without a 60-byte header and may carry format
 * versions 1 to 9; a program reports version 9 after reading. Helper programs supply the scaling
 * between real and normalized values, so tests can state rows in real units.
 */
#include "byteorder.h"
#include "morvabank.h"
#include "morvaparametertables.h"
#include "morvaprogram.h"
#include "pluginidentity.h"
#include "programfactory.h"
#include "xprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Each call gives a program of its own, so no test inherits values from another. The caller owns
// it through the returned pointer.
std::unique_ptr<MorvaProgram> newProgram()
{
    // The cast is unchecked: it holds only as long as the factory builds a MorvaProgram.
    return std::unique_ptr<MorvaProgram>(static_cast<MorvaProgram*>(createProgram()));
}

// The normalized values a block carries, to be edited before it is written out.
struct Block
{
    std::vector<float> values;

    // Starts from the values of a new program, so a test need only edit the rows it is about. The
    // version goes in last because the copied values already hold the current one.
    explicit Block(int32_t version)
    {
        auto program = newProgram();
        for (int64_t i = 0; i < kNumProgramParameters; ++i)
            values.push_back(program->getValueNormalized(i));
        // Index 1 carries the version as a normalized value on a 127-step scale: version 5 is
        // stored as 5 / 127, about 0.039.
        values[1] = static_cast<float>(version) / 127.0f;
    }

    // Sets a row in every part to a real value.
    void setRow(int64_t row, float real)
    {
        auto program = newProgram();
        for (int64_t part = 0; part < kNumParts; ++part)
        {
            // Parts lie one behind the other, so row 10 of part 2 is index 2 * 501 + 10 = 1012.
            const int64_t index = part * kNumPartParameters + row;
            values[static_cast<size_t>(index)] = program->convertRealToNormalValue(index, real);
        }
    }

    // Gives the block without a header: four bytes a value, big-endian, 8040 bytes for 2010
    // values. Whatever length values has at this moment is written, which lets a test lengthen the
    // block first.
    Bytes bytes() const
    {
        Bytes out(values.size() * 4);
        for (size_t i = 0; i < values.size(); ++i)
            writeBigEndianFloat(&out[4 * i], values[i]);
        return out;
    }
};

// Reads a part's row in its own units, while normal() below reads the same row as the fraction
// that blocks store.
float real(MorvaProgram& program, int64_t part, int64_t row)
{
    return program.getValueReal(part * kNumPartParameters + row);
}

float normal(MorvaProgram& program, int64_t part, int64_t row)
{
    return program.getValueNormalized(part * kNumPartParameters + row);
}
} // namespace

TEST(MorvaProgram, ANewProgramIsTheInitialSound)
{
    auto program = newProgram();
    EXPECT_EQ(program->getNumParameters(), 2010u);
    EXPECT_FLOAT_EQ(program->getValueReal(kRowPartActive), 1.0f);
    // 632 is 501 + 131, the part switch of part 1: a new program sounds with part 0 on and part 1
    // off.
    EXPECT_FLOAT_EQ(program->getValueReal(632), 0.0f);
    EXPECT_FLOAT_EQ(program->getValueReal(kRowFormatVersion), 9.0f);
    EXPECT_EQ(program->getInfo(kCategory), "Init");
    std::string name;
    // The sound name takes one character code per row. It fills all 16 rows, so the expected text
    // ends in a space.
    for (int64_t row = kRowSoundName; row < kRowSoundName + kSoundNameLength; ++row)
        name.push_back(static_cast<char>(program->getValueAsLong(row)));
    EXPECT_EQ(name, "Init Sound V1.3 ");
}

TEST(MorvaProgram, CategoryLivesInTheCategoryRows)
{
    auto program = newProgram();
    program->setInfo(kCategory, "Pad");
    // The four codes are P, a, d and a space: a shorter category is padded to its four rows, and
    // the padding comes back when it is read.
    for (auto [index, code] : {std::pair{497, 80}, {498, 97}, {499, 100}, {500, 32}})
        EXPECT_FLOAT_EQ(program->getValueReal(index), static_cast<float>(code));
    EXPECT_EQ(program->getInfo(kCategory), "Pad ");

    // Control characters and codes from 128 on become spaces.
    program->setInfo(kCategory, std::string("\x01\xC3\xA9z"));
    // Replacement works byte by byte, so the two-byte letter in the middle becomes two spaces and
    // only the z remains.
    EXPECT_EQ(program->getInfo(kCategory), "   z");

    // The author is free of the four-character limit and comes back unpadded.
    program->setInfo(kAuthor, "Someone");
    EXPECT_EQ(program->getInfo(kAuthor), "Someone");
}

TEST(MorvaProgram, PartRowsAndPlainIndexes)
{
    auto program = newProgram();
    EXPECT_EQ(program->convertPartIndexToPlainIndex(2, 10), 1012);
    // 600 is beyond the 501 rows of a part, so it is taken as a plain index already and the part
    // is ignored.
    EXPECT_EQ(program->convertPartIndexToPlainIndex(1, 600), 600);
    // Index 2005 selects the current part. Part -1 below means that one, which gives 3 * 501 + 5 =
    // 1508.
    program->setValueReal(2005, 3.0f);
    EXPECT_EQ(program->getCurrentPart(), 3);
    EXPECT_EQ(program->convertPartIndexToPlainIndex(-1, 5), 1508);
}

// The bank reports a single part, and asking for part 3 must reach the same program as part 0.
// Indexes below 2010 belong to the selected program, those from 2010 on to the global values.
TEST(MorvaBank, EveryPartReadsTheOneSlot)
{
    std::unique_ptr<Bank> bank(createBank(4, 4));
    EXPECT_EQ(bank->getNumParts(), 1);
    EXPECT_EQ(bank->getParameterHandler(3, 2011), bank->getGlobal());
    EXPECT_EQ(bank->getParameterHandler(3, 1510), bank->getProgramWithNumber(0));
    bank->setProgram(0, 2);
    // The handler is looked up anew after the change of program; one fetched earlier would still
    // be program 0.
    EXPECT_EQ(bank->getParameterHandler(3, 1510), bank->getProgramWithNumber(2));
    EXPECT_EQ(bank->getParameterIndex(0, "Master Tune"), 2010);
    EXPECT_EQ(bank->getParameterIndex(0, "Part Active"), kRowPartActive);
    EXPECT_FLOAT_EQ(bank->getValueReal(0, 2010), 64.0f);
}

TEST(MorvaProgram, CurrentBlocksReadBackAsWritten)
{
    auto source = newProgram();
    // The pattern spreads values over 0 to 1 so that neighbours differ: index 2 gets 0.74, index 3
    // gets 0.10. A row read from the wrong place therefore tends to show. It starts at 2 to leave
    // the stored version alone.
    for (int64_t i = 2; i < kNumProgramParameters; ++i)
        source->setValueNormalized(i, static_cast<float>((i * 37) % 101) / 100.0f);
    for (int64_t part = 0; part < kNumParts; ++part)
    {
        // The effect types are fixed after the pattern has run, because the type decides how the
        // other entries of its slot are limited when read.
        source->setValueReal(part * kNumPartParameters + kRowFX1Type,
                             1.0f); // FX1 Flanger: entry 10 is a polarity switch
        source->setValueReal(part * kNumPartParameters + kRowFX2Type,
                             0.0f); // FX2 Chorus: entry 10 too, 11 is not
    }
    // The first call, without a buffer, only reports the size needed; the second fills it. The
    // last argument false leaves out the header.
    Bytes block(source->writeBuffer(nullptr, 0, false));
    source->writeBuffer(block.data(), block.size(), false);

    auto target = newProgram();
    EXPECT_EQ(target->readBuffer(block.data(), block.size()), 8040u);
    for (int64_t i = 0; i < kNumProgramParameters; ++i)
    {
        const int64_t row = i % kNumPartParameters;
        // The shared values after the parts need this guard, since their remainder would pass for
        // a row: 2005 % 501 is 1.
        const bool partRow = i < kMultiOffset;
        float expected = source->getValueReal(i);
        // These two rows are not restored from a block: they read back as 0 whatever was written.
        if (partRow && (row == kRowInput || row == kRowAutoNote))
            expected = 0.0f;
        else if (partRow && (row == kRowFX1Type + kFxPolarity || row == kRowFX2Type + kFxPolarity))
            expected = std::min(expected, 1.0f);
        // Compared in real units, where a normalized value has already been rounded or limited by
        // its row.
        EXPECT_FLOAT_EQ(target->getValueReal(i), expected) << i;
    }
}

// Each case writes a block of an older version, reads it whole and checks the rows that the
// version's migration touches. The version 9 case is the counterpart: the same chorus entries must
// survive there.
TEST(MorvaProgram, OlderVersionsMigrate)
{
    struct Case
    {
        const char* what;
        int32_t version;
        // Called before the block becomes bytes. Both steps are plain function pointers, so the
        // lambdas in the table cannot capture anything.
        void (*edit)(Block&);
        void (*check)(MorvaProgram&);
    };
    const Case cases[] = {
        {"chorus slots of version 8", 8,
         [](Block& b)
         {
             b.setRow(kRowFX2Type, 0);
             b.setRow(kRowFX2Type + kFxSpread, 100);
             b.setRow(kRowFX2Type + kFxFeedback, 100);
             b.setRow(kRowFX2Type + kFxPolarity, 1);
             b.setRow(kRowFX2Type + kFxStages, 1);
         },
         [](MorvaProgram& p)
         {
             for (int64_t part = 0; part < kNumParts; ++part)
             {
                 // Spread 100 is replaced by the middle value 64, not scaled, and the other three
                 // entries are cleared.
                 EXPECT_FLOAT_EQ(real(p, part, kRowFX2Type + kFxSpread), 64.0f) << part;
                 EXPECT_FLOAT_EQ(normal(p, part, kRowFX2Type + kFxFeedback), 0.0f) << part;
                 EXPECT_FLOAT_EQ(normal(p, part, kRowFX2Type + kFxPolarity), 0.0f) << part;
                 EXPECT_FLOAT_EQ(normal(p, part, kRowFX2Type + kFxStages), 0.0f) << part;
             }
         }},
        {"version 9 keeps them", 9,
         [](Block& b)
         {
             b.setRow(kRowFX2Type, 0);
             b.setRow(kRowFX2Type + kFxSpread, 100);
             b.setRow(kRowFX2Type + kFxFeedback, 100);
         },
         [](MorvaProgram& p)
         {
             EXPECT_FLOAT_EQ(real(p, 2, kRowFX2Type + kFxSpread), 100.0f);
             EXPECT_FLOAT_EQ(real(p, 2, kRowFX2Type + kFxFeedback), 100.0f);
         }},
        {"LFO3 step count of version 5", 5, [](Block& b) { b.setRow(kRowLFO3StepCount, 3); },
         [](MorvaProgram& p)
         {
             // The stored 3 becomes 15 in each part, so a migration that stopped after part 0
             // would fail.
             for (int64_t part = 0; part < kNumParts; ++part)
                 EXPECT_FLOAT_EQ(real(p, part, kRowLFO3StepCount), 15.0f) << part;
         }},
        {"version 7: arp steps invert, brilliance follows the shape", 7,
         [](Block& b)
         {
             b.setRow(kRowArpStep1, 3);
             b.setRow(kRowArpStep2, 0);
             b.setRow(kRowOsc1Shape, 1); // Pulse: brilliant
             b.setRow(kRowOsc2Shape, 9); // a wavetable: not
         },
         [](MorvaProgram& p)
         {
             // A step that was set ends at the bottom of its range and a step of 0 ends at 1.
             EXPECT_FLOAT_EQ(normal(p, 0, kRowArpStep1), 0.0f);
             EXPECT_FLOAT_EQ(real(p, 0, kRowArpStep2), 1.0f);
             EXPECT_FLOAT_EQ(real(p, 1, kRowOsc1Brilliance), 50.0f); // 0.395 on the 128-step scale
             EXPECT_FLOAT_EQ(real(p, 1, kRowOsc2Brilliance), 0.0f);
         }},
        {"version 2: drive curve and arp clock", 2,
         [](Block& b)
         {
             b.setRow(kRowF1DriveCurve, 127);
             b.setRow(kRowArpClock, 127);
         },
         [](MorvaProgram& p)
         {
             EXPECT_FLOAT_EQ(real(p, 0, kRowF1DriveCurve), 6.0f); // the old top of the range lands on 6/7
             EXPECT_LE(real(p, 0, kRowArpClock), 127.0f);
         }},
        {"version 4 copies slot 2 of part 0 into every part but its mix", 4,
         [](Block& b)
         {
             b.setRow(kRowFX2Type + kFxDelay, 10);
             b.setRow(kRowFX2Mix, 20);
             // A row number alone is an index in part 0, so this overwrites what setRow put there:
             // part 0 now holds delay 70 and mix 90, the others 10 and 20.
             b.values[kRowFX2Type + kFxDelay] = 70.0f / 127.0f;
             b.values[kRowFX2Mix] = 90.0f / 127.0f;
         },
         [](MorvaProgram& p)
         {
             for (int64_t part = 1; part < kNumParts; ++part)
             {
                 // Delay 70 has replaced the 10 of the other parts, while their mix of 20 has not
                 // become 90.
                 EXPECT_FLOAT_EQ(real(p, part, kRowFX2Type + kFxDelay), 70.0f) << part;
                 EXPECT_FLOAT_EQ(real(p, part, kRowFX2Mix), 20.0f) << part;
             }
         }},
        {"version 2: a clocked LFO's speed becomes a clock value, the clock stays on", 2,
         [](Block& b)
         {
             b.setRow(kRowLFO1Speed, 51);
             b.setRow(kRowLFO1Clock, 1);
         },
         [](MorvaProgram& p)
         {
             // The expected speed comes from the conversion function itself, so this checks that
             // the migration applies it with version 2, not the table behind it.
             EXPECT_FLOAT_EQ(real(p, 0, kRowLFO1Speed), static_cast<float>(lfoConvertOldToNewClock(51, 2)));
             EXPECT_FLOAT_EQ(real(p, 3, kRowLFO1Clock), 1.0f);
         }},
        {"a delay in slot 2 of version 6 turns ping-pong into one long delay", 6,
         [](Block& b)
         {
             b.setRow(kRowFX2Type, 4);
             b.setRow(kRowFX2Type + kFxClock, 0);
             b.setRow(kRowFX2Type + kFxDelay, 40);
             b.setRow(kRowFX2Type + kFxPolarity, 1);
         },
         [](MorvaProgram& p)
         {
             EXPECT_FLOAT_EQ(normal(p, 0, kRowFX2Type + kFxSpeed), 0.0f);
             EXPECT_FLOAT_EQ(normal(p, 0, kRowFX2Type + kFxDepth), 0.0f);
             EXPECT_FLOAT_EQ(real(p, 0, kRowFX2Type + kFxSpread), 96.0f);
             // 40 * 1.414 is 56.57, which the row rounds to 57.
             EXPECT_FLOAT_EQ(real(p, 0, kRowFX2Type + kFxDelay), 57.0f); // 40/127 times the square root of 2
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Block block(c.version);
        c.edit(block);
        const Bytes bytes = block.bytes();
        auto program = newProgram();
        // The whole block counts as read, although migration changes some of its values on the
        // way.
        EXPECT_EQ(program->readBuffer(bytes.data(), bytes.size()), bytes.size());
        EXPECT_FLOAT_EQ(program->getValueReal(kRowFormatVersion), 9.0f);
        c.check(*program);
    }
}

// A stored value that is no number is refused as in a current block, not migrated into one.
TEST(MorvaProgram, OldValuesThatAreNoNumberAreRefused)
{
    for (const float stored : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(stored);
        Block block(2);
        // The version 2 clock row is used because that version converts it, as the drive curve and
        // arp clock case shows.
        block.values[kRowArpClock] = stored;
        const Bytes bytes = block.bytes();
        auto program = newProgram();
        // 40 is set beforehand to tell a refused value, which leaves 40 standing, from one
        // replaced by a default or a limit.
        program->setValueReal(kRowArpClock, 40.0f);
        EXPECT_EQ(program->readBuffer(bytes.data(), bytes.size()), bytes.size());
        EXPECT_FLOAT_EQ(program->getValueReal(kRowArpClock), 40.0f);
    }
}

// Builds a block of 2014 values by widening a current one, then checks that values stored at old
// places arrive in their present rows.
TEST(MorvaProgram, TheOldestFormatHeldTwoMoreValuesPerPart)
{
    Block block(1);
    // The insertions run from front to back because each one moves everything behind it. setRow no
    // longer fits the block from here on, as it reckons with 501 rows a part.
    block.values.insert(block.values.begin() + 105, 0.0f);
    block.values.insert(block.values.begin() + 128, 0.0f);
    block.values.insert(block.values.begin() + 105 + 502, 0.0f);
    block.values.insert(block.values.begin() + 128 + 502, 0.0f);
    ASSERT_EQ(block.values.size(), 2014u);
    // Stored at 105, this value must end up in the pan modulation row, and the one stored at
    // kRowF2Active must be found at 105. Different amounts, 10 and 20, show a mix-up.
    block.values[105] = 10.0f / 127.0f;
    block.values[kRowF2Active] = 20.0f / 127.0f;
    const Bytes bytes = block.bytes();
    auto program = newProgram();
    program->readBuffer(bytes.data(), bytes.size());
    EXPECT_FLOAT_EQ(program->getValueReal(kRowF1PanModAmount), 10.0f);
    EXPECT_FLOAT_EQ(program->getValueReal(105), 20.0f);
}

TEST(MorvaProgram, ResonanceLooksAtTheBlocksOwnFMSettings)
{
    Block block(8);
    block.setRow(kRowF1Type, 0);
    block.setRow(kRowF1Resonance, 10);
    block.setRow(kRowF1FMSource, 3);
    block.setRow(kRowF1FMAmount, 50);
    const Bytes bytes = block.bytes();
    // What the program held before must not decide.
    auto program = newProgram();
    // The program is given the opposite FM settings, source and amount 0, so a migration that
    // consulted the program instead of the block would take the other branch.
    program->setValueReal(kRowF1FMSource, 0.0f);
    program->setValueReal(kRowF1FMAmount, 0.0f);
    program->readBuffer(bytes.data(), bytes.size());
    // The stored resonance was 10 / 127, about 0.079, so 0.182 shows that a conversion took place.
    // One step of the 127-step scale is allowed for rounding.
    EXPECT_NEAR(program->getValueNormalized(kRowF1Resonance), 0.182f, 1.0f / 127.0f);
}

// Refused blocks must leave the program as it was and yet report their full length as read, so
// that a caller can step past them.
TEST(MorvaProgram, ForeignShortAndHostileBlocks)
{
    auto source = newProgram();
    source->setName("Theirs");
    source->setValueReal(kRowPartVolume, 50.0f);
    Bytes block(source->writeBuffer(nullptr, 0, true));
    source->writeBuffer(block.data(), block.size(), true);

    Bytes foreign = block;
    // Bytes 16 to 19 name the plug-in, bytes 8 to 11 the kind of image, and the count of values
    // stands at byte 24.
    std::memcpy(&foreign[16], "Othr", 4);
    Bytes bankImage = block;
    std::memcpy(&bankImage[8], "FBCh", 4);
    Bytes manyValues = block;
    writeBigEndian32(&manyValues[24], 3000);
    // The added bytes read as floats of about 0.75, valid values that would be visible if they
    // were stored.
    manyValues.resize(60 + 3000 * 4, 0x3F);

    struct Case
    {
        const char* what;
        Bytes data;
        size_t answer;
        bool changes;
    };
    const Case cases[] = {
        {"another plug-in's program", foreign, 8100, false},
        {"a bank image", bankImage, 8100, false},
        {"a truncated header", Bytes(block.begin(), block.begin() + 30), 30, false},
        {"more values than a program holds", manyValues, 12060, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto program = newProgram();
        program->setName("Mine");
        EXPECT_EQ(program->readBuffer(c.data.data(), c.data.size()), c.answer);
        EXPECT_EQ(program->getName(), c.changes ? "Theirs" : "Mine");
        EXPECT_FLOAT_EQ(program->getValueReal(kRowPartVolume), c.changes ? 50.0f : 110.0f);
        EXPECT_FLOAT_EQ(kInvalidParameter->getValueReal(), 1.0f);
    }

    // A block cut short keeps what it could not reach and is still the current format.
    auto program = newProgram();
    program->setValueReal(1500, 33.0f);
    Block old(5);
    const Bytes bytes = old.bytes();
    // 2402 bytes hold 600 whole values and two bytes over, and only the 2400 bytes of whole values
    // count as read. Index 1500 lies beyond them.
    EXPECT_EQ(program->readBuffer(bytes.data(), 4 * 600 + 2), 2400u);
    EXPECT_FLOAT_EQ(program->getValueReal(1500), 33.0f);
    EXPECT_FLOAT_EQ(program->getValueReal(kRowFormatVersion), 9.0f);
    // The part of the block that was read is still migrated from version 5, here the step count of
    // part 0.
    EXPECT_FLOAT_EQ(program->getValueReal(kRowLFO3StepCount), 15.0f);
}

// A library lists a preset by what it reads of the block without the rest: whatever the
// block, that must be what reading it whole leaves, and a whole block of the current kind
// must take the short way.
TEST(MorvaProgram, ListingABlockLeavesItsCategoryAsReadingItWhole)
{
    auto source = newProgram();
    source->setInfo(kCategory, "Pads");
    Bytes block(source->writeBuffer(nullptr, 0, true));
    source->writeBuffer(block.data(), block.size(), true);
    // What is left after 2010 values of four bytes is the header, so the test does not depend on
    // its length.
    const size_t header = block.size() - 4 * size_t(kNumProgramParameters);
    // Returns a fresh copy with one normalized value replaced, so edits do not add up from case to
    // case.
    auto edited = [&](int64_t index, float value)
    {
        Bytes b = block;
        writeBigEndianFloat(&b[header + 4 * size_t(index)], value);
        return b;
    };
    Bytes foreign = block;
    std::memcpy(&foreign[16], "Othr", 4);

    struct Case
    {
        std::string what;
        Bytes data;
        // Whether readListedInfos must answer by itself. It answers 0 when it declines, and the
        // caller then has to read the block whole.
        bool shortWay;
    };
    std::vector<Case> cases = {
        {"a category value that is no number", edited(kRowCategory3, std::numeric_limits<float>::quiet_NaN()),
         false},
        {"another plug-in's program", foreign, false},
        {"a block cut short", Bytes(block.begin(), block.end() - 4), false},
        {"values without a header", Bytes(block.begin() + long(header), block.end()), false},
        {"a category past the last code", edited(kRowCategory2, 2.0f), true},
    };
    // Format 1 must be declined: it held extra values, so its category does not stand at the
    // present indexes.
    for (int32_t version = 1; version <= MorvaProgram::kCurrentFormatVersion; ++version)
        cases.push_back({"format " + std::to_string(version),
                         edited(kRowFormatVersion, source->convertRealToNormalValue(kRowFormatVersion, float(version))),
                         version >= 2});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto listed = newProgram();
        auto whole = newProgram();
        // Both programs start with a category that the block does not hold, so one left untouched
        // cannot pass for one that was read.
        for (auto* program : {listed.get(), whole.get()})
            program->setInfo(kCategory, "Old");
        const size_t answer = listed->readListedInfos(c.data.data(), c.data.size());
        EXPECT_EQ(answer != 0, c.shortWay);
        if (answer == 0)
            continue;
        // Both ways must report the same length, since a caller steps on by it.
        EXPECT_EQ(answer, whole->readBuffer(c.data.data(), c.data.size()));
        EXPECT_EQ(listed->getInfo(kCategory), whole->getInfo(kCategory));
    }
}
