// Drives the built Morva.so from outside, through the entry a host uses.

#include "allocationcounter.h"
#include "modulehome.h"
#include "signalmeasure.h"
#include "vst2host.h"

#include <gtest/gtest.h>

#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvavocabulary.h"
#include "pluginidentity.h"
#include "propertylist.h"

#include <algorithm>
#include <barrier>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace
{
// The module loaded from disk in a home of the test's own, not yet started.
class MorvaModule : public ModuleHomeTest
{
protected:
    // The base prepares the home before the module is loaded from disk, so the instance finds its
    // environment in place. A failed load is fatal here, and GoogleTest then skips the test body,
    // which is why the tests use getEffect() without checking it for null.
    void SetUp() override
    {
        ModuleHomeTest::SetUp();
        ASSERT_TRUE(host.load(MORVA_MODULE_PATH)) << host.getError();
    }
    // The order is the reverse of SetUp. Closing an instance writes its preferences file under the
    // home, so the instance has to go before the base's teardown runs.
    void TearDown() override
    {
        host.unload();
        ModuleHomeTest::TearDown();
    }
    Vst2Host host;
};
} // namespace

TEST_F(MorvaModule, ExportsBothEntryNames)
{
    EXPECT_TRUE(host.hasEntry("VSTPluginMain"));
    EXPECT_TRUE(host.hasEntry("main"));
    // The symbol must stay hidden although the module has such a function inside. A host loads
    // many plug-ins into one process, and each further exported name is one that could collide.
    EXPECT_FALSE(host.hasEntry("createEffectInstance")) << "only the entries are exported";
}

TEST_F(MorvaModule, HostSeesTheInstrumentsIdentity)
{
    AEffect* effect = host.getEffect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 8);
    EXPECT_EQ(effect->numPrograms, 128);
    EXPECT_EQ(effect->version, 0x10800);
    // The mask is 0x100 + 0x20 + 0x10, and comparing against the whole mask demands all three bits
    // at once. Other flags may be set or clear without failing the test.
    EXPECT_EQ(effect->flags & 0x130, 0x130) << "an instrument, replacing, with programs as chunks";
    EXPECT_EQ(host.getString(effGetEffectName), "Morva");
    EXPECT_EQ(host.getString(effGetProductString), "Morva");
    EXPECT_EQ(host.getString(effGetVendorString), "Corvane");
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 0x10800);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.canDo("receiveVstTimeInfo"), 1);
    // In VST 2 the answer -1 is a definite no, while 0 would only mean that the plug-in does not
    // know.
    EXPECT_EQ(host.canDo("offline"), -1);
}

TEST_F(MorvaModule, OpensProcessesAndCloses)
{
    // The rate and block size must be known before the first block is processed. The note-on then
    // belongs to the block that follows it, so a single block of 256 frames is enough to hear it.
    host.start(48000.0f, 256);
    host.sendMidi({Vst2Host::midiEvent(0x90, 60, 100)});
    auto outputs = host.process(256);
    ASSERT_EQ(outputs.size(), 8u);
    for (const auto& channel : outputs)
    {
        ASSERT_EQ(channel.size(), 256u);
        for (float sample : channel)
            ASSERT_TRUE(std::isfinite(sample));
    }
    EXPECT_GT(rms(outputs[0]), 1e-4) << "the first part plays the note";
    host.stop();
    // The fixture's TearDown unloads once more after this, so unload must accept a host that is
    // already empty.
    host.unload();
    EXPECT_EQ(host.getEffect(), nullptr);
}

TEST_F(MorvaModule, HostSeesEveryParameterOfTheTables)
{
    AEffect* effect = host.getEffect();
    ASSERT_EQ(effect->numParams, 2010);
    host.start(44100.0f, 256);
    for (VstInt32 index = 0; index < effect->numParams; ++index)
    {
        // The indices below kMultiOffset run through the same part table once per part, so the
        // remainder finds the row. From kMultiOffset on, the difference is a direct index into the
        // multi table.
        const StaticParameterType& row = index < kMultiOffset
                                             ? kProgramPartParameter[index % kNumPartParameters]
                                             : kProgramMultiParameter[index - kMultiOffset];
        // Multi parameters get -1, which lies in neither range below. Rows 145 to 158 and 162 to
        // 175 are two groups of fourteen, 17 rows apart, whose names and steps are not held to the
        // table. In part 2, whose rows start at 501, index 646 is row 145 and so is exempt.
        const int64_t partRow = index < kMultiOffset ? index % kNumPartParameters : -1;
        const bool effectValue = (partRow >= 145 && partRow <= 158) || (partRow >= 162 && partRow <= 175);
        if (!effectValue)
        {
            ASSERT_EQ(host.getString(effGetParamName, index), row.name) << index;
        }
        VstParameterProperties properties{};
        // A parameter may refuse to describe itself, but just where its table row has no name or
        // it is one of the exempt effect values. A named ordinary row that answers 0 fails here.
        if (host.dispatch(effGetParameterProperties, index, 0, &properties) == 0)
        {
            EXPECT_TRUE(std::string(row.name).empty() || effectValue) << index;
            continue;
        }
        if (!effectValue)
        {
            // The host's range 0 to 1 is divided by the gaps between values, not by the values: a
            // row of 128 values has 127 gaps and a step of 1/127.
            EXPECT_FLOAT_EQ(properties.stepFloat, 1.0f / (row.stepCount - 1.0f)) << index;
        }
    }
    // The default bank is loaded.
    EXPECT_EQ(host.getString(effGetProgramNameIndexed, 0), "Init Sound");
    EXPECT_FALSE(host.getString(effGetProgramNameIndexed, 127).empty());
    EXPECT_EQ(host.getString(effGetParamDisplay, 3), "8'");
    host.stop();
}

