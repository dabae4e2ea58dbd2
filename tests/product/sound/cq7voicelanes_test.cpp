// The voices rendered in groups with their filters in vector lanes against the reference that
// renders each voice on its own.

#include "cq7engine.h"
#include "cq7filter.h"
#include "cq7filterlanes.h"
#include "cq7noise.h"
#include "cq7pathtest.h"
#include "cq7tables.h"
#include "morvaparameterrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
// The lanes compute what the scalar loops compute, in the same order of operations, and the
// voices' outputs are summed in the same order: the tolerance is none. (A fused multiply-add
// or another order of the sums would show here as differences of about 1e-8.)
constexpr float kTolerance = 0.0f;
constexpr int kRate = 48000;
constexpr int kLength = 16000;

struct Row
{
    int row;
    int byte;
};

struct Case
{
    const char* name;
    std::vector<Row> rows;
    // Applied to part p as row byte + p·step (mod 128) where step is given, so the parts'
    // voices, which share the groups, differ.
    int variedRow = -1;
    int step = 0;
};

using Channels = std::vector<std::vector<float>>;

Channels render(const Case& c, bool alone, int block)
{
    cq7noise::resetRegister();
    resetEngineRandom();
    auto e = std::make_unique<cq7engine>();
    e->setRate(float(kRate));
    e->voicesAlone = alone ? 1 : 0;
    for (int p = 0; p < 4; ++p)
    {
        e->update(p, kRowPartActive, 1.0f / 128.0f);
        for (const Row& r : c.rows)
        {
            int byte = r.byte;
            if (r.row == c.variedRow)
                byte = (byte + p * c.step) % 128;
            e->update(p, r.row, float(byte) / 128.0f);
        }
    }
    Channels out(8, std::vector<float>(size_t(kLength)));
    for (int at = 0, k = 0; at < kLength; at += block, ++k)
    {
        const int n = block < kLength - at ? block : kLength - at;
        // Chords on every part at uneven offsets, released part by part, so that voices start
        // and end inside chunks and the groups change as they go.
        if (k < 4)
            for (int p = 0; p < 4; ++p)
            {
                const uint8_t on[4] = {uint8_t(0x90 | p), uint8_t(36 + 7 * k + 5 * p), uint8_t(60 + 15 * k),
                                       0};
                e->sendmsg((37 * k + 11 * p) % n, on);
            }
        if (k == 40 / (block / 64 + 1))
            for (int p = 0; p < 4; ++p)
                for (int j = 0; j < 4; ++j)
                {
                    const uint8_t off[4] = {uint8_t(0x80 | p), uint8_t(36 + 7 * j + 5 * p), 64, 0};
                    e->sendmsg((13 * p + j) % n, off);
                }
        float* ptr[8];
        for (int ch = 0; ch < 8; ++ch)
            ptr[ch] = out[size_t(ch)].data() + at;
        e->process(ptr, nullptr, n, nullptr);
    }
    return out;
}

// An engine at the registers' start with part 0 on, its rows set, then the extra ones; the
// voices alone or in groups.
std::unique_ptr<cq7engine> partZero(bool alone, const std::vector<Row>& rows, const std::vector<Row>& extra)
{
    cq7noise::resetRegister();
    resetEngineRandom();
    auto e = std::make_unique<cq7engine>();
    e->setRate(float(kRate));
    e->voicesAlone = uint8_t(alone);
    e->update(0, kRowPartActive, 1.0f / 128.0f);
    for (const std::vector<Row>* list : {&rows, &extra})
        for (const Row& r : *list)
            e->update(0, r.row, float(r.byte) / 128.0f);
    return e;
}

double rms(const std::vector<float>& x)
{
    double s = 0.0;
    for (float v : x)
        s += double(v) * v;
    return std::sqrt(s / double(x.size()));
}

std::vector<Case> cases()
{
    std::vector<Case> c;
    c.push_back({"initial sound", {}});
    // Both filters in every type, in series and in parallel, the parts a few types apart.
    for (int type = 0; type < 12; ++type)
        for (int routing = 0; routing < 2; ++routing)
            c.push_back({"filter type",
                         {{kRowF1Active, 1},
                          {kRowF1Type, type},
                          {kRowF2Active, 1},
                          {kRowF2Type, (type + 5) % 12},
                          {kRowF1Resonance, 100},
                          {kRowF2Resonance, 60},
                          {kRowF1Cutoff, 40 + 5 * type},
                          {kRowF1EnvelopeAmount, 110},
                          {kRowF1Drive, 30},
                          {kRowFilterRouting, routing}},
                         kRowF1Type,
                         3});
    // Every kind of oscillator shape, with sync, FM and the sub-oscillator.
    for (int shape : {0, 1, 2, 3, 4, 9, 40, 71})
        c.push_back({"oscillator shape",
                     {{kRowOsc1Active, 1},
                      {kRowOsc1Shape, shape},
                      {kRowOsc2Active, 1},
                      {kRowOsc2Shape, (shape + 1) % 72},
                      {kRowOsc2SyncToOsc3, 1},
                      {kRowOsc3Active, 1},
                      {kRowOsc3Shape, shape % 4},
                      {kRowOsc1Level, 100},
                      {kRowOsc2Level, 90},
                      {kRowOsc3Level, 80},
                      {kRowOsc1SubOscLevel, 70},
                      {kRowOsc1FMSource, 3},
                      {kRowOsc1FMAmount, 30}},
                     kRowOsc1Wave,
                     20});
    // Filter FM takes the scalar path beside voices that take the lanes.
    c.push_back({"filter FM",
                 {{kRowF1Active, 1}, {kRowF1Type, 1}, {kRowF1FMSource, 2}, {kRowF1FMAmount, 70}},
                 kRowF1FMAmount,
                 30});
    c.push_back({"unison",
                 {{kRowUnisonoVoices, 3}, {kRowUnisonoDetune, 90}, {kRowUnisonoSpread, 100}},
                 kRowUnisonoVoices,
                 1});
    // Voices that start take the phase of the part's LFO from the voice written last.
    c.push_back({"LFO sync",
                 {{kRowLFO1Sync, 1},
                  {kRowLFO1Speed, 70},
                  {kRowLFO1Keytrack, 127},
                  {kRowModulation5Source, cq7voice::kSrcLfo1},
                  {kRowModulation5Destination, kDstF1Cutoff},
                  {kRowModulation5Amount, 120},
                  {kRowF1Resonance, 90}},
                 kRowLFO1Speed,
                 9});
    c.push_back(
        {"glide", {{kRowGlideActive, 1}, {kRowGlideTime, 90}, {kRowAllocation, 1}}, kRowGlideSteps, 1});
    return c;
}
} // namespace

