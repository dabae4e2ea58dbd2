#include "allocationcounter.h"
#include "rev3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Size, shape, decay, predelay, input low cut, input high cut, diffusion, damping.
std::unique_ptr<rev3> makeReverb(uint8_t size, uint8_t decay, uint8_t damping)
{
    auto reverb = std::make_unique<rev3>();
    uint8_t bytes[rev3::kNumBytes] = {};
    bytes[rev3::kSize] = size;
    bytes[rev3::kShape] = 64;
    bytes[rev3::kDecay] = decay;
    bytes[rev3::kPredelay] = 10;
    bytes[rev3::kInputLowCut] = 20;
    bytes[rev3::kInputHighCut] = 30;
    bytes[rev3::kDiffusion] = 80;
    bytes[rev3::kDamping] = damping;
    reverb->send(bytes);
    return reverb;
}

double energy(const std::vector<float>& v, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to && i < v.size(); ++i)
        e += double(v[i]) * double(v[i]);
    return e;
}
} // namespace

// The curve is 2^23 x 2^(-x/65536) to within its 32 straight pieces per octave, and falls
// steadily.
TEST(rev3, Exponential)
{
    int32_t previous = rev3::xpexp(0);
    for (int32_t x = 0; x < 20 * 65536; x += 97)
    {
        const int32_t v = rev3::xpexp(x);
        const double exact = 8388608.0 * std::exp2(-double(x) / 65536.0);
        EXPECT_NEAR(double(v), exact, 16.0 + exact * 1e-4) << x;
        EXPECT_LE(v, previous) << x;
        previous = v;
    }
    EXPECT_EQ(rev3::lookup2(0), 4);
    EXPECT_EQ(rev3::xpexp(-5), rev3::xpexp(0));
    EXPECT_EQ(rev3::xpexp(40 << 16), 0);
}

// Every setting, even bytes above 127, keeps each line's length inside its buffer, and each
// comb's loop gain at or below 1.
TEST(rev3, SendKeepsLengthsInTheirLines)
{
    auto reverb = std::make_unique<rev3>();
    uint8_t bytes[rev3::kNumBytes] = {};
    for (int v : {0, 1, 63, 64, 65, 127, 128, 200, 255})
    {
        std::memset(bytes, v, sizeof bytes);
        for (int shape : {0, 64, 127, 255})
        {
            bytes[rev3::kShape] = uint8_t(shape);
            reverb->send(bytes);
            for (int32_t t : reverb->tapLength)
                ASSERT_TRUE(t > 0 && t < rev3::kLineSize) << v;
            for (const q7ap& ap : reverb->allpasses)
            {
                ASSERT_TRUE(ap.length > 0 && ap.length < q7ap::kSize) << v << " " << shape;
                ASSERT_LT(std::fabs(ap.gain1), 1.0f);
            }
            for (const q7comb& c : reverb->combs)
            {
                ASSERT_TRUE(c.length > 0 && c.length < q7comb::kSize) << v;
                ASSERT_LE(c.coefficient1 + c.coefficient2, 1.0f);
                ASSERT_GE(c.coefficient2, 0.0f);
            }
        }
    }
}

// An impulse rings out: finite, no denormals, later stretches quieter than earlier ones, and
// a longer decay setting holds more energy late.
TEST(rev3, ImpulseResponseDecays)
{
    const size_t n = 5 * 44100;
    std::vector<double> late(2);
    for (int k = 0; k < 2; ++k)
    {
        auto reverb = makeReverb(80, k == 0 ? 40 : 110, 60);
        std::vector<float> in(n, 0.0f), zero(n, 0.0f), l(n), r(n);
        in[0] = 1.0f;
        reverb->process(in.data(), zero.data(), l.data(), r.data(), int(n));
        for (size_t i = 0; i < n; ++i)
            ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]) && std::fpclassify(l[i]) != FP_SUBNORMAL &&
                        std::fpclassify(r[i]) != FP_SUBNORMAL)
                << i;
        EXPECT_GT(energy(l, 0, 44100), 0.0);
        EXPECT_GT(energy(r, 0, 44100), 0.0);
        EXPECT_LT(energy(l, 88200, 132300), energy(l, 0, 44100));
        EXPECT_LT(energy(l, 176400, n), energy(l, 88200, 132300));
        late[size_t(k)] = energy(l, 44100, 88200);
    }
    EXPECT_GT(late[1], late[0] * 2.0);
}

