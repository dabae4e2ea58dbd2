// Banks of the sibling product, laid out by hand, into the instrument's programs and on to
// its engine.

#include "siblingbankimport.h"

#include "morvatestsupport.h"
#include "parameterhandler.h"

#include <cmath>
#include <cstring>
#include <map>

namespace
{
constexpr int64_t kPartActive = 131;
constexpr int64_t kPartVolume = 132;
// The sibling keeps its part switches together from 2091 on. The import maps them to row 131 of
// each part: 2092 becomes 501 + 131 = 632.
constexpr int64_t kSiblingPartActive0 = 2091;
constexpr int64_t kSiblingPartActive1 = 2092;

using Bytes = std::vector<uint8_t>;

// Lowest byte first, the reverse of the instrument's own blocks: 8 is written as 08 00 00 00.
void putUInt32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void putFloat(Bytes& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putUInt32(out, bits);
}

// One program entry: the values, then as many bytes again that the reader passes over.
void putProgram(Bytes& out, const std::vector<float>& values)
{
    const uint32_t n = uint32_t(values.size() * 4);
    putUInt32(out, n);
    for (float value : values)
        putFloat(out, value);
    out.insert(out.end(), n, 0xEE);
}

// A name has no length in front; the zero byte ends it.
void putName(Bytes& out, const std::string& name)
{
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

class SiblingBankImport : public MorvaTest
{
protected:
    void SetUp() override
    {
        MorvaTest::SetUp();
        start();
    }

    // The sibling's values for a program as it stands, with some replaced: each value the
    // import maps back to the real value it came from.
    std::vector<float> valuesOf(int32_t number, size_t count, const std::map<int64_t, float>& changes = {})
    {
        ParameterHandler* program = morva->getProgramWithNumber(number);
        std::vector<float> values(count, 0.0f);
        for (size_t j = 0; j < count && j < size_t(kNumProgramParameters); ++j)
        {
            // Undoes the import's scaling: volume 120 is stored as 120 / 128, while rows 214 to
            // 229 use a factor 127 times larger.
            const float scale = j >= 214 && j <= 229 ? 16256.0f : 128.0f;
            values[j] = program->getValueReal(int64_t(j)) / scale;
        }
        for (const auto& [j, value] : changes)
            values[size_t(j)] = value;
        return values;
    }

    // Returns the level of a held note on the first output. Silencing the parts first keeps the
    // tail of an earlier note out of the measurement.
    double playNote()
    {
        for (int part = 0; part < 4; ++part)
            morva->getEngine().chpanic(part);
        render(64, {midi(0x90, 60, 100)});
        // 40 blocks of 256 frames, about 0.2 seconds at 48 kHz, let the attack pass before
        // measuring.
        for (int block = 0; block < 40; ++block)
            render(256);
        const double level = rms(render(2048)[0]);
        render(64, {midi(0x80, 60, 0)});
        return level;
    }
};
} // namespace

// The cases sit on both sides of each border: 213 and 230 use the factor 128, 214 and 229 the
// factor 16256, and 2090 and 2095 keep their index while 2091 to 2094 move. Index and value are
// both changed in place.
TEST(SiblingParameter, EachRangeOfTheSiblingMapsToItsRowAndScale)
{
    struct Case
    {
        int64_t index;
        float value;
        int64_t expectedIndex;
        float expectedValue;
    };
    const Case cases[] = {
        {2091, 1.0f, 131, 128.0f},  {2092, 0.5f, 632, 64.0f},  {2093, 0.25f, 1133, 32.0f},
        {2094, 1.0f, 1634, 128.0f}, {2090, 0.5f, 2090, 64.0f}, {2095, 0.5f, 2095, 64.0f},
        {213, 0.5f, 213, 64.0f},    {214, 0.5f, 214, 8128.0f}, {229, 1.0f, 229, 16256.0f},
        {230, 0.5f, 230, 64.0f},    {0, 0.75f, 0, 96.0f},
    };
    for (const Case& c : cases)
    {
        int64_t index = c.index;
        float value = c.value;
        convertStrovelinParameter(index, value);
        EXPECT_EQ(index, c.expectedIndex) << c.index;
        EXPECT_FLOAT_EQ(value, c.expectedValue) << c.index;
    }
}

// Follows imported values all the way to the sound: image to programs, programs to engine, engine
// to output level.
TEST_F(SiblingBankImport, ImportedProgramsReachTheEngineAndANoteSoundsThem)
{
    for (int part = 0; part < 4; ++part)
        morva->setParameter(VstInt32(part * kNumPartParameters + kPartActive), 1.0f);
    morva->setProgram(0);
    morva->getProgramWithNumber(0)->setValueReal(kPartVolume, 120.0f);
    morva->setProgram(0);
    const double before = playNote();
    // The later comparison with half this level means something only if the note can be heard now.
    ASSERT_GT(before, 1e-3);

    Bytes image;
    // Program 0 quieter, program 1 with part 0 switched off, program 2 without values, and
    // program 3 with a half value on part 1's switch, which the row limits to on.
    putProgram(image, valuesOf(0, kSiblingPartActive0 + 1,
                               {{kPartVolume, 20.0f / 128.0f}, {kSiblingPartActive0, 1.0f}}));
    putProgram(image, valuesOf(1, kSiblingPartActive0 + 1, {{kSiblingPartActive0, 0.0f}}));
    putProgram(image, {});
    putProgram(image, valuesOf(3, kSiblingPartActive1 + 1, {{kSiblingPartActive1, 0.5f}}));
    // The remaining programs still need their zero counts, because the names follow only after the
    // last program entry.
    for (int i = 4; i < Morva::kNumPrograms; ++i)
        putProgram(image, {});
    for (int i = 0; i < Morva::kNumPrograms; ++i)
        putName(image, "Sibling " + std::to_string(i));
    // Two wavetables close a full image, here silent ones.
    image.insert(image.end(), 2 * kStrovelinWavetableSize, 0);

    // The last argument chooses between a whole bank, false, and one entry for the current
    // program, true.
    ASSERT_TRUE(importStrovelinBank(morva.get(), image.data(), image.size(), false));
    EXPECT_EQ(morva->getProgramWithNumber(127)->getName(), "Sibling 127");
    EXPECT_EQ(morva->getProgramWithNumber(2)->getName(), "Sibling 2");
    EXPECT_FLOAT_EQ(morva->getProgramWithNumber(0)->getValueReal(kPartVolume), 20.0f);
    // 0.5 * 128 is 64, which the switch row limits to 1.
    EXPECT_FLOAT_EQ(morva->getProgramWithNumber(3)->getValueReal(kNumPartParameters + kPartActive), 1.0f);
    EXPECT_FLOAT_EQ(morva->getProgramWithNumber(1)->getValueReal(kPartActive), 0.0f);

    // The import changes the programs; the engine's copy is checked only after the pending
    // notifications have run.
    morva->runPendingNotifications();
    EXPECT_FLOAT_EQ(morva->getEngine().getValueReal(0, int(kPartVolume)), 20.0f);
    const double quieter = playNote();
    // A lower bound as well, so that silence does not pass for a quieter note.
    EXPECT_GT(quieter, 1e-5);
    EXPECT_LT(quieter, before * 0.5);

    morva->setProgram(1);
    // Program 1 has part 0 switched off, so the same note must give practically nothing.
    EXPECT_LT(playNote(), 1e-6);
}

TEST_F(SiblingBankImport, OnlyTheCurrentProgramTakesASingleEntry)
{
    morva->setProgram(5);
    const std::string neighbour = morva->getProgramWithNumber(6)->getName();
    Bytes image;
    // 133 values are just enough to reach the volume at index 132, where 0.5 becomes 64.
    putProgram(image, valuesOf(5, size_t(kPartVolume) + 1, {{kPartVolume, 0.5f}}));
    putName(image, "Only This");
    ASSERT_TRUE(importStrovelinBank(morva.get(), image.data(), image.size(), true));
    EXPECT_EQ(morva->getProgram(), 5);
    EXPECT_EQ(morva->getProgramWithNumber(5)->getName(), "Only This");
    EXPECT_FLOAT_EQ(morva->getProgramWithNumber(5)->getValueReal(kPartVolume), 64.0f);
    EXPECT_EQ(morva->getProgramWithNumber(6)->getName(), neighbour);
}

// A single entry is cut at each stage of reading. Since name and first value must be unchanged
// each time, the image has to be checked through to the end of the name before anything is stored.
TEST_F(SiblingBankImport, AnImageShorterThanItsCountsOrWithABadNameImportsNothing)
{
    Bytes good;
    putProgram(good, {0.5f, 0.5f});
    putName(good, "Kept Out");
    struct Case
    {
        const char* name;
        Bytes image;
    };
    Bytes huge;
    // The largest 32-bit count with no data behind it: adding it to a position in 32 bits would
    // wrap round and appear to fit.
    putUInt32(huge, 0xFFFFFFFFu);
    Bytes longName;
    putProgram(longName, {});
    putName(longName, std::string(kStrovelinMaxNameLength + 1, 'n'));
    const Case cases[] = {
        {"empty", {}},
        {"cut in the count", Bytes(good.begin(), good.begin() + 3)},
        {"cut in the values", Bytes(good.begin(), good.begin() + 9)},
        {"cut in the bytes passed over", Bytes(good.begin(), good.begin() + 4 + 8 + 7)},
        {"name without its end", Bytes(good.begin(), good.end() - 1)},
        {"count beyond the image", huge},
        {"name too long", longName},
    };
    morva->setProgram(0);
    ParameterHandler* program = morva->getProgramWithNumber(0);
    const std::string name = program->getName();
    const float first = program->getValueReal(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(importStrovelinBank(morva.get(), c.image.data(), c.image.size(), true));
        EXPECT_EQ(program->getName(), name);
        EXPECT_FLOAT_EQ(program->getValueReal(0), first);
    }
    EXPECT_FALSE(importStrovelinBank(morva.get(), nullptr, 0, true));
    EXPECT_FALSE(importStrovelinBank(nullptr, good.data(), good.size(), true));
    Bytes exact;
    putProgram(exact, {});
    // The longest name allowed is accepted, one character more was refused above.
    putName(exact, std::string(kStrovelinMaxNameLength, 'n'));
    exact.insert(exact.end(), kStrovelinWavetableSize - 1, 0); // too short for a wavetable: ignored
    EXPECT_TRUE(importStrovelinBank(morva.get(), exact.data(), exact.size(), true));
}

// Without a bank in the bundle the default import reports false and has nothing to load.
TEST_F(SiblingBankImport, TheBundleHoldsNoSiblingBank)
{
    EXPECT_FALSE(importStrovelinDefaultBank(morva.get()));
}