// On every path, against each voice on its own on the baseline path.
class VoiceLanesOnEveryPath : public OnEveryPath
{
};
CQ7_ON_EVERY_PATH(VoiceLanesOnEveryPath);

TEST_P(VoiceLanesOnEveryPath, MatchTheVoicesAloneOverATableOfSounds)
{
    for (const Case& c : cases())
        for (int block : {256, 100})
        {
            Channels reference;
            {
                const PathScope baseline(kIsaBaseline);
                reference = render(c, true, block);
            }
            const Channels lanes = render(c, false, block);
            float worst = 0.0f;
            double level = 0.0;
            for (int ch = 0; ch < 8; ++ch)
            {
                level += rms(reference[size_t(ch)]);
                for (int i = 0; i < kLength; ++i)
                    worst = std::fmax(
                        worst, std::fabs(reference[size_t(ch)][size_t(i)] - lanes[size_t(ch)][size_t(i)]));
            }
            EXPECT_LE(worst, kTolerance) << c.name << ", block " << block << ", path " << cq7isaName(GetParam());
            // A case that plays nothing would compare nothing.
            EXPECT_GT(level, 1e-3) << c.name << ", block " << block;
        }
}

// The groups' lanes hold the filters' states from block to block at small blocks; whatever
// changes the voices between blocks takes them back first: a sound change that takes a filter
// out of the lanes (FM) and back, another type, voices ending early in the list (every later
// group moves), notes taking over sounding voices, a voice on its own for a while. The
// engine keeps its list of voices over the spans as well: a host that renders every block
// into the same buffers (fixed) finds them where they were, and nothing sounds twice or goes
// missing when a voice ends.
TEST_P(VoiceLanesOnEveryPath, KeepTheirLanesAcrossBlocksOnlyWhileNothingElseTouchesThem)
{
    constexpr int kVoicesPlayed = 40;
    const auto play = [](bool alone, int block, bool fixed)
    {
        cq7noise::resetRegister();
        resetEngineRandom();
        auto e = std::make_unique<cq7engine>();
        e->setRate(float(kRate));
        e->update(4, kMultiNumberOfVoices, 33.0f / 256.0f); // 40 voices: the last notes take over
        e->voicesAlone = alone ? 1 : 0;
        for (int p = 0; p < 4; ++p)
        {
            e->update(p, kRowPartActive, 1.0f / 128.0f);
            e->update(p, kRowF1Resonance, 100.0f / 128.0f);
            e->update(p, kRowF1FMSource, 2.0f / 128.0f);
            e->update(p, kRowF2Active, 1.0f / 128.0f);
            e->update(p, kRowF2Type, float(1 + p) / 128.0f);
        }
        Channels out(8, std::vector<float>(size_t(kLength)));
        Channels host(8, std::vector<float>(size_t(block)));
        for (int at = 0, k = 0; at < kLength; at += block, ++k)
        {
            const int n = block < kLength - at ? block : kLength - at;
            if (k < kVoicesPlayed + 8)
            {
                const uint8_t on[4] = {uint8_t(0x90 | (k & 3)), uint8_t(30 + k), 100, 0};
                e->sendmsg(0, on);
            }
            if (k == 70 || k == 90)
                for (int note = 30; note < 36; ++note)
                {
                    const uint8_t off[4] = {uint8_t(0x80 | (note & 3)), uint8_t(note), 64, 0};
                    e->sendmsg(k == 70 ? 0 : n / 2, off);
                }
            if (k == 100 || k == 160)
                e->update(1, kRowF1FMAmount, k == 100 ? 70.0f / 128.0f : 0.0f);
            if (k == 130)
                e->update(2, kRowF1Type, 3.0f / 128.0f);
            if (k == 200)
                e->voicesAlone = 1;
            if (k == 230)
                e->voicesAlone = alone ? 1 : 0;
            // The last note played ends soon after every other change.
            if (k == 240)
            {
                constexpr int kLast = kVoicesPlayed + 7;
                e->update(kLast & 3, kRowAERelease, 0.0f);
                const uint8_t off[4] = {uint8_t(0x80 | (kLast & 3)), uint8_t(30 + kLast), 64, 0};
                e->sendmsg(0, off);
            }
            float* ptr[8];
            for (int ch = 0; ch < 8; ++ch)
                ptr[ch] = fixed ? host[size_t(ch)].data() : out[size_t(ch)].data() + at;
            e->process(ptr, nullptr, n, nullptr);
            if (fixed)
                for (int ch = 0; ch < 8; ++ch)
                    std::copy_n(ptr[ch], n, out[size_t(ch)].data() + at);
            // Some blocks after the last note ended, before the next clock tick (whose
            // messages give the lanes back): the voices counted are those sounding.
            if (k == 270)
            {
                EXPECT_EQ(e->activeVoices,
                          std::count_if(std::begin(e->voices), std::end(e->voices),
                                        [&](const cq7voice& v) { return e->voiceActive(v); }));
            }
        }
        return out;
    };
    for (int block : {32, 24})
    {
        Channels reference;
        {
            const PathScope baseline(kIsaBaseline);
            reference = play(true, block, false);
        }
        for (bool fixed : {false, true})
        {
            const Channels lanes = play(false, block, fixed);
            double level = 0.0;
            for (int ch = 0; ch < 8; ++ch)
            {
                level += rms(reference[size_t(ch)]);
                EXPECT_EQ(reference[size_t(ch)], lanes[size_t(ch)])
                    << "channel " << ch << ", block " << block << (fixed ? ", fixed buffers" : "")
                    << ", path " << cq7isaName(GetParam());
            }
            EXPECT_GT(level, 1e-3) << "block " << block;
        }
    }
}