TEST_F(MorvaModule, MidiReachesThePartsThroughTheHostsRoad)
{
    AEffect* effect = host.getEffect();
    host.start(48000.0f, 512);
    for (int part = 0; part < 4; ++part)
        effect->setParameter(effect, part * kNumPartParameters + kRowPartActive, 1.0f);

    // A controller on channel 2 moves part 2's volume.
    host.sendMidi({Vst2Host::midiEvent(0xB1, 7, 100)});
    // Events take effect in the block that follows them, so a short one is rendered before the
    // parameter is read back.
    host.process(64);
    // Part 2's rows start at 501 and 132 is the volume row. Controller value 100 of 127 must
    // arrive as 100/127, about 0.787.
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 501 + 132), 100.0f / 127.0f);

    // A note on channel 3 sounds on pair 3 alone, one on channel 5 on every pair.
    host.sendMidi({Vst2Host::midiEvent(0x92, 60, 100)});
    auto outputs = host.process(4096);
    for (int pair = 0; pair < 4; ++pair)
    {
        // Pair p is outputs 2p and 2p + 1 counted from zero, so pair 2 is channel 3's part, on
        // outputs 5 and 6. The left output is measured here and the right one after the next note,
        // so both sides of the pairs are covered.
        const double level = rms(outputs[size_t(2 * pair)]);
        if (pair == 2)
            EXPECT_GT(level, 1e-3);
        else
            EXPECT_LT(level, 1e-6) << pair;
    }
    // The channel 3 note is released in the same block in which the channel 5 note begins, ten
    // frames later. The pairs that were silent before can only pass now through the new note.
    host.sendMidi({Vst2Host::midiEvent(0x82, 60, 0), Vst2Host::midiEvent(0x94, 64, 100, 10)});
    outputs = host.process(4096);
    for (int pair = 0; pair < 4; ++pair)
        EXPECT_GT(rms(outputs[size_t(2 * pair + 1)]), 1e-3) << pair;

    // A program change switches all four parts.
    host.dispatch(effSetProgram, 0, 3);
    // The four parts of program 3 get volumes 10, 11, 12 and 13 of 127 as marks. Because they
    // differ, a part that missed the switch, or took another part's values, shows up below.
    for (int part = 0; part < 4; ++part)
        effect->setParameter(effect, part * kNumPartParameters + kRowPartVolume, float(10 + part) / 127.0f);
    // Leaving program 3 first makes the MIDI program change do real work. Without this step the
    // marks would still be current and the checks would pass even if the message were ignored.
    host.dispatch(effSetProgram, 0, 0);
    host.sendMidi({Vst2Host::midiEvent(0xC5, 3, 0)});
    host.process(64);
    EXPECT_EQ(host.dispatch(effGetProgram), 3);
    for (int part = 0; part < 4; ++part)
        EXPECT_FLOAT_EQ(effect->getParameter(effect, part * kNumPartParameters + kRowPartVolume),
                        float(10 + part) / 127.0f);
    host.stop();
}

TEST_F(MorvaModule, TheBankChunkRoundTrips)
{
    AEffect* effect = host.getEffect();
    host.start(44100.0f, 256);
    effect->setParameter(effect, 700, 0.25f);
    // The value is read back instead of assuming 0.25, because a parameter with steps may keep the
    // nearest one it can hold.
    const float stored = effect->getParameter(effect, 700);
    void* data = nullptr;
    const auto size = host.dispatch(effGetChunk, 0, 0, &data);
    // The size is fixed whatever the bank contains: 128 programs of 8100 bytes make 1036800, and a
    // closing block of 73 bytes brings it to 1036873.
    ASSERT_EQ(size, 1036873);
    // The chunk's memory belongs to the instrument, so the bytes are copied before another call
    // can reuse or change them.
    std::vector<uint8_t> first(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // Moving the parameter away from the stored value is what lets the next checks tell a chunk
    // that was loaded from one that was accepted and ignored.
    effect->setParameter(effect, 700, 0.75f);
    ASSERT_EQ(host.dispatch(effSetChunk, 0, size, first.data()), 1);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 700), stored);
    data = nullptr;
    ASSERT_EQ(host.dispatch(effGetChunk, 0, 0, &data), size);
    EXPECT_EQ(std::memcmp(data, first.data(), first.size()), 0);
    host.stop();
}

namespace
{
// Fetches the current program's chunk for index 1 and the whole bank's for index 0. The result is
// a copy the caller owns, so two chunks can be held side by side. A null pointer or a size of zero
// or less gives an empty vector.
std::vector<uint8_t> chunkOf(Vst2Host& host, bool isPreset)
{
    void* data = nullptr;
    const auto size = host.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return bytes && size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// The largest size_t cannot be an offset into a vector, so it cannot be mistaken for a real
// difference, not even one at offset 0.
constexpr size_t kSame = size_t(-1);

// Where two chunks first differ, kSame when they do not.
size_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Given both ends, std::mismatch stops at the end of the shorter range, so a difference in
    // length counts too: {1, 2} against {1, 2, 3} gives 2. Only when both iterators are at their
    // ends are the chunks the same.
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return left == a.end() && right == b.end() ? kSame : size_t(left - a.begin());
}

// Writes the highest byte first, the order of the chunk's header fields whatever the machine's
// own. 8096 is 0x1FA0 and becomes the bytes 00 00 1F A0. The caller must leave four bytes of room
// after the offset.
void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + size_t(k)] = uint8_t(value >> (24 - 8 * k));
}
} // namespace

