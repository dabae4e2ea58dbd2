/*
 * Feeds hand-built MIDI images and bare sound dumps to the zqcnv converter and checks its
 * counters, the banks it hands out and the rows it writes. The converter keeps its state in
 * globals, so the fixture resets them before each test and catches finished banks through
 * zqBankSink. Whole images go in through load(), which on success also completes a begun bank;
 * single dumps go straight to savesound(), after which step() reads the newest record. A begun
 * bank outlives the call that began it, so the order of calls within a test matters.
 */
#include "zqfixture.h"

#include "zqrows.h"

#include "morvaparametertables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zqfixture;

namespace
{
// One bank as the sink received it, copied so that tests can look at it after the converter has
// gone on to the next. names[i] belongs to records[i].
struct CollectedBank
{
    std::string fileName;
    std::vector<std::string> names;
    std::vector<zqcnv::TSND> records;
};

class ZqConverter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zqcnv::resetZQ();
        // The sink captures this fixture, so TearDown has to clear it: the global would otherwise
        // keep a callable pointing at a destroyed object.
        zqcnv::zqBankSink = [this](const std::string& fileName, const zqcnv::TSND* records,
                                   const char(*names)[zqcnv::kZqNameLength])
        {
            CollectedBank bank{fileName, {}, {}};
            for (int i = 0; i < zqcnv::kZqBankSize; ++i)
            {
                // strnlen bounds the read to the name's own array, so a name that fills it without
                // a closing zero does not run into the next one.
                bank.names.emplace_back(names[i], strnlen(names[i], zqcnv::kZqNameLength));
                bank.records.push_back(records[i]);
            }
            banks.push_back(std::move(bank));
        };
    }
    void TearDown() override { zqcnv::zqBankSink = nullptr; }

    // "Dumps" is the base of the bank file names: the first bank becomes "Dumps converted Bank
    // A.fxb". The answers checked below are 0 for an image walked to its end or not MIDI at all, 1
    // for a malformed one and -1 for one too large.
    int load(const Bytes& image) { return zqcnv::LoadZQImage(image.data(), image.size(), "Dumps"); }

    // Part 1's step value of a row in the sound just converted.
    static float step(int row) { return zqcnv::tsnd[zqcnv::lzQSound - 1].values[row] * 128.0f; }

    std::vector<CollectedBank> banks;
};

// Compares whole strings: converted names are padded to 16 characters and the filler is the bare
// six-letter "unused", so the two cannot be confused.
int countNamed(const CollectedBank& bank, const std::string& name)
{
    int count = 0;
    for (const std::string& n : bank.names)
        count += n == name;
    return count;
}
} // namespace

TEST_F(ZqConverter, DumpsAreCollectedInBanksOfAHundredFilledUpWithUnusedSounds)
{
    // Track 1 holds sounds 0 to 124 and track 2 the rest, so the second bank, sounds 100 to 199,
    // is gathered across the track boundary.
    ASSERT_EQ(load(dumpFile(250, 2)), 0);
    EXPECT_EQ(zqcnv::Ndumps, 250);
    EXPECT_EQ(zqcnv::Nsaved, 250);
    ASSERT_EQ(banks.size(), 3u);
    const char* files[] = {"Dumps converted Bank A.fxb", "Dumps converted Bank B.fxb",
                           "Dumps converted Bank C.fxb"};
    // Only 100 of a bank's 128 places are converted sounds; the last bank gets the remaining 50,
    // so its filler count is 128 - 50 = 78.
    const int converted[] = {100, 100, 50};
    for (size_t b = 0; b < 3; ++b)
    {
        SCOPED_TRACE(b);
        EXPECT_EQ(banks[b].fileName, files[b]);
        EXPECT_EQ(countNamed(banks[b], "unused"), 128 - converted[b]);
        // Padding to 16 characters: "Sound 0" has one digit and gets 9 spaces, "Sound 100" has
        // three and gets 7.
        EXPECT_EQ(banks[b].names[0],
                  "Sound " + std::to_string(100 * b) + std::string(16 - 6 - (b ? 3 : 1), ' '));
        // The first place after the converted sounds, which shows that the filler follows them
        // without a gap.
        EXPECT_EQ(banks[b].names[size_t(converted[b])], "unused");
        for (const zqcnv::TSND& record : banks[b].records)
            EXPECT_EQ(record.size, zqcnv::kZqRecordSizeWord);
    }
    // The path stays that of the first bank even though two more were written after it.
    EXPECT_EQ(zqcnv::pZqAPath, files[0]);
    // The image: the records, then each name with its zero.
    EXPECT_EQ(zqcnv::assembleBankImage().size(), sizeof(zqcnv::TSND) * 128 + 50 * 17 + 78 * 7);
}

