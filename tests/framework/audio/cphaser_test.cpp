#include "cphaser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;

// Coefficient entry i as the table defines it: 2 sin(f x 3.14159 / rate).
float coefficient(int i, float rate)
{
    const float f = float(11.56232572 * std::exp2(10.666666665638523 * (double(i) / 256.0)));
    return 2.0f * std::sin(f * (3.14159f * (1.0f / rate)));
}

std::vector<float> impulseResponse(CPhaser& phaser, size_t length)
{
    std::vector<float> h(length, 0.0f), lfo(length);
    h[0] = 1.0f;
    phaser.process(h.data(), h.data(), lfo.data(), int(length));
    return h;
}

double magnitude(const std::vector<float>& h, double hz, double rate)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi * hz / rate);
    std::complex<double> z = 1.0;
    for (float v : h)
    {
        sum += double(v) * z;
        z *= step;
    }
    return std::abs(sum);
}

// Frequencies of the deep minima of |H| between 20 Hz and 20 kHz.
std::vector<double> notches(const std::vector<float>& h, double rate)
{
    const int points = 1500;
    std::vector<double> hz(points), m(points);
    for (int i = 0; i < points; ++i)
    {
        hz[size_t(i)] = 20.0 * std::pow(1000.0, double(i) / (points - 1));
        m[size_t(i)] = magnitude(h, hz[size_t(i)], rate);
    }
    std::vector<double> found;
    for (int i = 1; i + 1 < points; ++i)
        if (m[size_t(i)] < m[size_t(i) - 1] && m[size_t(i)] <= m[size_t(i) + 1] && m[size_t(i)] < 0.1)
            found.push_back(hz[size_t(i)]);
    return found;
}

// The state a block changes.
struct Snapshot
{
    float y1[12], y2[12], x1[12], x2[12];
    float last, smoothed, position;

    explicit Snapshot(const CPhaser& p)
    {
        std::memcpy(y1, p.y1, sizeof y1);
        std::memcpy(y2, p.y2, sizeof y2);
        std::memcpy(x1, p.x1, sizeof x1);
        std::memcpy(x2, p.x2, sizeof x2);
        last = p.lastOutput;
        smoothed = p.smoothedBase;
        position = p.lfoPosition;
    }
    bool operator==(const Snapshot& o) const
    {
        return !std::memcmp(y1, o.y1, sizeof y1) && !std::memcmp(y2, o.y2, sizeof y2) &&
               !std::memcmp(x1, o.x1, sizeof x1) && !std::memcmp(x2, o.x2, sizeof x2) && last == o.last &&
               smoothed == o.smoothed && position == o.position;
    }
};
} // namespace

TEST(CPhaser, TablesAndDefaults)
{
    CPhaser phaser;
    ASSERT_TRUE(CPhaser::mLFOInit);
    const float* cosine = CPhaser::mLFOWave[0];
    const float* triangle = CPhaser::mLFOWave[1];
    EXPECT_EQ(cosine[0], 1.0f);
    EXPECT_NEAR(cosine[128], 0.0f, 1e-6);
    EXPECT_EQ(triangle[0], 1.0f);
    EXPECT_EQ(triangle[1], 127.0f / 128.0f);
    EXPECT_EQ(triangle[128], 0.0f);
    EXPECT_EQ(triangle[129], 1.0f / 128.0f);
    EXPECT_EQ(triangle[255], 127.0f / 128.0f);
    for (const float* row : {cosine, triangle, static_cast<const float*>(phaser.coefficients)})
    {
        EXPECT_EQ(row[256], row[255]);
        EXPECT_EQ(row[257], row[255]);
    }

    for (float rate : {44100.0f, 48000.0f})
    {
        phaser.setSampleRate(rate);
        for (int i : {0, 128, 255})
            EXPECT_EQ(phaser.coefficients[i], coefficient(i, rate)) << rate << " " << i;
    }
    // Below 100 Hz the rate is taken as 44100.
    CPhaser reference;
    phaser.setSampleRate(50.0f);
    EXPECT_EQ(phaser.sampleRate, 44100.0f);
    EXPECT_EQ(0, std::memcmp(phaser.coefficients, reference.coefficients, sizeof phaser.coefficients));

    EXPECT_EQ(reference.stageCount, 5);
    EXPECT_EQ(reference.lfoShape, 1);
    EXPECT_EQ(reference.gain, 1.0f);
    EXPECT_NEAR(reference.getCutoffInHz(), 466.16f, 0.01f);
}