// A chunk that is cut short or whose headers do not agree with its bytes is refused before
// anything of it is loaded.
TEST_F(MorvaModule, CutOrLyingChunksChangeNothing)
{
    AEffect* effect = host.getEffect();
    host.start(44100.0f, 256);
    // Edits in two programs make the bank differ from the one an instance opens with, so a refused
    // chunk that fell back to the default bank would be noticed. Program 2 stays current and is
    // therefore the one the program chunk describes.
    effect->setParameter(effect, 700, 0.25f);
    host.dispatch(effSetProgram, 0, 2);
    effect->setParameter(effect, 15, 0.75f);
    const std::vector<uint8_t> bank = chunkOf(host, false);
    const std::vector<uint8_t> program = chunkOf(host, true);
    ASSERT_EQ(bank.size(), 1036873u);
    ASSERT_EQ(program.size(), 8041u);

    struct Case
    {
        std::string what;
        bool isPreset;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    for (bool isPreset : {false, true})
    {
        // The cuts fall at the start, between and after the first header fields, in the middle of
        // the data and one byte before the end. The last is the hardest to notice, since
        // everything but the final byte is in order.
        const std::vector<uint8_t>& whole = isPreset ? program : bank;
        for (size_t cut : {size_t(0), size_t(4), size_t(8), size_t(28), size_t(56), size_t(60), whole.size() / 2,
                           whole.size() - 1})
            cases.push_back({(isPreset ? "program cut at " : "bank cut at ") + std::to_string(cut), isPreset,
                             std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut))});
    }
    // Programs lie one after another in blocks of 8100 bytes, so the last starts at 1028700. The
    // global block follows all 128 at 1036800 and fills the remaining 73 bytes.
    const size_t last = 127 * 8100;
    const size_t global = 128 * 8100;
    struct Field
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // A block of 8100 bytes states 8092 at offset 4, leaving out its first 8 bytes, so 8096 and
    // 8088 miss by four either way. Its 2010 values of four bytes take 8040 after a header of 60,
    // so a count of 2011 or a size of 8044 claims one value too many. 0xFFFFFFF8 plus those 8
    // bytes wraps to 0 in 32 bits, which a check that adds before comparing would let through.
    const Field fields[] = {
        {"first block's magic", 0, 0x58585858},
        {"first block's size too large", 4, 8096},
        {"first block's size too small", 4, 8088},
        {"first block's kind", 8, 0x5A5A5A5A},
        {"first block's short kind", 8, 0x4678436B},
        {"first block of another plug-in", 16, 0x41424344},
        {"first block's count one more", 24, 2011},
        {"first block's count huge", 24, 0xFFFFFFFF},
        {"first block's values size", 56, 8044},
        {"last block's size wrapping", last + 4, 0xFFFFFFF8},
        {"last block's count one less", last + 24, 2009},
        {"global block's magic", global, 0},
        {"global block's size past the end", global + 4, 68},
        {"global block's count", global + 24, 5000},
    };
    for (const Field& field : fields)
    {
        // Each case starts from an intact copy and changes one field, so a refusal can be traced
        // to that field alone.
        std::vector<uint8_t> lying = bank;
        put32(lying, field.offset, field.value);
        cases.push_back({field.what, false, lying});
    }

    // An empty vector may return a null data pointer, and null is a case of its own, tried in
    // OddHostCallsAreRefusedHarmlessly. The address of this byte makes the empty chunk a test of
    // size zero.
    uint8_t nothing = 0;
    for (Case& c : cases)
    {
        EXPECT_EQ(host.dispatch(effSetChunk, c.isPreset ? 1 : 0, VstIntPtr(c.bytes.size()),
                                c.bytes.empty() ? &nothing : c.bytes.data()),
                  0)
            << c.what;
        // The return value alone would not reveal a chunk that was refused halfway through
        // loading. Reading back both the bank and the current program does, and the offset printed
        // on failure shows where the first foreign byte landed.
        const size_t bankChange = firstDifference(chunkOf(host, false), bank);
        const size_t programChange = firstDifference(chunkOf(host, true), program);
        EXPECT_EQ(bankChange, kSame) << c.what;
        EXPECT_EQ(programChange, kSame) << c.what;
        // The intact bank is loaded again after a failure, so that one accepted chunk does not
        // make all the later cases fail as well.
        if (bankChange != kSame || programChange != kSame)
        {
            std::vector<uint8_t> original = bank;
            host.dispatch(effSetChunk, 0, VstIntPtr(original.size()), original.data());
        }
    }

    // The whole chunks still load.
    effect->setParameter(effect, 15, 0.25f);
    // The parameter was moved just before, so the chunk has something to undo. The load gets a
    // copy because the call takes a writable pointer and the reference must stay as it was for the
    // comparison.
    std::vector<uint8_t> copy = program;
    EXPECT_EQ(host.dispatch(effSetChunk, 1, VstIntPtr(copy.size()), copy.data()), 1);
    EXPECT_EQ(chunkOf(host, true), program);
    effect->setParameter(effect, 15, 0.25f);
    copy = bank;
    EXPECT_EQ(host.dispatch(effSetChunk, 0, VstIntPtr(copy.size()), copy.data()), 1);
    EXPECT_EQ(chunkOf(host, false), bank);
    host.stop();
}

// A host's program name is kept as UTF-8, cut between characters to what a name holds.
TEST_F(MorvaModule, HostProgramNamesStayValidText)
{
    host.start(44100.0f, 256);
    struct Case
    {
        std::string given;
        std::string kept;
    };
    // The first name is 22 bytes long up to "Abend", as its one accented letter takes two. The
    // last letter would bring it to 24, which does not fit, and it is dropped whole instead of
    // leaving half a character. In the second name a lone E9 byte is not valid UTF-8, so it is
    // read as Latin-1 and kept as the two-byte form.
    for (Case c : {Case{"Sanfte Fl\u00F6te am Abend\u00E9", "Sanfte Fl\u00F6te am Abend"},
                   Case{"Caf\xE9 Noir", "Caf\u00E9 Noir"}})
    {
        host.dispatch(effSetProgramName, 0, 0, c.given.data());
        EXPECT_EQ(host.getString(effGetProgramName), c.kept);
        EXPECT_EQ(host.getString(effGetProgramNameIndexed, 0), c.kept);
    }
    host.stop();
}

TEST_F(MorvaModule, OddHostCallsAreRefusedHarmlessly)
{
    AEffect* effect = host.getEffect();
    // Opcodes the instrument does not know, above or below the valid range, must answer 0. So must
    // known ones that need a pointer and are given null, even where a size of 100 claims that
    // there is data.
    EXPECT_EQ(host.dispatch(9999), 0);
    EXPECT_EQ(host.dispatch(-3), 0);
    EXPECT_EQ(host.dispatch(effGetEffectName, 0, 0, nullptr), 0);
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, nullptr), 0);
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, nullptr), 0);
    EXPECT_EQ(host.dispatch(effSetChunk, 0, 100, nullptr), 0);

    host.dispatch(effSetProgram, 0, 128);
    host.dispatch(effSetProgram, 0, -1);
    // Programs run from 0 to 127, so 128 and -1 lie just outside on either side. Both must leave
    // the current program alone instead of being clamped: clamping 128 would show 127 here once -1
    // was ignored.
    EXPECT_EQ(host.dispatch(effGetProgram), 0);

    // setParameter returns nothing, so for an index past the last parameter the test is that the
    // process survives. Reading at an index below zero has a defined answer, 0.
    effect->setParameter(effect, 5000, 0.5f);
    EXPECT_EQ(effect->getParameter(effect, -1), 0.0f);
    effect->processReplacing(effect, nullptr, nullptr, 64);
    // Reading the structure after the null output pointers shows that the instance is still there
    // and its head was not written over.
    EXPECT_EQ(effect->magic, kEffectMagic);
}

