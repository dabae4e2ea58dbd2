// The voices rendered in groups with their filters in vector lanes against the reference that
// renders each voice on its own.

#include "cq7engine.h"
#include "cq7filter.h"
#include "cq7filterlanes.h"
#include "cq7noise.h"
#include "cq7tables.h"
#include "morvaparameterrows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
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

Channels render(const Case& c, bool scalar, int block)
{
    cq7noise::resetRegister();
    resetEngineRandom();
    auto e = std::make_unique<cq7engine>();
    e->setRate(float(kRate));
    e->scalarVoices = scalar ? 1 : 0;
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

TEST(VoiceLanes, MatchTheScalarVoicesOverATableOfSounds)
{
    for (const Case& c : cases())
        for (int block : {256, 100})
        {
            const Channels reference = render(c, true, block);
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
            EXPECT_LE(worst, kTolerance) << c.name << ", block " << block;
            // A case that plays nothing would compare nothing.
            EXPECT_GT(level, 1e-3) << c.name << ", block " << block;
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

// The baseline lanes and the chosen ones (AVX2 where the processor has it) filter alike, and
// as the filter does on its own: lanes of mixed types, and lanes all of one type (which take
// loops of their own).
class FilterLanes : public testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(VoiceLanes, FilterLanes, testing::Values(-1, 0, 1, 2, 3, 4, 5));

TEST_P(FilterLanes, EveryPathFiltersAsTheScalarLoop)
{
    constexpr int kFilters = 11;
    cq7filter reference[kFilters];
    cq7filter baseline[kFilters];
    cq7filter chosen[kFilters];
    uint8_t types[kFilters][2];
    for (int k = 0; k < kFilters; ++k)
    {
        // Low-, band- and high-pass at both slopes.
        types[k][0] = 1;
        types[k][1] = uint8_t(GetParam() < 0 ? k % 6 : GetParam());
        for (cq7filter* f : {&reference[k], &baseline[k], &chosen[k]})
            f->init(&types[k][1]);
    }
    float worst = 0.0f;
    for (int chunk = 0; chunk < 200; ++chunk)
    {
        float bufs[3][kFilters][16];
        float* base[kFilters];
        float* best[kFilters];
        cq7filter* b[kFilters];
        cq7filter* c[kFilters];
        for (int k = 0; k < kFilters; ++k)
        {
            for (int i = 0; i < 16; ++i)
            {
                const float x = std::sin(0.001f * float((chunk * 16 + i) * (k + 3))) * (k % 2 ? 3.0f : 0.4f);
                bufs[0][k][i] = bufs[1][k][i] = bufs[2][k][i] = x;
            }
            // The cutoff sweeps, so the coefficients change while the state runs on; loud inputs
            // at high resonance reach the saturation.
            constexpr float kResonance[5] = {-0.5f, 0.0f, 0.5f, 0.9f, 1.0f};
            float params[3] = {std::sin(0.05f * float(chunk + 7 * k)), kResonance[k % 5], 0.0f};
            float p1[3] = {params[0], params[1], params[2]};
            float p2[3] = {params[0], params[1], params[2]};
            reference[k].process16(bufs[0][k], bufs[0][k], params);
            ASSERT_EQ(baseline[k].prepare16(bufs[1][k], p1), 1);
            ASSERT_EQ(chosen[k].prepare16(bufs[2][k], p2), 1);
            base[k] = bufs[1][k];
            best[k] = bufs[2][k];
            b[k] = &baseline[k];
            c[k] = &chosen[k];
        }
        // Eight lanes, then the three left over.
        cq7filterlanes::run16Baseline(b, base, 8);
        cq7filterlanes::run16Baseline(b + 8, base + 8, kFilters - 8);
        cq7filterlanes::run16(c, best, 8);
        cq7filterlanes::run16(c + 8, best + 8, kFilters - 8);
        for (int k = 0; k < kFilters; ++k)
            for (int i = 0; i < 16; ++i)
            {
                worst = std::fmax(worst, std::fabs(bufs[0][k][i] - bufs[1][k][i]));
                worst = std::fmax(worst, std::fabs(bufs[0][k][i] - bufs[2][k][i]));
            }
    }
    EXPECT_LE(worst, kTolerance) << "path " << cq7filterlanes::path() << ", type " << GetParam();
}

// Newly started voices of a part take their LFO phase from the part's slot, which the voice
// written last leaves; the groups leave it as voice after voice would, even where voices of a
// group render different numbers of chunks in a span.
TEST(VoiceLanes, LfoSlotsEndEachBlockAsTheScalarVoicesLeaveThem)
{
    constexpr int kBlocks = 12;
    // The slots after each block, lanes then scalar.
    cq7lfoslot slots[2][kBlocks][12];
    for (int scalar = 0; scalar < 2; ++scalar)
    {
        resetEngineRandom();
        auto e = std::make_unique<cq7engine>();
        e->scalarVoices = uint8_t(scalar);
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
                slots[scalar][block][k] = e->glb.lfoSlot[k];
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