TEST_F(ZqConverter, ADumpOfAnotherDeviceOrTooShortIsCountedAndSkipped)
{
    // One dump that converts, followed by five messages that each miss one condition: manufacturer
    // byte, model byte, dump type, length, and a short universal message. Ndumps counts all six,
    // Nsaved only the first.
    Bytes track;
    sysex(track, dump("Kept"));
    Bytes foreign = dump("Other Maker");
    foreign[0] = 0x41;
    sysex(track, foreign);
    Bytes otherModel = dump("Other Model");
    otherModel[1] = uint8_t(zqcnv::kZqModel + 1);
    sysex(track, otherModel);
    Bytes notASound = dump("Multi");
    notASound[3] = 0x11;
    sysex(track, notASound);
    // One byte below the smallest accepted size, to pin the limit itself.
    sysex(track, dump("Short", {}, zqcnv::kZqSoundDumpSize - 1));
    sysex(track, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
    endOfTrack(track);
    ASSERT_EQ(load(midiFile({track})), 0);
    EXPECT_EQ(zqcnv::Ndumps, 6);
    EXPECT_EQ(zqcnv::Nsaved, 1);
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(banks[0].names[0], "Kept            ");
    EXPECT_EQ(countNamed(banks[0], "unused"), 127);
}

TEST_F(ZqConverter, ControlCharactersInANameBecomeSpacesInTheirPlace)
{
    Bytes track;
    // The tab and the 0x01 each turn into one space, so the 10 characters keep their positions and
    // 6 spaces of padding follow.
    sysex(track, dump("Tab\there\x01!"));
    endOfTrack(track);
    ASSERT_EQ(load(midiFile({track})), 0);
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(banks[0].names[0], "Tab here !      ");
}

TEST_F(ZqConverter, ANoteOffIsWalkedAsANoteOnOfVelocityZero)
{
    // Puts the other event forms ahead of the dump: running status, a program change with a single
    // data byte, and a text event skipped by its length. A wrong length for one of them would put
    // the walk out of step before it reaches the dump, and Nsaved would not be 1.
    Bytes track;
    event(track, 0, {0x92, 60, 100});
    event(track, 96, {0x82, 60, 64});
    event(track, 10, {61, 50}); // running status
    event(track, 0, {0xC2, 5});
    event(track, 0, {0xFF, 0x01, 3, 'a', 'b', 'c'});
    sysex(track, dump("After Notes"));
    endOfTrack(track);
    const Bytes image = midiFile({track});
    ASSERT_EQ(load(image), 0);
    const size_t noteOff = 14 + 8 + 4 + 1; // after the first event and the delta
    // The walk rewrites its own buffer in place: at offset 27 the status 0x82 has become 0x92 with
    // the channel kept, and two bytes on the release velocity 64 has become 0.
    EXPECT_EQ(zqcnv::buf[noteOff], 0x92);
    EXPECT_EQ(zqcnv::buf[noteOff + 2], 0);
    EXPECT_EQ(zqcnv::Nsaved, 1);
}

TEST_F(ZqConverter, DumpValuesLandInTheirRows)
{
    struct Case
    {
        const char* what;
        // Offsets count from the manufacturer byte. Row r has its plain copy at byte 6 + r, and
        // bytes not listed stay zero, apart from the header, the name and the closing F7.
        std::map<int, uint8_t> bytes;
        int row;
        float expected; // a step value
    };
    // Some bytes feed several rows: 3 in an oscillator's shape byte gives shape 2 and switches it
    // on, and 0x25 in an envelope's mode byte gives mode 5 plus the trigger from bit 0x20. Sub
    // octaves step up after each power of two: 3 and 4 give 2, 5 to 8 give 3, 9 gives 4. The extra
    // modulations from bytes 48 and 56 take free slots from the ninth on, three rows per slot, so
    // an occupied ninth slot moves the first of them 3 rows further.
    const Case cases[] = {
        {"plain copy", {{6 + 5, 77}}, 5, 77},
        {"spare row", {{6 + 347, 9}}, 347, 9},
        {"noise colour", {{6 + kZqRowNoiseColour, 5}}, kZqRowNoiseColour, 64},
        {"osc 1 shape", {{14, 3}}, kZqRowOsc1Shape, 2},
        {"osc 1 on", {{14, 3}}, kZqRowOsc1Active, 128},
        {"osc 3 shape", {{46, 1}}, kZqRowOsc3Shape, 0},
        {"osc 2 shape kept", {{6 + kZqRowOsc2Shape, 4}}, kZqRowOsc2Shape, 4},
        {"filter 2 type", {{103, 2}}, kZqRowF2Type, 1},
        {"filter 2 on", {{103, 2}}, kZqRowF2Active, 128},
        {"fx 1 type", {{134, 4}}, kZqRowFX1Type, 3},
        {"fx 1 on", {{134, 4}}, kZqRowFX1Active, 128},
        {"fx 1 off", {{6 + kZqRowFX1Active, 1}}, kZqRowFX1Active, 0},
        {"fx 1 type beyond the table", {{134, 100}}, kZqRowFX1Type, 0},
        {"fx 2 type", {{150, 8}}, kZqRowFX2Type, 5},
        {"delay feedback", {{150, 7}, {159, 1}, {162, 24}}, kZqRowFX2Feedback, 0.625f * 128},
        {"delay feedback limited", {{150, 7}, {159, 1}, {162, 48}}, kZqRowFX2Feedback, 128},
        {"envelope mode", {{202, 0x25}}, kZqRowFEMode, 5},
        {"envelope trigger", {{202, 0x25}}, kZqRowFETrigger, 128},
        {"fourth envelope mode", {{238, 0x3F}}, kZqRowFEMode + 3 * kZqEnvelopeStride, 0x1F},
        {"envelope mode without its flag", {{214, 0x05}, {6 + 242, 9}}, kZqRowFEMode + kZqEnvelopeStride, 9},
        {"sub octave of 0", {{18, 0}}, kZqRowOsc1SubOctave, 1},
        {"sub octave of 2", {{18, 2}}, kZqRowOsc1SubOctave, 1},
        {"sub octave of 3", {{18, 3}}, kZqRowOsc1SubOctave, 2},
        {"sub octave of 4", {{18, 4}}, kZqRowOsc1SubOctave, 2},
        {"sub octave of 5", {{34, 5}}, kZqRowOsc2SubOctave, 3},
        {"sub octave of 8", {{34, 8}}, kZqRowOsc2SubOctave, 3},
        {"sub octave of 9", {{34, 9}}, kZqRowOsc2SubOctave, 4},
        {"allocation", {{64, 0x35}}, kZqRowAllocation, 5},
        {"unisono voices", {{64, 0x35}}, kZqRowUnisonoVoices, 3},
        {"arp on", {{317, 6}}, kZqRowArpActive, 1},
        {"arp mode", {{317, 6}}, kZqRowArpMode, 1},
        {"arp step off", {{333, 0x1D}}, kZqRowArpStep1, 0},
        {"arp step on", {{333 + 15, 0x2D}}, kZqRowArpStep1 + 15, 1},
        {"arp glide", {{333, 0x1D}}, kZqRowArpGlide1, 1},
        {"arp accent", {{333, 0x1D}}, kZqRowArpAccent1, 65},
        {"arp position", {{349, 0x52}}, kZqRowArpPosition1, 62},
        {"arp length", {{349, 0x52}}, kZqRowArpPosition1 + 1, 5},
        {"last arp length", {{364, 0x70}}, kZqRowArpPosition1 + 31, 7},
        {"filter 1 drive curve", {}, kZqRowF1DriveCurve, 3},
        {"filter 2 drive curve", {}, kZqRowF2DriveCurve, 3},
        {"glide mode halved", {{6 + kZqRowGlideMode, 5}}, kZqRowGlideMode, 2},
        {"modulation source", {{267, 10}}, kZqRowModulation1Source, 11},
        {"eighth modulation source", {{267 + 21, 12}}, kZqRowModulation1Source + 21, 15},
        {"modulation source beyond the table", {{267, 90}}, kZqRowModulation1Source, 0},
        {"first extra modulation", {{48, 5}, {49, 100}}, kZqRowModulation9Source, 5},
        {"its destination", {{48, 5}, {49, 100}}, kZqRowModulation9Source + 1, 9},
        {"its amount", {{48, 5}, {49, 100}}, kZqRowModulation9Source + 2, 100},
        {"second extra modulation", {{48, 5}, {49, 100}, {56, 7}, {57, 30}}, kZqRowModulation9Source + 3, 7},
        {"its destination",
         {{48, 5}, {49, 100}, {56, 7}, {57, 30}, {6 + 326, 44}},
         kZqRowModulation9Source + 4,
         0},
        {"a slot in use is passed over",
         {{6 + 322, 3}, {6 + 324, 10}, {48, 5}, {49, 100}},
         kZqRowModulation9Source + 3,
         5},
        {"a centred amount adds nothing", {{48, 5}, {49, 64}}, kZqRowModulation9Source, 0},
        {"arp timing factor", {}, kZqRowArpTimingFactor, 0},
        {"part 2 off", {}, kNumPartParameters + kZqRowPartActive, 0},
        {"part 4 off", {}, 3 * kNumPartParameters + kZqRowPartActive, 0},
        {"part 2 initial sound", {}, kNumPartParameters + 500, kProgramPartParameter[500].defaultValue},
        {"multi value", {}, kMultiOffset + 2, kProgramMultiParameter[2].defaultValue},
        {"past the multi values", {}, kNumProgramParameters, 0},
    };
    // The sounds pile up in one begun bank; the list stays below a hundred, the count at which a
    // bank is completed.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes bytes = dump("Rows", c.bytes);
        ASSERT_EQ(zqcnv::savesound(bytes.data(), int(bytes.size())), 1);
        EXPECT_FLOAT_EQ(step(c.row), c.expected);
    }
    // A leading F0 is passed over.
    Bytes withStatus = dump("Rows", {{6 + 5, 33}});
    // The added byte shifts everything by one, so row 5 only reads 33 if the converter steps over
    // it before applying its offsets.
    withStatus.insert(withStatus.begin(), 0xF0);
    ASSERT_EQ(zqcnv::savesound(withStatus.data(), int(withStatus.size())), 1);
    EXPECT_FLOAT_EQ(step(5), 33);
}