// An effect's switch rows (Polarity, Stages, Clock) take any value 0..127: the host's text
// for each value names what the engine plays, so values the host shows alike render alike and
// values shown apart render apart.
TEST_F(MorvaModule, EffectSwitchTextsNameWhatTheEnginePlays)
{
    struct Case
    {
        const char* what;
        int kind;
        int entry;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"chorus polarity", 0, kFxPolarity, {0, 1, 2, 64, 127}},
        {"flanger polarity", 1, kFxPolarity, {0, 1, 3, 127}},
        {"phaser polarity", 2, kFxPolarity, {0, 1, 2, 127}},
        {"delay polarity", 4, kFxPolarity, {0, 1, 5, 127}},
        {"chorus stages", 0, kFxStages, {0, 1, 2, 3, 127}},
        {"delay clock", 4, kFxClock, {0, 1, 2, 127}},
    };
    host.unload();
    // Each value is rendered by an instance of its own, started from the same state, so no voice
    // or effect tail of an earlier value can make two sounds differ. The displayed text comes back
    // through the last parameter.
    auto render = [](int kind, int entry, int value, std::string& text)
    {
        Vst2Host instance;
        EXPECT_TRUE(instance.load(MORVA_MODULE_PATH)) << instance.getError();
        instance.start(44100.0f, 512);
        AEffect* effect = instance.getEffect();
        // Takes values on the scale 0 to 127 and hands the host's 0 to 1 to the effect. The kind
        // is spread over the same scale in fifths: kind 4 goes in as 4 * 127 / 5 = 101.6 and
        // arrives as 0.8.
        auto set = [&](int row, float real) { effect->setParameter(effect, row, real / 127.0f); };
        set(kRowFX1Active, 127);
        set(kRowFX1Type, float(kind) * 127.0f / 5.0f);
        set(kRowFX1Type + kFxMix, 64);
        set(kRowFX1Type + kFxFeedback, 120);
        if (kind == 4)
            set(kRowFX1Type + kFxDelay, 10); // a short delay, so its feedback is soon heard
        set(kRowFX1Type + entry, float(value));
        text = instance.getString(effGetParamDisplay, kRowFX1Type + entry);
        instance.sendMidi({Vst2Host::midiEvent(0x90, 48, 100)});
        std::vector<float> left;
        // 24 blocks of 512 are 12288 frames, about 0.28 seconds at 44100 Hz, which gives the
        // effect time to act on the held note.
        for (int block = 0; block < 24; ++block)
        {
            const auto outputs = instance.process(512);
            left.insert(left.end(), outputs[0].begin(), outputs[0].end());
        }
        instance.stop();
        return left;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::vector<float>>> heard;
        for (int value : c.values)
        {
            std::string text;
            const std::vector<float> played = render(c.kind, c.entry, value, text);
            EXPECT_FALSE(text.empty()) << value;
            // Every new value is compared with all earlier ones of the case, so five values make
            // ten comparisons. The test does not say which values belong together, just that text
            // and sound must agree on it. The comparison is exact, which works because equal
            // instances render equal samples.
            for (const auto& [shown, sound] : heard)
            {
                if (shown == text)
                {
                    EXPECT_EQ(played, sound) << value << " shows " << text << " but plays otherwise";
                }
                else
                {
                    EXPECT_NE(played, sound) << value << " shows " << text << " but plays as " << shown;
                }
            }
            heard.push_back({text, played});
        }
    }
}

// A host that sets up with the old combined call gets the instrument the two calls give.
TEST_F(MorvaModule, TheOldBlockSizeAndRateCallSetsUpAsTheTwoCallsDo)
{
    constexpr float kRate = 96000.0f;
    constexpr VstInt32 kBlock = 512;
    // start() is not used for this host, because the combined call takes the place of the two it
    // makes. The time information is therefore filled in by hand, and the calls keep a host's
    // order: open, set up, switch on, start processing.
    host.timeInfo.sampleRate = kRate;
    host.timeInfo.tempo = 120.0;
    host.dispatch(effOpen);
    // The block size travels in the value argument and the rate in the float one, with no pointer.
    // The answer 1 says that the call was handled, where 0 would send a host back to the two
    // separate calls.
    EXPECT_EQ(host.dispatch(effSetBlockSizeAndSampleRate, 0, kBlock, nullptr, kRate), 1);
    host.dispatch(effMainsChanged, 0, 1);
    host.dispatch(effStartProcess);
    Vst2Host twoCalls;
    ASSERT_TRUE(twoCalls.load(MORVA_MODULE_PATH)) << twoCalls.getError();
    twoCalls.start(kRate, kBlock);

    std::vector<std::vector<float>> rendered[2];
    Vst2Host* instances[2] = {&host, &twoCalls};
    for (int i = 0; i < 2; ++i)
    {
        rendered[i].assign(8, {});
        // Frame 7 puts the note inside the block, so a wrong rate or event position shifts samples
        // and breaks the exact comparison.
        instances[i]->sendMidi({Vst2Host::midiEvent(0x90, 57, 100, 7)});
        for (int block = 0; block < 16; ++block)
        {
            const auto outputs = instances[i]->process(kBlock);
            for (size_t c = 0; c < 8; ++c)
                rendered[i][c].insert(rendered[i][c].end(), outputs[c].begin(), outputs[c].end());
        }
    }
    // Two silent renders would also be equal, so the first must be shown to sound.
    EXPECT_GT(rms(rendered[0][0]), 1e-3) << "the note is heard";
    EXPECT_EQ(rendered[0], rendered[1]) << "the same note at the same rate";
    twoCalls.stop();
    host.stop();
}