// Two groups go side by side (on the AVX-512 path) only where no more than one of them draws
// random values: the draws then come in the order of the groups apart (as on the other paths),
// and the sound is the same to the bit.
// Each case gives the eight voices of part 0 a way of drawing and those of part 1 (the group
// beside them) one from the same register, heard: should part 0's go unnoticed, the groups
// would go side by side and part 1 would play other values.
TEST(VoiceLanes, OnTheAvx512PathGroupsSideBySideDrawInTheOrderOfGroupsApart)
{
    if (cq7isaSupported() < kIsaAvx512)
        GTEST_SKIP() << "groups go side by side on the AVX-512 path alone, which the processor cannot run";
    const std::vector<Row> noiseHeard = {{kRowNoiseLevel, 100}, {kRowNoiseColour, 100}};
    const std::vector<Row> randomHeard = {{kRowLFO1Shape, 4},
                                          {kRowLFO1Speed, 110},
                                          {kRowModulation5Source, cq7voice::kSrcLfo1},
                                          {kRowModulation5Destination, kDstO1Pitch},
                                          {kRowModulation5Amount, 100}};
    struct Drawing
    {
        const char* name;
        std::vector<Row> rows;
        const std::vector<Row>* partner;
    };
    const std::vector<Drawing> drawings = {
        {"noise mixed in", {{kRowNoiseLevel, 60}}, &noiseHeard},
        {"noise routed to its level",
         {{kRowModulation5Source, cq7voice::kSrcMaximum},
          {kRowModulation5Destination, kDstNoiseLevel},
          {kRowModulation5Amount, 100}},
         &noiseHeard},
        {"noise as FM", {{kRowOsc1FMSource, 4}, {kRowOsc1FMAmount, 50}}, &noiseHeard},
        {"random LFO", {{kRowLFO2Shape, 4}, {kRowLFO2Speed, 110}}, &randomHeard},
        {"sample and hold LFO", {{kRowLFO3Shape, 5}, {kRowLFO3Speed, 110}}, &randomHeard},
    };
    // The AVX2 path's groups of eight first, then the AVX-512 path's side by side.
    const std::vector<cq7isa> paths = {kIsaAvx2, kIsaAvx512};
    for (const Drawing& d : drawings)
    {
        std::vector<Channels> out(paths.size());
        for (size_t run = 0; run < paths.size(); ++run)
        {
            const PathScope path(paths[run]);
            cq7noise::resetRegister();
            resetEngineRandom();
            auto e = std::make_unique<cq7engine>();
            e->setRate(float(kRate));
            for (int p = 0; p < 4; ++p)
                e->update(p, kRowPartActive, 1.0f / 128.0f);
            for (const Row& r : d.rows)
                e->update(0, r.row, float(r.byte) / 128.0f);
            for (const Row& r : *d.partner)
                e->update(1, r.row, float(r.byte) / 128.0f);
            // Eight voices of each part in turn: parts 0 and 1 fill the first two groups.
            for (int p = 0; p < 4; ++p)
                for (int k = 0; k < 8; ++k)
                {
                    const uint8_t on[4] = {uint8_t(0x90 | p), uint8_t(40 + 3 * k + p), 100, 0};
                    e->sendmsg(0, on);
                }
            out[run] = Channels(8, std::vector<float>(size_t(kLength)));
            for (int at = 0; at < kLength; at += 256)
            {
                float* ptr[8];
                for (int ch = 0; ch < 8; ++ch)
                    ptr[ch] = out[run][size_t(ch)].data() + at;
                e->process(ptr, nullptr, std::min(256, kLength - at), nullptr);
            }
        }
        EXPECT_GT(rms(out[0][2]), 1e-3) << d.name << ": part 1 plays";
        for (size_t run = 1; run < paths.size(); ++run)
            EXPECT_EQ(out[run], out[0]) << d.name << " on the " << cq7isaName(paths[run]) << " path";
    }
}

// An LFO that nothing reads only counts its chunks, and steps them once something may read
// it: a note plays exactly as one whose LFOs are read from the start (by routes of the first
// slots at amount 64, which add nothing), whatever happens between: routes added, the speed
// changed, notes of the part taking the part-wide phase, delays and fades, on both paths.
TEST(VoiceLanes, LfosLeftUncountedSoundAsStepped)
{
    // Each LFO read by a route of its own that adds nothing.
    const std::vector<Row> readAll = {{kRowModulation1Source, cq7voice::kSrcLfo1},
                                      {kRowModulation1Destination, kDstF1Cutoff},
                                      {kRowModulation1Amount, 64},
                                      {kRowModulation1Source + kModulationRows, cq7voice::kSrcLfo2},
                                      {kRowModulation1Destination + kModulationRows, kDstF1Cutoff},
                                      {kRowModulation1Amount + kModulationRows, 64},
                                      {kRowModulation1Source + 2 * kModulationRows, cq7voice::kSrcLfo3},
                                      {kRowModulation1Destination + 2 * kModulationRows, kDstF1Cutoff},
                                      {kRowModulation1Amount + 2 * kModulationRows, 64}};
    // Then heard, through slots 5 to 7.
    std::vector<Row> hearAll;
    for (int k = 0; k < 3; ++k)
    {
        const int o = (4 + k) * kModulationRows;
        hearAll.push_back({kRowModulation1Source + o, cq7voice::kSrcLfo1 + 2 * k});
        hearAll.push_back({kRowModulation1Destination + o, kDstO1Pitch});
        hearAll.push_back({kRowModulation1Amount + o, 70 + 10 * k});
    }
    struct Change
    {
        int block;
        std::vector<Row> rows;
    };
    struct LfoCase
    {
        const char* name;
        std::vector<Row> rows;
        std::vector<Change> changes;
        // Blocks at which part 0 starts another note (the first at block 0).
        std::vector<int> notes;
    };
    const std::vector<LfoCase> cases = {
        {"heard later", {{kRowLFO2Speed, 90}, {kRowLFO3Speed, 20}}, {{20, hearAll}}, {0}},
        {"speed changed while counting",
         {{kRowLFO1Speed, 100}},
         {{7, {{kRowLFO1Speed, 60}, {kRowLFO2Speed, 127}}}, {19, hearAll}},
         {0}},
        {"part-wide phase",
         {{kRowLFO1Sync, 1}, {kRowLFO2Sync, 1}, {kRowLFO1Speed, 80}, {kRowLFO2Keytrack, 120}},
         {{24, hearAll}},
         {0, 5, 11, 17}},
        {"delay and fade",
         {{kRowLFO1Delay, 3}, {kRowLFO1Fade, 90}, {kRowLFO2Fade, 20}, {kRowLFO3Delay, 1}},
         {{30, hearAll}},
         {0, 9}},
    };
    for (const LfoCase& c : cases)
        for (int alone = 0; alone < 2; ++alone)
            for (int block : {256, 100})
            {
                Channels out[2];
                for (int read = 0; read < 2; ++read)
                {
                    auto e = partZero(alone, c.rows, read ? readAll : std::vector<Row>{});
                    out[read] = Channels(2, std::vector<float>(size_t(kLength)));
                    for (int at = 0, k = 0; at < kLength; at += block, ++k)
                    {
                        for (const Change& change : c.changes)
                            if (change.block == k)
                                for (const Row& r : change.rows)
                                    e->update(0, r.row, float(r.byte) / 128.0f);
                        for (size_t n = 0; n < c.notes.size(); ++n)
                            if (c.notes[n] == k)
                            {
                                const uint8_t on[4] = {0x90, uint8_t(48 + 5 * n), 100, 0};
                                e->sendmsg(int(37 * n) % block, on);
                            }
                        const int n = block < kLength - at ? block : kLength - at;
                        std::vector<float> rest(size_t(6 * n));
                        float* ptr[8] = {out[read][0].data() + at, out[read][1].data() + at};
                        for (int ch = 2; ch < 8; ++ch)
                            ptr[ch] = rest.data() + (ch - 2) * n;
                        e->process(ptr, nullptr, n, nullptr);
                    }
                }
                EXPECT_GT(rms(out[0][0]), 1e-3) << c.name;
                EXPECT_EQ(out[0], out[1])
                    << c.name << (alone ? ", alone" : ", lanes") << ", block " << block;
            }
}