TEST(CPhaser, SettersClamp)
{
    CPhaser phaser;
    phaser.setLFORate(30000.0f);
    EXPECT_EQ(phaser.lfoIncrement, 0.5f);
    phaser.setLFORate(-1.0f);
    EXPECT_EQ(phaser.lfoIncrement, 0.0f);

    // The sweep keeps its rate in Hz across a rate change.
    phaser.setLFORate(2.0f);
    phaser.setSampleRate(48000.0f);
    EXPECT_FLOAT_EQ(phaser.lfoIncrement, 2.0f / 48000.0f);

    struct
    {
        void (CPhaser::*set)(float);
        float CPhaser::*field;
        float value, stored;
    } const cases[] = {
        {&CPhaser::setLFODepth, &CPhaser::lfoDepth, 1.5f, 1.0f},
        {&CPhaser::setLFODepth, &CPhaser::lfoDepth, -0.5f, 0.0f},
        {&CPhaser::setGain, &CPhaser::gain, 2.0f, 1.0f},
        {&CPhaser::setGain, &CPhaser::gain, std::nanf(""), 0.0f},
        {&CPhaser::setFeedback, &CPhaser::feedback, -3.0f, -1.0f},
        {&CPhaser::setFeedback, &CPhaser::feedback, 0.7f, 0.7f},
        {&CPhaser::setLFOPhase, &CPhaser::lfoPhase, 1.5f, 1.0f},
        {&CPhaser::setLFOPhase, &CPhaser::lfoPhase, -1.0f, 0.0f},
        {&CPhaser::setLFOPhase, &CPhaser::lfoPhase, 0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        (phaser.*c.set)(c.value);
        EXPECT_EQ(phaser.*c.field, c.stored) << c.value;
    }
    // The stored value again changes nothing.
    phaser.setLFOPhase(0.5f);
    EXPECT_EQ(phaser.lfoPhase, 0.5f);

    phaser.setLFOShape(7);
    EXPECT_EQ(phaser.lfoShape, 1);
    phaser.setLFOShape(-2);
    EXPECT_EQ(phaser.lfoShape, 0);
}

// The stage count is rounded up to an even number of sections.
TEST(CPhaser, StageCountsRunAnEvenNumberOfSections)
{
    const struct
    {
        int stages, sections;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {5, 6}, {6, 6}, {9, 10}, {12, 12}, {13, 12}};
    for (const auto& c : cases)
    {
        CPhaser phaser;
        phaser.setNumStages(c.stages);
        impulseResponse(phaser, 8);
        int active = 0;
        for (int j = 0; j < CPhaser::kMaxStages; ++j)
            active += phaser.y1[j] != 0.0f || phaser.y2[j] != 0.0f;
        EXPECT_EQ(active, c.sections) << c.stages;
    }

    for (int odd : {1, 3, 5, 7, 9, 11})
    {
        CPhaser a, b;
        a.setNumStages(odd);
        b.setNumStages(odd + 1);
        a.setGain(0.5f);
        b.setGain(0.5f);
        EXPECT_EQ(impulseResponse(a, 256), impulseResponse(b, 256)) << odd;
    }

    // Sections that become active start silent; those already running keep their state.
    CPhaser phaser;
    phaser.setNumStages(12);
    impulseResponse(phaser, 8);
    phaser.setNumStages(2);
    const float kept = phaser.y1[1];
    phaser.setNumStages(4);
    EXPECT_EQ(phaser.y1[1], kept);
    EXPECT_EQ(phaser.y1[2], 0.0f);
    EXPECT_EQ(phaser.x2[11], 0.0f);
}

TEST(CPhaser, BlocksInPlaceEmptyAndDry)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> in(1000);
    for (float& v : in)
        v = noise(random);
    std::vector<float> lfo(in.size());

    auto configure = [](CPhaser& p)
    {
        p.setLFODepth(0.6f);
        p.setLFORate(3.0f);
        p.setFeedback(0.5f);
        p.setGain(0.7f);
        p.setNumStages(7);
    };
    CPhaser a, b;
    configure(a);
    configure(b);
    std::vector<float> separate(in.size()), same = in;
    a.process(in.data(), separate.data(), lfo.data(), int(in.size()));
    b.process(same.data(), same.data(), lfo.data(), int(same.size()));
    EXPECT_EQ(separate, same);

    // Nothing at all happens for an empty or negative count.
    const Snapshot before(a);
    std::vector<float> untouched(8, 3.0f);
    a.process(in.data(), untouched.data(), lfo.data(), 0);
    a.process(in.data(), untouched.data(), lfo.data(), -5);
    EXPECT_TRUE(Snapshot(a) == before);
    EXPECT_EQ(untouched, std::vector<float>(8, 3.0f));

    // With gain 0 the dry signal comes out bit for bit.
    a.setGain(0.0f);
    std::vector<float> dry(in.size());
    a.process(in.data(), dry.data(), lfo.data(), int(in.size()));
    EXPECT_EQ(dry, in);
}

TEST(CPhaser, TheTopOfTheTableReadsItsLastEntry)
{
    // e = 256 interpolates between the two guard entries, so it sounds like any e above it.
    CPhaser top, above;
    top.setBaseFrequency(1.0f);
    above.setBaseFrequency(1.5f);
    top.init();
    above.init();
    top.setGain(0.5f);
    above.setGain(0.5f);
    EXPECT_EQ(impulseResponse(top, 128), impulseResponse(above, 128));
}