// A host may announce any block size: what the instrument sets aside for it stays small,
// and a block far longer than that renders as the same music in short blocks does, also
// where the host hands it outputs that share one buffer.
TEST_F(MorvaModule, AnyBlockSizeCostsLittleAndLongBlocksRenderAsShortOnes)
{
    host.start(44100.0f, 256);
    // Buffers as long as announced would be enormous: one channel of 2^24 float samples alone
    // takes 64 MiB. The limit of 1 MiB therefore fails at the first size if memory grows with the
    // announcement. A scope per size keeps the figures apart.
    for (VstIntPtr size : {VstIntPtr(1) << 24, VstIntPtr(1) << 30, VstIntPtr(INT32_MAX)})
    {
        AllocationScope scope;
        host.dispatch(effSetBlockSize, 0, size);
        // A failure here stops the test before the larger sizes could exhaust memory.
        ASSERT_LT(scope.bytes(), size_t(1) << 20) << size;
    }

    Vst2Host shortBlocks;
    ASSERT_TRUE(shortBlocks.load(MORVA_MODULE_PATH)) << shortBlocks.getError();
    shortBlocks.start(44100.0f, 256);
    // Sixteen times what is set aside.
    constexpr VstInt32 kLong = 1 << 16;
    constexpr VstInt32 kShort = 256;
    // In blocks of 256 the note-off falls in the block that starts at 195 * 256 = 49920, at its
    // frame 80. In the single long block it is at frame 50000 itself, so both routes must find the
    // same moment.
    constexpr VstInt32 kNoteOff = 50000;
    // Outputs 3, 4 and 8 share one buffer, which the instrument leaves alone.
    auto render = [](Vst2Host& instance, VstInt32 block)
    {
        std::vector<std::vector<float>> outputs(8, std::vector<float>(size_t(kLong)));
        // The buffer is filled with a value other than silence, so that even writing zeros into it
        // would be seen by the check after the loop.
        std::vector<float> shared(size_t(block), 0.5f);
        AEffect* effect = instance.getEffect();
        for (VstInt32 at = 0; at < kLong; at += block)
        {
            std::vector<VstMidiEvent> events;
            if (at == 0)
                events = {Vst2Host::midiEvent(0x90, 48, 100, 3), Vst2Host::midiEvent(0x93, 67, 100, 200)};
            if (kNoteOff >= at && kNoteOff < at + block)
                events.push_back(Vst2Host::midiEvent(0x80, 48, 0, kNoteOff - at));
            instance.sendMidi(events);
            float* pointers[8];
            for (size_t i = 0; i < 8; ++i)
                pointers[i] = outputs[i].data() + at;
            // The three pointers replace the ones set just above. They are not advanced with the
            // position, so the buffer needs to be just one block long.
            pointers[2] = pointers[3] = pointers[7] = shared.data();
            // The effect is called directly because the test needs to choose the output pointers
            // itself. The host's clock must then be moved by hand: frames for the position, and
            // seconds times beats per minute over 60 for the quarter notes.
            effect->processReplacing(effect, nullptr, pointers, block);
            instance.timeInfo.samplePos += block;
            instance.timeInfo.ppqPos += block / instance.timeInfo.sampleRate * instance.timeInfo.tempo / 60.0;
        }
        EXPECT_EQ(shared, std::vector<float>(size_t(block), 0.5f));
        return outputs;
    };
    const auto whole = render(host, kLong);
    const auto pieces = render(shortBlocks, kShort);
    // The last 4096 frames before the note-off lie far beyond what is set aside, so they are
    // silent if the long block is rendered only in part.
    EXPECT_GT(rms(whole[0], size_t(kNoteOff) - 4096, size_t(kNoteOff)), 1e-3)
        << "part 1 plays to its note-off";
    EXPECT_GT(rms(whole[6], size_t(kLong) - 4096), 1e-3) << "part 4 plays to the end";
    // These are outputs 1, 2, 5, 6 and 7. The other three shared a buffer, so their own vectors
    // hold nothing but the initial zeros.
    for (size_t i : {0u, 1u, 4u, 5u, 6u})
        EXPECT_EQ(whole[i], pieces[i]) << "output " << i + 1;
    shortBlocks.stop();
    host.stop();
}

// Every event of a block far longer than what is set aside, or than the engine lets an
// event wait, sounds at its own frame: the same phrase renders alike in one block and in
// short ones, with the outputs apart or sharing a buffer, and the long block allocates nothing.
TEST_F(MorvaModule, EventsLateInALongBlockSoundAtTheirOwnFrames)
{
    // The length must be a multiple of the short block, or the last short block would write past
    // the outputs: 200000 / 250 is exactly 800 blocks.
    constexpr VstInt32 kLong = 200000;
    constexpr VstInt32 kShort = 250;
    constexpr VstInt32 kLate = 100000;
    struct Event
    {
        VstInt32 frame;
        unsigned char status, note, velocity;
    };
    // The events sit at the edges. In short blocks, frame 100000 is the first frame of block 400
    // counted from zero, and 199999 is the last frame of the last block, at offset 249. A note
    // played there has one frame left to sound.
    const Event phrase[] = {{3, 0x90, 48, 100}, {kLate, 0x93, 67, 100}, {150000, 0x80, 48, 0}, {199999, 0x90, 52, 90}};
    auto render = [&](Vst2Host& instance, VstInt32 block, bool shared, size_t* allocations)
    {
        std::vector<std::vector<float>> outputs(8, std::vector<float>(size_t(kLong)));
        std::vector<float> sharedBuffer(size_t(block), 0.5f);
        AEffect* effect = instance.getEffect();
        for (VstInt32 at = 0; at < kLong; at += block)
        {
            std::vector<VstMidiEvent> events;
            for (const Event& e : phrase)
                if (e.frame >= at && e.frame < at + block)
                    events.push_back(Vst2Host::midiEvent(e.status, e.note, e.velocity, e.frame - at));
            instance.sendMidi(events);
            float* pointers[8];
            for (size_t i = 0; i < 8; ++i)
                pointers[i] = outputs[i].data() + at;
            if (shared)
                pointers[2] = pointers[3] = pointers[7] = sharedBuffer.data();
            {
                // The scope surrounds just the processing call, because the vectors of events
                // built for each block allocate too. A null counter means that this render is not
                // being counted.
                AllocationScope scope;
                effect->processReplacing(effect, nullptr, pointers, block);
                if (allocations)
                    *allocations += scope.count();
            }
            instance.timeInfo.samplePos += block;
            instance.timeInfo.ppqPos += block / instance.timeInfo.sampleRate * instance.timeInfo.tempo / 60.0;
        }
        return outputs;
    };
    for (const bool shared : {false, true})
    {
        SCOPED_TRACE(shared ? "outputs 3, 4 and 8 share a buffer" : "outputs apart");
        // New instances for each arrangement of outputs keep notes still held from the first pass
        // out of the second.
        Vst2Host longBlock, shortBlocks;
        ASSERT_TRUE(longBlock.load(MORVA_MODULE_PATH)) << longBlock.getError();
        ASSERT_TRUE(shortBlocks.load(MORVA_MODULE_PATH)) << shortBlocks.getError();
        // The long instance is told 512 frames and is then given 200000 in one call, so it cannot
        // have prepared for the length.
        longBlock.start(44100.0f, 512);
        shortBlocks.start(44100.0f, kShort);
        size_t allocations = 0;
        const auto whole = render(longBlock, kLong, shared, &allocations);
        const auto pieces = render(shortBlocks, kShort, shared, nullptr);
        EXPECT_EQ(allocations, 0u) << "the long block allocated";
        // An event moved to an earlier frame, because it was too late for some limit, would make
        // part 4 sound in this first half.
        EXPECT_LT(rms(whole[6], 0, size_t(kLate)), 1e-6) << "part 4 is silent before its note";
        EXPECT_GT(rms(whole[6], size_t(kLate), size_t(kLate) + 4096), 1e-3) << "part 4 plays from its note";
        for (size_t i : {0u, 1u, 4u, 5u, 6u, 7u})
        {
            // Outputs 3 and 4 are left out in both passes. Output 8 is compared just while it has
            // a buffer of its own.
            if (!shared || i != 7)
            {
                EXPECT_EQ(whole[i], pieces[i]) << "output " << i + 1;
            }
        }
        shortBlocks.stop();
        longBlock.stop();
    }
}