// An envelope at rest keeps its level until anything moves it: a note-off, the sound, a
// voice taken for a newer note.
TEST(VoiceLanes, EnvelopesAtRestLeaveItWhenMoved)
{
    // The amplitude's level over a chunk of part 0's left output, at its end.
    const auto level = [](const std::vector<float>& x, size_t at)
    {
        double s = 0.0;
        for (size_t i = at - 480; i < at; ++i)
            s += double(x[i]) * x[i];
        return std::sqrt(s / 480.0);
    };
    struct EnvCase
    {
        const char* name;
        // 0: note-off, 1: a lower sustain, 2: another note with one voice.
        int move;
    };
    for (const EnvCase& c :
         {EnvCase{"note-off", 0}, EnvCase{"sustain lowered", 1}, EnvCase{"voice taken", 2}})
        for (int alone = 0; alone < 2; ++alone)
        {
            auto e = std::make_unique<cq7engine>();
            e->setRate(float(kRate));
            e->voicesAlone = uint8_t(alone);
            e->update(0, kRowPartActive, 1.0f / 128.0f);
            e->update(4, kMultiNumberOfVoices, 0.0f); // one voice
            // A short decay to full sustain: the envelope is at rest long before the move.
            e->update(0, kRowAEDecay, 10.0f / 128.0f);
            e->update(0, kRowAESustain, 127.0f / 128.0f);
            e->update(0, kRowAERelease, 10.0f / 128.0f);
            Channels out(8, std::vector<float>(size_t(2 * kRate)));
            const uint8_t on[4] = {0x90, 60, 100, 0};
            e->sendmsg(0, on);
            constexpr int kMove = 172 * 256; // about a second in
            for (int at = 0; at < 2 * kRate; at += 256)
            {
                if (at == kMove)
                {
                    if (c.move == 0)
                    {
                        const uint8_t off[4] = {0x80, 60, 64, 0};
                        e->sendmsg(0, off);
                    }
                    else if (c.move == 1)
                        e->update(0, kRowAESustain, 20.0f / 128.0f);
                    else
                    {
                        const uint8_t other[4] = {0x90, 30, 1, 0};
                        e->sendmsg(0, other);
                    }
                }
                float* ptr[8];
                for (int ch = 0; ch < 8; ++ch)
                    ptr[ch] = out[size_t(ch)].data() + at;
                e->process(ptr, nullptr, std::min(256, 2 * kRate - at), nullptr);
            }
            const double held = level(out[0], size_t(kMove));
            const double after = level(out[0], size_t(2 * kRate));
            EXPECT_GT(held, 1e-2) << c.name;
            EXPECT_LT(after, 0.5 * held) << c.name << (alone ? ", alone" : ", lanes");
        }
}

// A steady note (its targets settled, its amplitude at rest) takes each chunk's working
// values from the chunk before, and still follows whatever moves them: the pitch bend, a row
// of its sound.
TEST(VoiceLanes, SteadyNotesFollowWhatMovesThem)
{
    // Upward zero crossings per second of part 0's left output over a stretch.
    const auto hz = [](const std::vector<float>& x, size_t from, size_t to)
    {
        int crossings = 0;
        for (size_t i = from + 1; i < to; ++i)
            crossings += x[i - 1] < 0.0f && x[i] >= 0.0f;
        return double(crossings) * kRate / double(to - from);
    };
    struct SteadyCase
    {
        const char* name;
        // A full bend up, or a row and its byte.
        bool bend;
        int row;
        int byte;
        double ratio;
    };
    const SteadyCase cases[] = {
        {"pitch bend", true, 0, 0, std::exp2(2.0 / 12.0)},
        {"semitone row", false, kRowOsc1Semitone, 64 + 7, std::exp2(7.0 / 12.0)},
    };
    for (const SteadyCase& c : cases)
        for (int alone = 0; alone < 2; ++alone)
        {
            auto e = std::make_unique<cq7engine>();
            e->setRate(float(kRate));
            e->voicesAlone = uint8_t(alone);
            e->update(0, kRowPartActive, 1.0f / 128.0f);
            // A pure tone: no filter.
            e->update(0, kRowF1Active, 0.0f);
            const int length = 2 * kRate;
            const int move = 188 * 256; // about a second in
            std::vector<float> left(static_cast<size_t>(length));
            std::vector<float> rest(static_cast<size_t>(7 * 256));
            const uint8_t on[4] = {0x90, 57, 100, 0};
            e->sendmsg(0, on);
            for (int at = 0; at < length; at += 256)
            {
                if (at == move)
                {
                    if (c.bend)
                    {
                        const uint8_t bend[4] = {0xE0, 127, 127, 0};
                        e->sendmsg(0, bend);
                    }
                    else
                        e->update(0, c.row, float(c.byte) / 128.0f);
                }
                float* ptr[8] = {left.data() + at};
                for (int ch = 1; ch < 8; ++ch)
                    ptr[ch] = rest.data() + (ch - 1) * 256;
                e->process(ptr, nullptr, std::min(256, length - at), nullptr);
            }
            const double before = hz(left, size_t(move) - 24000, size_t(move));
            const double after = hz(left, size_t(length) - 24000, size_t(length));
            EXPECT_NEAR(after / before, c.ratio, 0.02) << c.name << (alone ? ", alone" : ", lanes");
        }
}