// Three sound dumps stand whole in the image cut in its end of track, yet none may be converted:
// the file has to be walked to its end before the first sound is saved.
TEST_F(ZqConverter, AFileCutShortOrLyingConvertsNothing)
{
    const Bytes good = dumpFile(3);
    const size_t firstTrack = 14;
    struct Case
    {
        const char* what;
        Bytes image;
        int answer;
    };
    // Overwrites bytes in a copy of the good image without changing its length, so at plus the new
    // bytes must lie within it. For example, FF 7F at offset 24 turns the first dump's length from
    // 400 into 16383, in a file of 1238 bytes.
    auto changed = [&](size_t at, std::initializer_list<uint8_t> bytes)
    {
        Bytes out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + std::ptrdiff_t(at));
        return out;
    };
    Bytes runaway = good;
    runaway.resize(firstTrack + 8);
    // Five delta bytes, the first four with their continuation bit set: one more than a MIDI
    // variable-length number may have.
    runaway.insert(runaway.end(), {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1});
    Bytes noStatus = good;
    noStatus.resize(firstTrack + 8);
    // After the delta comes data byte 60 with no earlier event whose status it could reuse.
    noStatus.insert(noStatus.end(), {0x00, 60, 1});
    Bytes noEnd = midiFile({{}});
    sysex(noEnd, dump("Unended"));
    const Case cases[] = {
        {"cut inside a dump", Bytes(good.begin(), good.begin() + 300), 1},
        {"cut in the end of the track", Bytes(good.begin(), good.end() - 2), 1},
        {"without an end of track", noEnd, 1},
        {"dump longer than the file", changed(firstTrack + 8 + 2, {0xFF, 0x7F}), 1},
        {"header longer than the file", changed(4, {0x00, 0x10, 0x00, 0x00}), 1},
        {"first track not a track", changed(firstTrack, {'X'}), 1},
        {"delta time beyond four bytes", runaway, 1},
        {"data without a status", noStatus, 1},
        {"only a header", Bytes(good.begin(), good.begin() + 10), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Counters and banks are cleared for each case, so that a sound converted by one image
        // cannot be blamed on the next.
        zqcnv::resetZQ();
        banks.clear();
        EXPECT_EQ(load(c.image), c.answer);
        EXPECT_EQ(zqcnv::Nsaved, 0);
        EXPECT_EQ(zqcnv::Ndumps, 0);
        EXPECT_TRUE(banks.empty());
    }
    Bytes tooLarge(zqcnv::kZqBufferSize + 1, 0);
    // -1 marks input that was not taken in at all, too large for the buffer or not readable, as
    // opposed to the 1 for malformed content.
    EXPECT_EQ(load(tooLarge), -1);
    EXPECT_EQ(zqcnv::LoadZQ("/nonexistent/dumps.mid"), -1);
}