// Closing the instrument writes its preferences into the user's file as the user keeps
// it: through a link, with its mode, keeping a library folder that is not there now (an
// unmounted disk) and what another instance saved meanwhile.
TEST_F(MorvaModule, ClosingKeepsTheUsersPreferencesFile)
{
    // The fixture's instance must close now, as it writes the same file when it does. Closing
    // later, it would write over what the test prepares.
    host.unload();
    const std::filesystem::path config = home / "XDG_CONFIG_HOME" / kPlugInVendor;
    const std::filesystem::path dotfiles = home / "dotfiles";
    const std::filesystem::path kept = dotfiles / "morva.plist";
    const std::filesystem::path file = config / (std::string(kPlugInPreferenceDomain) + ".plist");
    const std::string there = (home / "samples").string();
    // This path is named in the file but its directory is not created, unlike the other two. An
    // instance that dropped folders it cannot find would lose this entry on closing.
    const std::string unmounted = (home / "unmounted" / "presets").string();
    const std::string added = (home / "added").string();
    std::filesystem::create_directories(there);
    std::filesystem::create_directories(added);
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(dotfiles);
    auto save = [&](const PropertyList& list)
    {
        const std::vector<uint8_t> xml = list.toXml();
        std::ofstream(kept, std::ios::binary)
            .write(reinterpret_cast<const char*>(xml.data()), std::streamsize(xml.size()));
    };
    PropertyList list;
    list.setString("File Browser 1", there);
    list.setString("File Browser 2", unmounted);
    save(list);
    // The mode is narrower than a newly created file usually gets, so a file replaced by a fresh
    // one would give itself away. The second save does not disturb it, since opening an existing
    // file for writing keeps its mode.
    ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
    // The fixture's instance left a file of its own.
    std::filesystem::remove(file);
    std::filesystem::create_symlink(kept, file);

    ASSERT_TRUE(host.load(MORVA_MODULE_PATH)) << host.getError();
    // Another instance adds a folder and closes while this one is open.
    list.setString("File Browser 3", added);
    // The instance has read two folders by now and knows nothing of the third. Writing back just
    // what it read would lose the entry, so it has to merge with the file as it stands at closing.
    save(list);
    host.unload();

    // Renaming a new file onto this path would replace the link itself and leave the user's real
    // file behind unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    struct stat info = {};
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(kept, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::optional<PropertyList> written = PropertyList::parse(bytes.data(), bytes.size());
    ASSERT_TRUE(written);
    // The lists saved above do not contain this key, so its presence proves that the instance
    // wrote at all. Without it, the folder checks would also pass if closing did nothing.
    EXPECT_TRUE(written->has("Control Mode")) << "the instance wrote what it keeps";
    std::string path;
    for (const auto& [key, expected] :
         {std::pair{"File Browser 1", there}, std::pair{"File Browser 2", unmounted},
          std::pair{"File Browser 3", added}})
    {
        EXPECT_TRUE(written->getString(key, path) && path == expected) << key << ": " << path;
    }
    // The directory held just the one preferences file, so a second entry would be something left
    // over from writing.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dotfiles), std::filesystem::directory_iterator()),
        1)
        << "no temporary file beside it";
}