TEST(CPhaser, WetOnlyIsAnAllpassAndHalfWetHasOneNotchPerSection)
{
    const double rate = 44100.0;
    for (int stages : {2, 6, 12})
    {
        CPhaser phaser;
        phaser.setNumStages(stages);
        const std::vector<float> h = impulseResponse(phaser, 4096);
        for (double hz : {30.0, 200.0, 466.0, 1000.0, 5000.0, 15000.0})
            EXPECT_NEAR(magnitude(h, hz, rate), 1.0, 3e-5) << stages << " " << hz;
    }

    const struct
    {
        int stages;
        std::vector<double> hz;
    } cases[] = {{2, {200, 1161}}, {6, {64, 200, 369, 627, 1161, 3582}}};
    for (const auto& c : cases)
    {
        CPhaser phaser;
        phaser.setNumStages(c.stages);
        phaser.setGain(0.5f);
        const std::vector<double> found = notches(impulseResponse(phaser, 4096), rate);
        ASSERT_EQ(found.size(), c.hz.size()) << c.stages;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], c.hz[i], 0.02 * c.hz[i]) << c.stages << " notch " << i;

        CPhaser higher;
        higher.setNumStages(c.stages);
        higher.setGain(0.5f);
        higher.setBaseFrequency(0.6f);
        higher.init();
        const std::vector<double> moved = notches(impulseResponse(higher, 4096), rate);
        ASSERT_EQ(moved.size(), found.size());
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_GT(moved[i], found[i] * 1.1) << i;
    }
}

TEST(CPhaser, TwoPhaseOffsetsStayHalfACycleApart)
{
    // On the triangle, values half a cycle apart add up to 1.
    CPhaser a, b;
    a.setLFORate(44.1f); // a cycle every 1000 samples
    b.setLFORate(44.1f);
    b.setLFOPhase(0.5f);
    const int blocks[] = {1, 7, 64, 333, 1000, 16, 5, 2048};
    std::vector<float> la(2048), lb(2048), in(2048, 0.0f), out(2048);
    long total = 0;
    for (int round = 0; round < 4; ++round)
        for (int n : blocks)
        {
            a.process(in.data(), out.data(), la.data(), n);
            b.process(in.data(), out.data(), lb.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(la[size_t(i)] + lb[size_t(i)], 1.0f, 1.0f / 128.0f + 1e-3f)
                    << "sample " << total + i;
            total += n;
        }
    // The running position keeps no offset.
    EXPECT_NEAR(a.lfoPosition, b.lfoPosition, 1e-4f);
    EXPECT_NEAR(a.lfoPosition, std::fmod(total / 1000.0, 1.0), 2e-3);
}

TEST(CPhaser, StaysBoundedWithoutSpacingAtFullFeedback)
{
    CPhaser phaser;
    phaser.setSpacing(0.0f);
    phaser.setNumStages(12);
    phaser.setLFODepth(1.0f);
    phaser.setLFORate(0.7f);
    phaser.setFeedback(0.99f);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> block(4096), lfo(block.size());
    float peak = 0.0f;
    for (int k = 0; k < 10000000 / 4096; ++k)
    {
        for (float& v : block)
            v = noise(random);
        phaser.process(block.data(), block.data(), lfo.data(), int(block.size()));
        for (float v : block)
            peak = std::max(peak, std::fabs(v));
        ASSERT_TRUE(std::isfinite(peak)) << "block " << k;
    }
    RecordProperty("peak", std::to_string(peak));
    EXPECT_LT(peak, 1000.0f);
}

// The sweep stops below half the rate at every rate: with spacing, the sections stay
// stable at the top of the table, and from 41.8 kHz up the table is the one defined above.
TEST(CPhaser, TheTableStaysBelowHalfTheRateAtLowRates)
{
    for (float rate : {8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        CPhaser phaser;
        phaser.setSampleRate(rate);
        for (int i = 1; i < 256; ++i)
        {
            ASSERT_GT(phaser.coefficients[i], 0.0f) << i;
            ASSERT_GE(phaser.coefficients[i], phaser.coefficients[i - 1]) << i;
        }
        if (rate >= 44100.0f)
        {
            for (int i : {0, 200, 255})
                EXPECT_EQ(phaser.coefficients[i], coefficient(i, rate)) << i;
        }

        phaser.setBaseFrequency(1.0f);
        phaser.setSpacing(127.0f / 128.0f);
        phaser.setLFODepth(1.0f);
        phaser.setLFORate(2.0f);
        phaser.setFeedback(-127.0f / 128.0f);
        phaser.setNumStages(12);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        std::vector<float> block(4096), lfo(block.size());
        float peak = 0.0f;
        for (int k = 0; k < 16; ++k)
        {
            for (float& v : block)
                v = noise(random);
            phaser.process(block.data(), block.data(), lfo.data(), int(block.size()));
            for (float v : block)
                peak = std::isfinite(v) ? std::max(peak, std::fabs(v)) : INFINITY;
        }
        EXPECT_LT(peak, 1000.0f);
    }
}