// A steady chunk (working values, gain ramp and the modulators at rest taken from the chunks
// before) sounds as the chunk modulated afresh: against the same notes kept from being steady
// by a matrix slot that adds nothing. Held notes whose modulators come to rest, then whatever
// moves them: LFO speeds beyond the range (keytrack), a speed row, a sustain row, the rate,
// the pitch bend, the counted LFOs and resting envelopes heard at last, a note-off.
TEST_P(VoiceLanesOnEveryPath, SteadyChunksSoundAsChunksModulatedAfresh)
{
    // Slot 1 from the velocity to the volume by 0: no chunk is steady, none sounds otherwise.
    const std::vector<Row> neverSteady = {{kRowModulation1Source, cq7voice::kSrcVelocity},
                                          {kRowModulation1Destination, kDstVolume},
                                          {kRowModulation1Amount, 64}};
    struct Move
    {
        int block;
        int row;    // -1: the pitch bend up, -2: the notes off, -3: the rate set to kNewRate
        int byte;
    };
    constexpr float kNewRate = 96000.0f;
    struct SteadyCase
    {
        const char* name;
        std::vector<Row> rows;
        std::vector<Move> moves;
    };
    const std::vector<SteadyCase> cases = {
        {"resting envelopes",
         {{kRowAEDecay, 10}, {kRowAESustain, 100}, {kRowFEDecay, 5}, {kRowFESustain, 90}, {kRowF1EnvelopeAmount, 90}},
         {{45, -3, 0}, {60, kRowAESustain, 70}, {110, -1, 0}, {150, -2, 0}}},
        {"LFO speeds beyond the range",
         {{kRowLFO1Speed, 127}, {kRowLFO1Keytrack, 127}, {kRowLFO2Speed, 3}, {kRowLFO2Keytrack, 0},
          {kRowLFO3Speed, 90}, {kRowAEDecay, 4}, {kRowAESustain, 127}},
         {{50, kRowLFO3Speed, 20}, {90, kRowLFO1Keytrack, 64}, {110, kRowModulation5Source, cq7voice::kSrcLfo1},
          {110, kRowModulation5Destination, kDstO1Pitch}, {110, kRowModulation5Amount, 90},
          {110, kRowModulation6Source, cq7voice::kSrcLfo2}, {110, kRowModulation6Destination, kDstF1Cutoff},
          {110, kRowModulation6Amount, 20}, {110, kRowModulation7Source, cq7voice::kSrcLfo3},
          {110, kRowModulation7Destination, kDstO1Pitch}, {110, kRowModulation7Amount, 40}, {150, -2, 0}}},
        {"every envelope and LFO",
         {{kRowE3Decay, 110}, {kRowE3Sustain, 0}, {kRowE4Decay, 8}, {kRowE4Sustain, 127}, {kRowAEDecay, 4},
          {kRowAESustain, 127}, {kRowF2Active, 1}, {kRowLFO2Speed, 127}, {kRowLFO2Keytrack, 127}},
         {{40, kRowE4Sustain, 10}, {80, kRowLFO2Speed, 60}, {120, -1, 0},
          {140, kRowModulation5Source, cq7voice::kSrcFilterEnv + 2}, {140, kRowModulation5Destination, kDstO1Pitch},
          {140, kRowModulation5Amount, 100}, {140, kRowModulation6Source, cq7voice::kSrcFilterEnv + 3},
          {140, kRowModulation6Destination, kDstVolume}, {140, kRowModulation6Amount, 30}}},
    };
    constexpr int kBlocks = 180;
    for (const SteadyCase& c : cases)
        for (int alone = 0; alone < 2; ++alone)
            for (int block : {256, 100})
            {
                Channels out[2];
                for (int never = 0; never < 2; ++never)
                {
                    auto e = partZero(alone, c.rows, never ? neverSteady : std::vector<Row>{});
                    const int length = kBlocks * block;
                    out[never] = Channels(2, std::vector<float>(size_t(length)));
                    for (int n = 0; n < 3; ++n)
                    {
                        const uint8_t on[4] = {0x90, uint8_t(40 + 19 * n), 100, 0};
                        e->sendmsg(17 * n, on);
                    }
                    std::vector<float> rest(size_t(6 * block));
                    for (int k = 0; k < kBlocks; ++k)
                    {
                        for (const Move& m : c.moves)
                            if (m.block == k && m.row >= 0)
                                e->update(0, m.row, float(m.byte) / 128.0f);
                            else if (m.block == k && m.row == -3)
                                e->setRate(kNewRate);
                            else if (m.block == k && m.row == -1)
                            {
                                const uint8_t bend[4] = {0xE0, 0, 100, 0};
                                e->sendmsg(5, bend);
                            }
                            else if (m.block == k)
                                for (int n = 0; n < 3; ++n)
                                {
                                    const uint8_t off[4] = {0x80, uint8_t(40 + 19 * n), 64, 0};
                                    e->sendmsg(3 * n, off);
                                }
                        float* ptr[8] = {out[never][0].data() + k * block, out[never][1].data() + k * block};
                        for (int ch = 2; ch < 8; ++ch)
                            ptr[ch] = rest.data() + (ch - 2) * block;
                        e->process(ptr, nullptr, block, nullptr);
                    }
                }
                EXPECT_GT(rms(out[0][0]), 1e-3) << c.name;
                EXPECT_EQ(out[0], out[1]) << c.name << (alone ? ", alone" : ", lanes") << ", block " << block
                                          << ", path " << cq7isaName(GetParam());
            }
}