// Seventy samples run as pieces of 32, 32 and 6; the mix form crossfades in place.
TEST(rev3, PiecesAndMix)
{
    auto whole = makeReverb(60, 90, 40);
    auto pieces = makeReverb(60, 90, 40);
    std::mt19937 random(4);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> a(70), b(70);
    for (size_t i = 0; i < 70; ++i)
    {
        a[i] = d(random);
        b[i] = d(random);
    }
    std::vector<float> l1(70), r1(70), l2(70), r2(70);
    whole->process(a.data(), b.data(), l1.data(), r1.data(), 70);
    for (int at : {0, 32, 64})
    {
        const int m = at == 64 ? 6 : 32;
        pieces->processn(a.data() + at, b.data() + at, l2.data() + at, r2.data() + at, m);
    }
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);

    auto mixed = makeReverb(60, 90, 40);
    std::vector<float> left = a, right = b;
    mixed->process_mix(left.data(), right.data(), 70, 0.25f);
    auto reference = makeReverb(60, 90, 40);
    std::vector<float> wl(70), wr(70);
    reference->process(a.data(), b.data(), wl.data(), wr.data(), 70);
    for (size_t i = 0; i < 70; ++i)
    {
        EXPECT_FLOAT_EQ(left[i], wl[i] * 0.25f + a[i] * 0.75f);
        EXPECT_FLOAT_EQ(right[i], wr[i] * 0.25f + b[i] * 0.75f);
    }
}

TEST(rev3, PrereadReadsTheInputLineAtATap)
{
    auto reverb = makeReverb(60, 90, 40);
    std::vector<float> ramp(20000), zero(20000), l(20000), r(20000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 1.0f;
    reverb->process(ramp.data(), zero.data(), l.data(), r.data(), int(ramp.size()));
    std::vector<float> buffer(8, 2.0f);
    const std::vector<float> before = buffer;
    reverb->preread_add(6, buffer.data(), 8);
    reverb->preread_sub(-1, buffer.data(), 8);
    reverb->preread(9, buffer.data(), 8);
    EXPECT_EQ(buffer, before);
    // A settled constant input: the line holds the input filter's DC level everywhere.
    reverb->preread(2, buffer.data(), 8);
    const float level = buffer[0];
    EXPECT_GT(level, 0.0f);
    for (float v : buffer)
        EXPECT_FLOAT_EQ(v, level);
    reverb->preread_add(0, buffer.data(), 8);
    EXPECT_FLOAT_EQ(buffer[3], 2.0f * level);
    reverb->preread_sub(5, buffer.data(), 8);
    EXPECT_FLOAT_EQ(buffer[3], level);
}

TEST(rev3, AllocatesNothingWhileProcessing)
{
    auto reverb = makeReverb(60, 90, 40);
    std::vector<float> a(512, 0.25f), b(512, -0.25f), l(512), r(512);
    uint8_t bytes[rev3::kNumBytes] = {};
    const AllocationScope scope;
    for (int round = 0; round < 4; ++round)
    {
        std::memset(bytes, 30 * round, sizeof bytes);
        reverb->send(bytes);
        reverb->process(a.data(), b.data(), l.data(), r.data(), 512);
        reverb->process_mix(a.data(), b.data(), 512, 0.5f);
    }
    EXPECT_EQ(scope.count(), 0u);
}