TEST(ZqNumbers, VariableLengthNumbersReadWithinTheirBytesAndMeasure)
{
    struct Case
    {
        Bytes bytes;
        uint32_t value;
        size_t used;
    };
    // Each byte adds seven bits, high group first: 81 00 is 1 * 128 + 0 = 0x80. The cursor must
    // move past the bytes read even where the value is 0, or the caller would read them again.
    const Case cases[] = {
        {{0x00}, 0, 1},
        {{0x7F}, 0x7F, 1},
        {{0x81, 0x00}, 0x80, 2},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4},
        {{0x81, 0x81, 0x81, 0x81, 0x01}, 0, 5}, // beyond four bytes: nothing, at the end
        {{0x81}, 0, 1},                         // cut short
    };
    for (const Case& c : cases)
    {
        const unsigned char* cursor = c.bytes.data();
        EXPECT_EQ(zqcnv::rvlq(&cursor, c.bytes.data() + c.bytes.size()), c.value);
        EXPECT_EQ(size_t(cursor - c.bytes.data()), c.used);
    }
    // The pairs sit on both sides of each seven-bit boundary: 0x3FFF still fits two bytes, 0x4000
    // takes three.
    const std::pair<uint32_t, int> sizes[] = {{0, 1},        {0x7F, 1},       {0x80, 2},
                                              {0x3FFF, 2},   {0x4000, 3},     {0x1FFFFF, 3},
                                              {0x200000, 4}, {0x0FFFFFFF, 4}, {0x10000000, 5}};
    for (const auto& [value, bytes] : sizes)
        EXPECT_EQ(zqcnv::pdelta(value), bytes) << value;
}

TEST_F(ZqConverter, AnImageThatIsNoMidiFileOnlyCompletesABankBegun)
{
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    // With no sound pending, the answer is 0 and no bank comes out; the same call after
    // savesound() has to flush the one begun, filled up with 127 unused places.
    EXPECT_EQ(load(text), 0);
    EXPECT_TRUE(banks.empty());
    const Bytes one = dump("Begun");
    ASSERT_EQ(zqcnv::savesound(one.data(), int(one.size())), 1);
    EXPECT_EQ(load(text), 0);
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(banks[0].names[0], "Begun           ");
    EXPECT_EQ(countNamed(banks[0], "unused"), 127);
}