TEST_F(MorvaModule, AudioThreadCallsDoNotAllocate)
{
    host.start(44100.0f, 128);
    AEffect* effect = host.getEffect();
    std::vector<std::vector<float>> buffers(8, std::vector<float>(128));
    std::vector<float*> outputs;
    for (auto& buffer : buffers)
        outputs.push_back(buffer.data());
    // Notes, controllers mapped to parts, program changes and a channel-5 note.
    VstMidiEvent midi[] = {Vst2Host::midiEvent(0x90, 64, 90, 17), Vst2Host::midiEvent(0xB1, 7, 90, 20),
                           Vst2Host::midiEvent(0xB0, 1, 90, 30),  Vst2Host::midiEvent(0xC0, 4, 0, 40),
                           Vst2Host::midiEvent(0x94, 67, 90, 50), Vst2Host::midiEvent(0x80, 64, 0, 90)};
    // The host's form of an event list: the two-entry array extended in place.
    struct
    {
        // The fields repeat the order of VstEvents, whose own array has room for two pointers.
        // With six in place the list can be cast to that type, and numEvents tells the effect how
        // far to read.
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[std::size(midi)];
    } list{VstInt32(std::size(midi)), 0, {}};
    for (size_t i = 0; i < std::size(midi); ++i)
        list.events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    auto* events = reinterpret_cast<VstEvents*>(&list);

    // Not every build can count locks. Where it is possible, one lock taken on purpose proves that
    // the counter works, since a counter stuck at zero would make the final check pass by itself.
    if (AllocationScope::countsLocks())
    {
        AllocationScope probe;
        std::mutex mutex;
        mutex.lock();
        mutex.unlock();
        ASSERT_GT(probe.lockCount(), 0u) << "the lock counter must see a lock to mean anything";
    }
    size_t allocations = 0;
    size_t locks = 0;
    {
        AllocationScope scope;
        for (int block = 0; block < 32; ++block)
        {
            // The program change carries 0 to 7 in turn, so every block switches to a program
            // other than the one before.
            midi[3].midiData[1] = char(block % 8);
            // The dispatcher is called directly, with the list prepared beforehand, so that no
            // vector built by the test's helpers is counted as the instrument's allocation.
            effect->dispatcher(effect, effProcessEvents, 0, 0, events, 0.0f);
            effect->processReplacing(effect, nullptr, outputs.data(), 128);
            // Host automation between blocks.
            effect->setParameter(effect, block % 2010, 0.5f);
            effect->setParameter(effect, 501 + 132, float(block) / 31.0f);
        }
        // The counts are taken before the scope ends and checked outside it, because the test
        // framework may allocate and lock by itself.
        allocations = scope.count();
        locks = scope.lockCount();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);
    host.stop();
}

namespace
{
// Reads the memory the process really occupies from Linux's own status text, where it is given in
// kB: 51200 becomes 50.0. The result is 0 if the file cannot be opened or has no such line.
double residentMegabytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0.0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return double(kilobytes) / 1024.0;
}

// GCC announces the sanitizers through macros and Clang through __has_feature. The second test is
// nested because a compiler without __has_feature could not parse it in the same condition. The
// memory limit is skipped in such builds, as their bookkeeping adds to the resident size.
bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}
} // namespace

// The effect memory every slot keeps for every kind is resident only once a slot uses the
// kind, and what is the same for every instance is made once per process and shared. Then
// every kind comes into every slot for the first time on the audio thread, which must still
// allocate nothing and take no lock.
TEST_F(MorvaModule, AFreshInstanceIsLightAndItsEffectsComeInWithoutAllocating)
{
    {
        // Beside the first, so that nothing it freed is taken again and counted as nothing.
        Vst2Host other;
        const double before = residentMegabytes();
        ASSERT_TRUE(other.load(MORVA_MODULE_PATH)) << other.getError();
        other.start(48000.0f, 256);
        // Memory becomes resident when it is first touched, so a note is played before measuring.
        // Loading alone would leave out what a sounding instance uses.
        other.sendMidi({Vst2Host::midiEvent(0x90, 60, 100)});
        other.process(256);
        const double grown = residentMegabytes() - before;
        // Above what a further instance takes (about 6 MB) and below what it took when each
        // instance held its own parameter objects and its voices' comb lines (over 18 MB).
        if (!sanitized())
        {
            EXPECT_LT(grown, 10.0) << "resident memory a further instance added, in MB";
        }
    }
    host.start(48000.0f, 256);
    host.sendMidi({Vst2Host::midiEvent(0x90, 60, 100)});
    host.process(256);

    AEffect* effect = host.getEffect();
    std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
    std::vector<float*> outputs;
    for (auto& buffer : buffers)
        outputs.push_back(buffer.data());
    const StaticParameterType& type = kProgramPartParameter[kRowFX1Type];
    size_t allocations = 0;
    size_t locks = 0;
    {
        AllocationScope scope;
        // Each change is followed by one block, so every new kind is taken up in a rendering call.
        // In the first round both slots of a part are switched on before their kinds are set;
        // afterwards they stay on while the kinds change.
        for (int kind = 0; kind < kNumFXKinds; ++kind)
            for (int part = 0; part < kNumParts; ++part)
                for (int64_t row : {int64_t(kRowFX1Active), int64_t(kRowFX2Active), int64_t(kRowFX1Type),
                                    int64_t(kRowFX2Type)})
                {
                    const bool active = row == kRowFX1Active || row == kRowFX2Active;
                    // A switch is simply 1. A kind is placed within the row's range, so that over
                    // a range from 0 to 5 kind 3 becomes 0.6.
                    const float value =
                        active ? 1.0f : (float(kind) - type.minValue) / (type.maxValue - type.minValue);
                    effect->setParameter(effect, VstInt32(part * kNumPartParameters + row), value);
                    effect->processReplacing(effect, nullptr, outputs.data(), 256);
                }
        allocations = scope.count();
        locks = scope.lockCount();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);
    host.stop();
}

// Every kind of effect, the equalizer and the bass boost fall to rest in the silence after a
// note and wake at the next one, on the audio thread, without allocating or taking a lock.
TEST_F(MorvaModule, EffectsFallToRestAndWakeWithoutAllocating)
{
    constexpr VstInt32 kFrames = 512;
    host.start(48000.0f, kFrames);
    AEffect* effect = host.getEffect();
    const StaticParameterType& type = kProgramPartParameter[kRowFX1Type];
    auto set = [&](int part, int row, float value)
    { effect->setParameter(effect, VstInt32(part * kNumPartParameters + row), value); };
    // Three parts with two slots each take the six kinds once, so one pass over the parts sets
    // them all. The second slot's rows lie kFXRows after the first's.
    const int kinds[3][2] = {{0, 1}, {2, 3}, {4, 5}};
    for (int part = 0; part < 3; ++part)
    {
        set(part, kRowEQActive, 1.0f);
        set(part, kRowBassBoost, 1.0f);
        for (int slot = 0; slot < 2; ++slot)
        {
            set(part, kRowFX1Active + slot * kFXRows, 1.0f);
            set(part, kRowFX1Type + slot * kFXRows,
                (float(kinds[part][slot]) - type.minValue) / (type.maxValue - type.minValue));
        }
    }
    std::vector<std::vector<float>> buffers(8, std::vector<float>(kFrames));
    std::vector<float*> outputs;
    for (auto& buffer : buffers)
        outputs.push_back(buffer.data());
    VstMidiEvent midi[] = {Vst2Host::midiEvent(0x94, 60, 100, 0), Vst2Host::midiEvent(0x84, 60, 0, 200)};
    // VstEvents has two pointers built in, so a single event fits without the extended list that a
    // longer one needs. Both lists are made before counting starts.
    VstEvents on{1, 0, {reinterpret_cast<VstEvent*>(&midi[0]), nullptr}};
    VstEvents off{1, 0, {reinterpret_cast<VstEvent*>(&midi[1]), nullptr}};
    size_t allocations = 0;
    size_t locks = 0;
    {
        AllocationScope scope;
        for (int note = 0; note < 2; ++note)
        {
            effect->dispatcher(effect, effProcessEvents, 0, 0, &on, 0.0f);
            // 48000 * 4 / 512 is 375 blocks, four seconds for each note. The note-off comes at 20
            // * 512 + 200 = 10440 frames, about 0.22 seconds, which leaves almost 3.8 seconds to
            // fall to rest. The second round then wakes what the first left resting.
            for (int block = 0; block < 48000 * 4 / kFrames; ++block)
            {
                if (block == 20)
                    effect->dispatcher(effect, effProcessEvents, 0, 0, &off, 0.0f);
                effect->processReplacing(effect, nullptr, outputs.data(), kFrames);
            }
        }
        allocations = scope.count();
        locks = scope.lockCount();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);
    host.stop();
}