// The noise register is drawn in another order of voices, so the noise matches in level, not
// sample by sample.
TEST(VoiceLanes, NoiseKeepsItsLevel)
{
    // Bright noise: a dark one wanders too slowly for its level over half a second to settle.
    const Case c{"noise", {{kRowNoiseLevel, 110}, {kRowNoiseColour, 100}, {kRowOsc1Level, 0}}};
    const Channels reference = render(c, true, 256);
    const Channels lanes = render(c, false, 256);
    for (int ch = 0; ch < 8; ++ch)
    {
        const double r = rms(reference[size_t(ch)]);
        const double l = rms(lanes[size_t(ch)]);
        EXPECT_NEAR(l, r, 0.03 * r + 1e-9) << "output " << ch;
    }
}

// Every path the processor has (the SSE2 baseline, AVX2, AVX-512) filters as the filter does
// on its own: lanes of mixed types, and lanes all of one type (which take loops of their
// own), in calls of every width a path splits into its loops.
class FilterLanes : public testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(VoiceLanes, FilterLanes, testing::Values(-1, 0, 1, 2, 3, 4, 5));

TEST_P(FilterLanes, EveryPathFiltersAsTheScalarLoop)
{
    constexpr int kFilters = 19;
    // Calls of 11 lanes, then 8.
    constexpr int kFirstCall = 11;
    std::vector<cq7isa> paths;
    for (cq7isa path : {kIsaBaseline, kIsaAvx2, kIsaAvx512})
        if (path <= cq7isaSupported())
            paths.push_back(path);
    const size_t kinds = paths.size() + 1; // the scalar filter first
    std::vector<std::vector<cq7filter>> filters(kinds);
    for (auto& f : filters)
        f = std::vector<cq7filter>(kFilters);
    uint8_t types[kFilters][2];
    for (int k = 0; k < kFilters; ++k)
    {
        // Low-, band- and high-pass at both slopes.
        types[k][0] = 1;
        types[k][1] = uint8_t(GetParam() < 0 ? k % 6 : GetParam());
        for (auto& f : filters)
            f[size_t(k)].init(&types[k][1]);
    }
    std::vector<float> worst(paths.size(), 0.0f);
    for (int chunk = 0; chunk < 200; ++chunk)
    {
        std::vector<std::vector<std::vector<float>>> bufs(kinds, std::vector<std::vector<float>>(kFilters));
        for (int k = 0; k < kFilters; ++k)
        {
            std::vector<float> x(16);
            for (int i = 0; i < 16; ++i)
                x[size_t(i)] = std::sin(0.001f * float((chunk * 16 + i) * (k + 3))) * (k % 2 ? 3.0f : 0.4f);
            // The cutoff sweeps, so the coefficients change while the state runs on; loud inputs
            // at high resonance reach the saturation.
            constexpr float kResonance[5] = {-0.5f, 0.0f, 0.5f, 0.9f, 1.0f};
            for (size_t p = 0; p < kinds; ++p)
            {
                bufs[p][size_t(k)] = x;
                float params[3] = {std::sin(0.05f * float(chunk + 7 * k)), kResonance[k % 5], 0.0f};
                if (p == 0)
                    filters[0][size_t(k)].process16(x.data(), bufs[0][size_t(k)].data(), params);
                else
                    ASSERT_EQ(filters[p][size_t(k)].prepare16(bufs[p][size_t(k)].data(), params), 1);
            }
        }
        for (size_t p = 1; p < kinds; ++p)
        {
            cq7filter* f[kFilters];
            float* b[kFilters];
            for (int k = 0; k < kFilters; ++k)
            {
                f[k] = &filters[p][size_t(k)];
                b[k] = bufs[p][size_t(k)].data();
            }
            const PathScope path(paths[p - 1]);
            cq7filterlanes::run16(f, b, kFirstCall);
            cq7filterlanes::run16(f + kFirstCall, b + kFirstCall, kFilters - kFirstCall);
            for (int k = 0; k < kFilters; ++k)
                for (int i = 0; i < 16; ++i)
                    worst[p - 1] = std::fmax(worst[p - 1], std::fabs(bufs[0][size_t(k)][size_t(i)] -
                                                                     bufs[p][size_t(k)][size_t(i)]));
        }
    }
    for (size_t p = 0; p < paths.size(); ++p)
        EXPECT_LE(worst[p], kTolerance) << "path " << cq7isaName(paths[p]) << ", type " << GetParam();
}

// Two kept sets run in one call (a voice's filters in parallel) filter as each filter does on its
// own, while the lists of filters change from chunk to chunk: the same lists again, other
// filters, more or fewer than one set of eight in either or both, one list empty, lanes of one
// type and of mixed types. At the end the states go back into the filters as they would have been.
class FilterLanesKept : public OnEveryPath
{
};
CQ7_ON_EVERY_PATH(FilterLanesKept);

TEST_P(FilterLanesKept, TwoSetsInOneCallFilterAsEachFilterAlone)
{
    constexpr int kPool = 16;
    // Per chunk: the first filter of each pool that the lists take, and how many.
    struct Round
    {
        int start1, count1, start2, count2;
    };
    constexpr Round kRounds[] = {{0, 8, 0, 8},  {0, 8, 0, 8}, {4, 8, 0, 8}, {4, 8, 8, 8},  {0, 3, 2, 5},
                                 {0, 16, 0, 16}, {0, 8, 3, 9}, {0, 7, 0, 0}, {0, 0, 1, 6},  {2, 8, 2, 8},
                                 {2, 8, 2, 8},  {0, 1, 0, 8}, {5, 11, 0, 8}, {1, 5, 9, 5}, {0, 8, 0, 8},
                                 {3, 13, 5, 10}, {3, 13, 5, 10}, {0, 9, 7, 16}, {0, 8, 0, 8}};
    std::vector<cq7filter> alone(2 * kPool), lanes(2 * kPool);
    uint8_t types[2 * kPool][2];
    for (int k = 0; k < 2 * kPool; ++k)
    {
        // Each pool's first eight 24 dB low-pass (a loop of their own), the rest every type.
        types[k][0] = 1;
        types[k][1] = uint8_t(k % kPool < 8 ? 0 : k % 6);
        alone[size_t(k)].init(&types[k][1]);
        lanes[size_t(k)].init(&types[k][1]);
    }
    std::vector<std::vector<float>> a(2 * kPool, std::vector<float>(16)), b = a;
    cq7filterlanes::Kept kept[2];
    int chunk = 0;
    for (int turn = 0; turn < 3; ++turn)
        for (const Round& r : kRounds)
        {
            cq7filter* f[2][cq7filterlanes::kLanes];
            float* buffers[2][cq7filterlanes::kLanes];
            const int start[2] = {r.start1, r.start2};
            const int count[2] = {r.count1, r.count2};
            for (int set = 0; set < 2; ++set)
                for (int j = 0; j < count[set]; ++j)
                {
                    const int k = set * kPool + (start[set] + j) % kPool;
                    for (int i = 0; i < 16; ++i)
                        a[size_t(k)][size_t(i)] = b[size_t(k)][size_t(i)] =
                            std::sin(0.01f * float((chunk * 16 + i) * (k + 3))) * (k % 2 ? 3.0f : 0.4f);
                    constexpr float kResonance[4] = {-0.5f, 0.3f, 0.9f, 1.0f};
                    float params[3] = {std::sin(0.07f * float(chunk + 5 * k)), kResonance[k % 4], 0.0f};
                    float same[3] = {params[0], params[1], params[2]};
                    alone[size_t(k)].process16(a[size_t(k)].data(), a[size_t(k)].data(), params);
                    ASSERT_EQ(lanes[size_t(k)].prepare16(b[size_t(k)].data(), same), 1);
                    f[set][j] = &lanes[size_t(k)];
                    buffers[set][j] = b[size_t(k)].data();
                }
            cq7filterlanes::run16(kept[0], f[0], buffers[0], r.count1, kept[1], f[1], buffers[1], r.count2);
            for (int k = 0; k < 2 * kPool; ++k)
                ASSERT_EQ(a[size_t(k)], b[size_t(k)]) << "filter " << k << ", chunk " << chunk;
            ++chunk;
        }
    kept[0].release();
    kept[1].release();
    for (int k = 0; k < 2 * kPool; ++k)
    {
        float params[3] = {0.2f, 0.5f, 0.0f};
        float same[3] = {0.2f, 0.5f, 0.0f};
        alone[size_t(k)].process16(a[size_t(k)].data(), a[size_t(k)].data(), params);
        lanes[size_t(k)].process16(b[size_t(k)].data(), b[size_t(k)].data(), same);
        EXPECT_EQ(a[size_t(k)], b[size_t(k)]) << "filter " << k << " after the lanes let it go";
    }
}

// Newly started voices of a part take their LFO phase from the part's slot, which the voice
// written last leaves; the groups leave it as voice after voice would, even where voices of a
// group render different numbers of chunks in a span.
TEST(VoiceLanes, LfoSlotsEndEachBlockAsTheScalarVoicesLeaveThem)
{
    constexpr int kBlocks = 12;
    // The slots after each block, lanes then each voice alone.
    cq7lfoslot slots[2][kBlocks][12];
    for (int alone = 0; alone < 2; ++alone)
    {
        resetEngineRandom();
        auto e = std::make_unique<cq7engine>();
        e->voicesAlone = uint8_t(alone);
        e->update(0, kRowPartActive, 1.0f / 128.0f);
        // Each note its own LFO speed, so the voices' phases differ.
        e->update(0, kRowLFO1Keytrack, 127.0f / 128.0f);
        std::vector<float> buffer(8 * 256);
        float* out[8];
        for (int c = 0; c < 8; ++c)
            out[c] = buffer.data() + 256 * c;
        for (int block = 0; block < kBlocks; ++block)
        {
            if (block < 6)
            {
                // Notes at offsets that give the voices different chunk grids.
                const uint8_t on[4] = {0x90, uint8_t(40 + 9 * block), 100, 0};
                e->sendmsg(3 + 41 * block, on);
            }
            e->process(out, nullptr, 256, nullptr);
            for (int k = 0; k < 12; ++k)
                slots[alone][block][k] = e->glb.lfoSlot[k];
        }
    }
    for (int block = 0; block < kBlocks; ++block)
        for (int k = 0; k < 12; ++k)
        {
            EXPECT_EQ(slots[0][block][k].phase, slots[1][block][k].phase)
                << "block " << block << ", slot " << k;
            EXPECT_EQ(slots[0][block][k].counter, slots[1][block][k].counter)
                << "block " << block << ", slot " << k;
        }
}