// Instances share only what never changes: several of them, each rendering on a thread of
// its own as hosts run them, play the same notes of a noisy sound alike (the race checker
// build checks that nothing else is shared).
TEST_F(MorvaModule, InstancesOnTheirOwnThreadsSoundAlike)
{
    constexpr int kInstances = 3;
    constexpr int kBlocks = 48;
    constexpr VstInt32 kFrames = 256;
    std::vector<std::unique_ptr<Vst2Host>> hosts;
    const StaticParameterType& level = kProgramPartParameter[kRowNoiseLevel];
    for (int i = 0; i < kInstances; ++i)
    {
        // Loading happens in turn on the main thread, so that rendering is the part that runs at
        // the same time.
        hosts.push_back(std::make_unique<Vst2Host>());
        ASSERT_TRUE(hosts.back()->load(MORVA_MODULE_PATH)) << hosts.back()->getError();
        hosts.back()->start(48000.0f, kFrames);
        AEffect* effect = hosts.back()->getEffect();
        effect->setParameter(effect, VstInt32(kRowNoiseLevel),
                             (100.0f - level.minValue) / (level.maxValue - level.minValue));
    }
    // The outer vector has its full size before any thread starts, and each thread appends just to
    // its own element. No lock is needed, and the main thread reads the results after joining.
    std::vector<std::vector<float>> played(kInstances);
    std::vector<std::thread> threads;
    for (int i = 0; i < kInstances; ++i)
        threads.emplace_back(
            [&, i]
            {
                Vst2Host& host = *hosts[size_t(i)];
                host.sendMidi({Vst2Host::midiEvent(0x90, 60, 100), Vst2Host::midiEvent(0x90, 67, 100)});
                for (int block = 0; block < kBlocks; ++block)
                {
                    const auto outputs = host.process(kFrames);
                    played[size_t(i)].insert(played[size_t(i)].end(), outputs[0].begin(), outputs[0].end());
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_GT(*std::max_element(played[0].begin(), played[0].end()), 0.01f);
    // Exact equality of a noisy sound means that an instance's noise may depend neither on another
    // instance nor on the order in which the threads run.
    for (int i = 1; i < kInstances; ++i)
        EXPECT_EQ(played[size_t(i)], played[0]) << "instance " << i;
    for (auto& other : hosts)
        other->unload();
}

// Instances made and released on two threads at once, as hosts that load plug-ins on worker
// threads do, share the editor's objects every instance shares (the bitmap registry and its
// bitmaps, the fonts) and the default bank kept for them all without a race (the race checker
// build checks); each has its editor's frame and the same bank.
TEST_F(MorvaModule, InstancesMadeOnTwoThreadsAtOnceShareTheEditorsObjects)
{
    // With no instance left, whichever comes first makes the shared objects anew.
    host.unload();
    constexpr int kThreads = 2;
    constexpr int kRounds = 3;
    // The barrier is passed twice in each round: before loading, so that both threads create the
    // shared objects at once, and before unloading, so that both instances exist until then and
    // are released together.
    std::barrier<> together(kThreads);
    std::vector<std::vector<ERect>> frames(kThreads);
    std::vector<std::vector<std::vector<uint8_t>>> banks(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    Vst2Host made;
                    together.arrive_and_wait();
                    // A failed load is remembered, not asserted, because a thread that left the
                    // loop would keep the other waiting at the barrier forever. The failure shows
                    // later as a missing entry.
                    const bool loaded = made.load(MORVA_MODULE_PATH);
                    ERect* frame = nullptr;
                    // The comma operator discards what the two calls return, so the pointer alone
                    // decides. The rectangle belongs to the instance and is copied before that is
                    // unloaded, as is the chunk below.
                    if (loaded && (made.dispatch(effOpen), made.dispatch(effEditGetRect, 0, 0, &frame)) &&
                        frame)
                        frames[size_t(t)].push_back(*frame);
                    void* chunk = nullptr;
                    const VstIntPtr size = loaded ? made.dispatch(effGetChunk, 0, 0, &chunk) : 0;
                    if (chunk && size > 0)
                        banks[size_t(t)].emplace_back(static_cast<uint8_t*>(chunk),
                                                      static_cast<uint8_t*>(chunk) + size);
                    together.arrive_and_wait();
                    made.unload();
                }
            });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        ASSERT_EQ(frames[size_t(t)].size(), size_t(kRounds)) << "thread " << t;
        for (const ERect& frame : frames[size_t(t)])
        {
            EXPECT_GT(frame.right - frame.left, 600);
            EXPECT_GT(frame.bottom - frame.top, 400);
        }
        // The count is checked before the comparison, and thread 0 comes first, so banks[0][0] is
        // known to exist when every other bank is compared with it.
        ASSERT_EQ(banks[size_t(t)].size(), size_t(kRounds)) << "thread " << t;
        for (const std::vector<uint8_t>& bank : banks[size_t(t)])
            EXPECT_TRUE(bank == banks[0][0]) << "thread " << t << ": the bank every instance opens with";
    }
}