// Voices of two engines in one call: each engine's slots end as its own voices, one after
// another, leave them, whichever engine's voices come first or last.
TEST(VoiceLanes, LfoSlotsOfTwoEnginesInOneCallEndAsEachEnginesVoicesLeaveThem)
{
    constexpr int kEngines = 2;
    constexpr int kNotes = 6;
    constexpr int kSpans = 24;
    constexpr int kSpan = 37;
    // The voices in the order the call takes them: the engines' in turn, or one engine's all
    // before the other's (either first).
    for (int order = 0; order < 3; ++order)
    {
        cq7lfoslot slots[2][kSpans][kEngines][12];
        std::vector<float> outs[2];
        for (int alone = 0; alone < 2; ++alone)
        {
            resetEngineRandom();
            std::unique_ptr<cq7engine> e[kEngines];
            for (auto& engine : e)
            {
                engine = std::make_unique<cq7engine>();
                engine->voicesAlone = 1;
                engine->update(0, kRowPartActive, 1.0f / 128.0f);
                engine->update(0, kRowLFO1Keytrack, 127.0f / 128.0f);
            }
            std::vector<float> buffer(8 * 256);
            float* out[8];
            for (int c = 0; c < 8; ++c)
                out[c] = buffer.data() + 256 * c;
            // The engines' notes apart, so that each engine's voices leave other phases.
            for (int n = 0; n < kNotes; ++n)
                for (int k = 0; k < kEngines; ++k)
                {
                    const uint8_t on[4] = {0x90, uint8_t(40 + 7 * n + 3 * k), 100, 0};
                    e[k]->sendmsg(5 * n + 11 * k, on);
                }
            for (auto& engine : e)
                engine->process(out, nullptr, 256, nullptr);
            std::vector<cq7voice*> voices;
            for (int at = 0; at < kNotes * kEngines; ++at)
            {
                const int k = order == 0 ? at % kEngines : (at / kNotes + order - 1) % kEngines;
                const int n = order == 0 ? at / kEngines : at % kNotes;
                int found = 0;
                for (cq7voice& v : e[k]->voices)
                    if (e[k]->voiceActive(v) && found++ == n)
                        voices.push_back(&v);
            }
            ASSERT_EQ(voices.size(), size_t(kNotes * kEngines));
            std::vector<float>& o = outs[alone];
            o.assign(size_t(2 * kSpans * kSpan), 0.0f);
            std::vector<float*> left(voices.size());
            std::vector<float*> right(voices.size());
            for (int span = 0; span < kSpans; ++span)
            {
                for (size_t j = 0; j < voices.size(); ++j)
                {
                    left[j] = o.data() + span * kSpan;
                    right[j] = o.data() + (kSpans + span) * kSpan;
                }
                if (alone)
                    for (size_t j = 0; j < voices.size(); ++j)
                        voices[j]->process(left[j], right[j], kSpan, 1);
                else
                    cq7voicelanes::process(voices.data(), left.data(), right.data(), int(voices.size()), kSpan);
                for (int k = 0; k < kEngines; ++k)
                {
                    cq7glb& g = e[k]->glb;
                    g.samplePosition += kSpan;
                    g.sampleCounter = int32_t(uint32_t(int64_t(g.samplePosition)));
                    for (int s = 0; s < 12; ++s)
                        slots[alone][span][k][s] = g.lfoSlot[s];
                }
            }
        }
        EXPECT_EQ(outs[0], outs[1]) << "order " << order;
        for (int span = 0; span < kSpans; ++span)
            for (int k = 0; k < kEngines; ++k)
                for (int s = 0; s < 12; ++s)
                {
                    EXPECT_EQ(slots[0][span][k][s].phase, slots[1][span][k][s].phase)
                        << "order " << order << ", span " << span << ", engine " << k << ", slot " << s;
                    EXPECT_EQ(slots[0][span][k][s].counter, slots[1][span][k][s].counter)
                        << "order " << order << ", span " << span << ", engine " << k << ", slot " << s;
                }
    }
}

// A caller that renders the same voices span after span lets the groups take their lanes as
// the last span left them. A group with a voice left out binds afresh every span, after groups
// that took theirs; the outputs and the part-wide LFO slots still end as voice after voice
// leaves them, including slots only the earlier groups' voices write.
TEST_P(VoiceLanesOnEveryPath, SpansOfTheSameVoicesEndAsTheVoicesAlone)
{
    constexpr int kTaken = 16;
    constexpr int kAfresh = 5;
    constexpr int kLeftOut = kTaken + 2;
    constexpr int kSpans = 40;
    // Spans shorter than a chunk too, in which some voices begin none.
    constexpr int kSpanLengths[] = {21, 5, 37, 3, 16, 9};
    constexpr int kMostSamples = kSpans * 37;
    std::vector<float> outs[2];
    cq7lfoslot slots[2][kSpans][12];
    for (int alone = 0; alone < 2; ++alone)
    {
        resetEngineRandom();
        cq7noise::resetRegister();
        auto e = std::make_unique<cq7engine>();
        e->voicesAlone = 1;
        for (int p = 0; p < 2; ++p)
        {
            e->update(p, kRowPartActive, 1.0f / 128.0f);
            e->update(p, kRowLFO1Keytrack, 127.0f / 128.0f);
        }
        // Part 1's notes for the groups that take their lanes, part 0's for the last group, at
        // offsets that give the voices different chunk grids.
        for (int n = 0; n < kTaken + kAfresh; ++n)
        {
            const uint8_t on[4] = {uint8_t(n < kTaken ? 0x91 : 0x90), uint8_t(30 + 3 * n), 100, 0};
            e->sendmsg(7 * n, on);
        }
        std::vector<float> buffer(8 * 256);
        float* out[8];
        for (int c = 0; c < 8; ++c)
            out[c] = buffer.data() + 256 * c;
        e->process(out, nullptr, 256, nullptr);
        std::vector<cq7voice*> voices;
        for (int part : {1, 0})
            for (cq7voice& v : e->voices)
                if (e->voiceActive(v) && v.part == part)
                    voices.push_back(&v);
        ASSERT_EQ(voices.size(), size_t(kTaken + kAfresh));
        auto carry = std::make_unique<cq7voicelanes::Carry>();
        std::vector<float>& o = outs[alone];
        o.assign(size_t(2 * kMostSamples), 0.0f);
        std::vector<float*> left(voices.size());
        std::vector<float*> right(voices.size());
        for (int span = 0, at = 0; span < kSpans; at += kSpanLengths[span % std::size(kSpanLengths)], ++span)
        {
            const int n = kSpanLengths[span % std::size(kSpanLengths)];
            for (size_t j = 0; j < voices.size(); ++j)
            {
                const bool out = int(j) == kLeftOut;
                left[j] = out ? nullptr : o.data() + at;
                right[j] = out ? nullptr : o.data() + kMostSamples + at;
            }
            if (alone)
                for (size_t j = 0; j < voices.size(); ++j)
                    voices[j]->process(left[j], right[j], n, 1);
            else
                cq7voicelanes::process(voices.data(), left.data(), right.data(), int(voices.size()), n,
                                       carry.get(), span > 0);
            e->glb.samplePosition += n;
            e->glb.sampleCounter = int32_t(uint32_t(int64_t(e->glb.samplePosition)));
            for (int s = 0; s < 12; ++s)
                slots[alone][span][s] = e->glb.lfoSlot[s];
        }
    }
    EXPECT_EQ(outs[0], outs[1]);
    for (int span = 0; span < kSpans; ++span)
        for (int s = 0; s < 12; ++s)
        {
            EXPECT_EQ(slots[0][span][s].phase, slots[1][span][s].phase) << "span " << span << ", slot " << s;
            EXPECT_EQ(slots[0][span][s].counter, slots[1][span][s].counter) << "span " << span << ", slot " << s;
        }
}
