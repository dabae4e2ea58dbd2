/*
 * Checks the envelope's timing, state order and levels by stepping it one 16-sample chunk at a
 * time and comparing the results with closed formulas or known traces. The Envelope fixture owns
 * the shared state, mode byte, sound rows and the four inputs; a test fills these, calls start,
 * then steps, and may change inputs between steps. Helpers turn the stepped levels into a time
 * constant and the visited states into a short string. The last test runs two identical envelopes
 * side by side, one through process and one through processFull, and demands the same bits from
 * both.
 */
#include "cq7env.h"
#include "cq7glb.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Rows are scaled by 128, not 127, so row(64) is exactly 0.5 and row(127) stays just below 1.
float row(int r)
{
    return float(r) / 128.0f;
}

// One envelope with its own sound rows and shared state, stepped chunk by chunk.
struct Envelope
{
    // The envelope is given the address of this object's own glb, so an Envelope should stay where
    // it was built: a copy's env could still refer to the first one's glb.
    explicit Envelope(float rate = 44100.0f, uint8_t modeByte = cq7env::kADSR) : mode(modeByte)
    {
        glb.setRate(rate);
        env.setglb(&glb);
    }

    // Mode and values are handed over here, so tests set them before calling start; the inputs go
    // in again with each step and can change mid-note.
    void start() { env.start(&mode, values); }
    float step() { return env.process(in); }
    // One step covers 16 samples, about 0.363 ms at 44.1 kHz and 0.167 ms at 96 kHz.
    double chunkSeconds() const { return 16.0 / glb.sampleRate; }

    cq7glb glb;
    uint8_t mode;
    float values[13] = {};
    // With these defaults the first step reaches full level, and the level stays there until a
    // release, which is then instant.
    float in[4] = {0.0f, 0.0f, 1.0f, 0.0f}; // attack, decay, sustain, release
    cq7env env;
};

// Seconds from the current level until it first falls to 1/e of it, interpolated on the log.
double timeConstant(Envelope& e)
{
    // The current level must be above zero. Measuring steps the envelope onward, so a test that
    // needs the same note afterwards has to start it again.
    const double start = e.env.level;
    const double target = start / std::exp(1.0);
    double previous = start;
    for (int n = 1; n < 10'000'000; ++n)
    {
        const double level = e.step();
        if (level <= target)
        {
            // An exponential fall is a straight line on the log, so the crossing can be placed
            // between two chunks. From 1.0 the target is 0.3679; with 0.37 before and 0.36 after,
            // the fraction is about 0.21.
            const double fraction = std::log(previous / target) / std::log(previous / level);
            return (n - 1 + fraction) * e.chunkSeconds();
        }
        previous = level;
    }
    // A level that never falls far enough gives -1, which fails the callers' comparisons.
    return -1.0;
}

// A trace made of a prefix, at least minimum repeats of a loop (the last one perhaps cut
// short) and a suffix.
bool matches(const std::string& states, const std::string& prefix, const std::string& loop, size_t minimum,
             const std::string& suffix)
{
    // The length test must come first: it keeps prefix and suffix from sharing characters, and the
    // unsigned subtractions here and below from wrapping round.
    if (states.size() < prefix.size() + suffix.size() || states.rfind(prefix, 0) != 0 ||
        states.compare(states.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string middle = states.substr(prefix.size(), states.size() - prefix.size() - suffix.size());
    if (loop.empty())
        return middle.empty();
    // Comparing lengths lets the last repeat be partial: with loop "43" and minimum 3, both
    // "434343" and "4343434" pass, while "43434" is too short.
    if (middle.size() < minimum * loop.size())
        return false;
    for (size_t i = 0; i < middle.size(); ++i)
        if (middle[i] != loop[i % loop.size()])
            return false;
    return true;
}

// The states an envelope passes through, one character per run of chunks.
std::string trace(Envelope& e, int chunks, int noteOff, std::vector<float>* levels = nullptr)
{
    std::string states;
    // The first chunk is stepped whatever the state; later the run stops once the envelope has
    // ended, so levels holds one entry per chunk, the ending one included.
    for (int n = 0; n < chunks && !(n > 0 && e.env.state == cq7env::kEnded); ++n)
    {
        // The note-off comes before the step of its chunk, so that chunk already shows its effect.
        // A noteOff of -1 never matches and leaves the note held.
        if (n == noteOff)
            e.env.release();
        const float level = e.step();
        if (levels != nullptr)
            levels->push_back(level);
        // The state is read after the step and written as one digit, which needs state numbers
        // below 10. In the traces 5 is attack, 4 decay, 3 the second decay, 2 the loop release, 1
        // release and 0 the end.
        const char c = char('0' + e.env.state);
        if (states.empty() || states.back() != c)
            states += c;
    }
    return states;
}
} // namespace

TEST(Cq7env, AttackTimeFollowsTheRowAtEveryRate)
{
    for (const float rate : {44100.0f, 96000.0f})
        for (const int r : {1, 32, 64, 96, 127})
        {
            Envelope e(rate);
            e.in[cq7env::kInAttack] = row(r);
            e.start();
            int chunks = 0;
            // The chunk that reaches full level is not counted in the loop, hence the + 1 below.
            // The limit stops an attack that never arrives from hanging the test; the longest here
            // needs about 360,000 chunks.
            while (e.step() < 1.0f && chunks < 10'000'000)
                ++chunks;
            const double seconds = (chunks + 1) * e.chunkSeconds();
            // Row 64 gives 0.0005 * 2^8.504, about 0.18 s, and row 127 about 60 s.
            const double expected = 0.0005 * std::exp2(17.008 * r / 128.0);
            // The float level gathers rounding over the longest attacks: up to 0.5 % at 96 kHz.
            EXPECT_NEAR(seconds, expected, e.chunkSeconds() + 0.006 * expected)
                << "row " << r << " at " << rate;
        }
}

TEST(Cq7env, AttackSpotTimes)
{
    struct Case
    {
        int row;
        double seconds;
    };
    // Plain figures rather than the formula, so a mistake shared by the formula and the envelope
    // would still show.
    for (const Case c : {Case{64, 0.18}, Case{127, 60.0}})
    {
        Envelope e;
        e.in[cq7env::kInAttack] = row(c.row);
        e.start();
        int chunks = 1;
        while (e.step() < 1.0f)
            ++chunks;
        EXPECT_NEAR(chunks * e.chunkSeconds(), c.seconds, 0.01 * c.seconds) << "row " << c.row;
    }
}

TEST(Cq7env, ZeroAttackStartsAtFullLevel)
{
    for (const float rate : {44100.0f, 96000.0f})
    {
        Envelope e(rate);
        e.in[cq7env::kInSustain] = 0.5f;
        e.start();
        EXPECT_EQ(e.step(), 1.0f);
        EXPECT_EQ(e.env.state, cq7env::kDecay);
    }
}

TEST(Cq7env, AttackRisesToTheAttackLevelInADS1DS2R)
{
    // The peak must equal the attack level exactly, so a last ramp step that overshoots fails.
    // Both sustains lie below 0.75 and cannot raise the peak, and 400 chunks (145 ms) far outlast
    // the attack of about 20 ms.
    Envelope e(44100.0f, cq7env::kADS1DS2R);
    e.values[cq7env::kAttackLevel] = 0.75f;
    e.values[cq7env::kSustain2] = 0.25f;
    e.in[cq7env::kInAttack] = row(40);
    e.in[cq7env::kInDecay] = row(40);
    e.in[cq7env::kInSustain] = 0.5f;
    e.start();
    float peak = 0.0f;
    for (int n = 0; n < 400; ++n)
        peak = std::fmax(peak, e.step());
    EXPECT_EQ(peak, 0.75f);
}

TEST(Cq7env, DecayTimeConstantFollowsTheRow)
{
    for (const float rate : {44100.0f, 96000.0f})
        for (const int r : {32, 64, 96, 127})
        {
            Envelope e(rate);
            e.in[cq7env::kInDecay] = row(r);
            // With a target of zero, falling to 1/e of the start takes exactly one time constant;
            // a higher sustain would bend that measure.
            e.in[cq7env::kInSustain] = 0.0f; // decays toward silence
            e.start();
            ASSERT_EQ(e.step(), 1.0f);
            // Row 32 gives about 8.7 ms, row 64 about 166 ms and row 127 about 55 s: 25 rows make
            // a factor of ten.
            const double expected = 0.0005 * std::pow(10.0, (r - 1) / 25.0);
            EXPECT_NEAR(timeConstant(e), expected, 0.02 * expected) << "row " << r << " at " << rate;
        }
}

TEST(Cq7env, DecayRow64IsAbout166Milliseconds)
{
    Envelope e;
    e.in[cq7env::kInDecay] = row(64);
    e.in[cq7env::kInSustain] = 0.0f;
    e.start();
    e.step();
    EXPECT_NEAR(timeConstant(e), 0.166, 0.002);
}

TEST(Cq7env, ReleaseTimeConstantAndEndAtMinus60dB)
{
    for (const float rate : {44100.0f, 96000.0f})
        for (const int r : {32, 64, 96, 127})
        {
            Envelope e(rate);
            e.in[cq7env::kInRelease] = row(r);
            e.start();
            e.step();
            e.env.release();
            const double tau = 0.0005 * std::pow(10.0, (r - 1) / 25.0);
            EXPECT_NEAR(timeConstant(e), tau, 0.02 * tau) << "row " << r << " at " << rate;

            // The measurement above has already run the release down, so the note starts afresh to
            // time the whole fall from full level.
            e.start();
            e.step();
            e.env.release();
            int chunks = 0;
            float previous = 1.0f;
            float last = 1.0f;
            while (e.env.state != cq7env::kEnded)
            {
                // Keeping the level before the last shows that the release ends at the first chunk
                // below 0.001, neither earlier nor later.
                previous = last;
                last = e.step();
                ++chunks;
            }
            EXPECT_LT(last, 0.001f);
            EXPECT_GE(previous, 0.001f);
            // Falling by a factor of 1000 takes ln 1000, about 6.9 time constants: roughly 1.14 s
            // for row 64.
            const double expected = tau * std::log(1000.0);
            EXPECT_NEAR(chunks * e.chunkSeconds(), expected, e.chunkSeconds() + 0.02 * expected)
                << "row " << r << " at " << rate;
        }
}

TEST(Cq7env, RowsZeroAndOneAreInstant)
{
    // The decay formula would give row 1 a time constant of 0.5 ms, leaving about 0.74 after one
    // chunk on the way from 1 to 0.5. The exact comparisons demand a jump instead.
    for (const int r : {0, 1})
    {
        Envelope e;
        e.in[cq7env::kInDecay] = row(r);
        e.in[cq7env::kInSustain] = 0.5f;
        e.in[cq7env::kInRelease] = row(r);
        e.start();
        e.step();
        EXPECT_EQ(e.step(), 0.5f) << "decay row " << r;
        e.env.release();
        EXPECT_EQ(e.step(), 0.0f) << "release row " << r;
        EXPECT_EQ(e.env.state, cq7env::kEnded);
    }
}

TEST(Cq7env, ModeTraces)
{
    // A trace must be the prefix, then the loop repeated at least minimumLoops times, then "10".
    // The note-off may cut a loop at any stage.
    struct Case
    {
        uint8_t mode;
        const char* prefix;
        const char* loop;
        size_t minimumLoops;
    };
    // Note-off at chunk 2000 (0.73 s), long after every stage has been reached; every trace
    // ends in release and the end.
    const Case cases[] = {
        {cq7env::kADSR, "54", "", 0},       {cq7env::kADS1DS2R, "543", "", 0},
        {cq7env::kOneShot, "543", "", 0},   {cq7env::kLoopS1S2, "5", "43", 3},
        {cq7env::kLoopAll, "5", "4325", 3}, {200, "54", "", 0}, // a damaged mode byte plays ADSR
    };
    for (const Case& c : cases)
    {
        Envelope e(44100.0f, c.mode);
        e.values[cq7env::kAttackLevel] = 0.75f;
        e.values[cq7env::kDecay2Time] = row(32);
        e.values[cq7env::kSustain2] = 0.25f;
        e.in[cq7env::kInAttack] = row(32);
        e.in[cq7env::kInDecay] = row(32);
        e.in[cq7env::kInSustain] = 0.5f;
        e.in[cq7env::kInRelease] = row(32);
        e.start();
        std::vector<float> levels;
        const std::string states = trace(e, 100'000, 2000, &levels);
        EXPECT_TRUE(matches(states, c.prefix, c.loop, c.minimumLoops, "10"))
            << "mode " << int(c.mode) << ": " << states;
        if (c.mode == cq7env::kADSR)
        {
            // Index 1999 is the last chunk before the note-off, when ADSR has settled on its
            // sustain; ADS1DS2R below has moved on to the second sustain.
            EXPECT_NEAR(levels[1999], 0.5f, 1e-4f);
        }
        if (c.mode == cq7env::kADS1DS2R)
        {
            EXPECT_NEAR(levels[1999], 0.25f, 1e-4f);
        }
        if (c.mode == cq7env::kOneShot)
        {
            EXPECT_LT(levels.size(), 2000u) << "ends by itself before the note-off";
        }
    }
}

TEST(Cq7env, OneShotIgnoresNoteOff)
{
    std::vector<float> levels[2];
    // The run with the note-off fills levels[0] and the held one levels[1]. Comparing the vectors
    // checks their lengths too, so both must end at the same chunk.
    for (const int noteOff : {5, -1})
    {
        Envelope e(44100.0f, cq7env::kOneShot);
        e.values[cq7env::kDecay2Time] = row(32);
        e.values[cq7env::kSustain2] = 0.25f;
        e.in[cq7env::kInAttack] = row(32);
        e.in[cq7env::kInDecay] = row(32);
        e.in[cq7env::kInSustain] = 0.5f;
        e.in[cq7env::kInRelease] = row(32);
        e.start();
        trace(e, 100'000, noteOff, &levels[noteOff < 0]);
    }
    EXPECT_EQ(levels[0], levels[1]);
}

TEST(Cq7env, ForcedFadeHalvesPerChunkAndIgnoresNoteOffAndRetrigger)
{
    Envelope e;
    e.start();
    e.step();
    // The fade is entered by setting the state directly, from a level of 1.
    e.env.state = cq7env::kFade;
    float previous = e.env.level;
    int chunks = 0;
    while (e.env.state != cq7env::kEnded)
    {
        if (chunks == 3)
            e.env.release();
        if (chunks == 5)
            e.env.retrigger();
        const float level = e.step();
        ++chunks;
        // The ending chunk is left out of the ratio: the envelope finishes at exactly 0, which
        // halving never reaches.
        if (e.env.state != cq7env::kEnded)
        {
            EXPECT_NEAR(20.0 * std::log10(level / previous), -6.02, 0.01);
        }
        previous = level;
    }
    // Nine halvings leave 0.00195, still above the 0.001 floor; the tenth leaves 0.00098 and ends
    // the fade.
    EXPECT_EQ(chunks, 10); // 0.5^10 < 0.001
    EXPECT_EQ(e.env.level, 0.0f);
}

TEST(Cq7env, RetriggerRisesFromTheCurrentLevel)
{
    Envelope e;
    e.in[cq7env::kInDecay] = row(1);
    e.in[cq7env::kInSustain] = 0.5f;
    e.start();
    e.step();
    e.step();
    // The slow attack is set only now, so the note first reaches its sustain of 0.5 in two steps.
    // A full rise at row 64 takes about 500 chunks, so one chunk may add just a little; a restart
    // from 0 or a jump to 1 breaks the bounds.
    e.in[cq7env::kInAttack] = row(64);
    e.env.retrigger();
    const float first = e.step();
    EXPECT_EQ(e.env.state, cq7env::kAttack);
    EXPECT_GT(first, 0.5f);
    EXPECT_LT(first, 0.51f);
}

TEST(Cq7env, RanksOrderVoicesForStealing)
{
    struct Case
    {
        uint32_t state;
        float level;
        float rank;
    };
    // The rank is the state number plus the level, except in attack, where the level counts
    // downward: 0.3 gives 5.7 and 0.9 gives 5.1.
    const Case cases[] = {
        {cq7env::kEnded, 0.0f, 0.0f},  {cq7env::kRelease, 0.3f, 1.3f}, {cq7env::kLoopRelease, 0.3f, 2.3f},
        {cq7env::kDecay2, 0.3f, 3.3f}, {cq7env::kDecay, 0.3f, 4.3f},   {cq7env::kAttack, 0.3f, 5.7f},
        {cq7env::kAttack, 0.9f, 5.1f}, {cq7env::kStart, 0.0f, 6.0f},   {cq7env::kHold, 0.3f, 7.3f},
        {cq7env::kFade, 0.3f, 8.3f},
    };
    for (const Case& c : cases)
    {
        cq7env env;
        env.state = c.state;
        env.level = c.level;
        EXPECT_FLOAT_EQ(env.getrank(), c.rank) << "state " << c.state;
    }
}

TEST(Cq7env, BadInputsStayFiniteAndInRange)
{
    for (const float bad : {kNaN, kInf, -kInf, -1.0f, 2.0f})
        for (int slot = 0; slot < 4; ++slot)
            for (const uint8_t mode : {cq7env::kADSR, cq7env::kLoopAll})
            {
                Envelope e(44100.0f, mode);
                e.values[cq7env::kDecay2Time] = bad;
                e.values[cq7env::kSustain2] = bad;
                e.values[cq7env::kAttackLevel] = bad;
                e.in[cq7env::kInAttack] = row(20);
                e.in[cq7env::kInDecay] = row(20);
                e.in[cq7env::kInSustain] = 0.5f;
                e.in[cq7env::kInRelease] = row(20);
                // Overwrites one of the valid inputs set above, so each run has a single bad input
                // on top of the three bad sound rows.
                e.in[slot] = bad;
                e.start();
                for (int n = 0; n < 3000; ++n)
                {
                    if (n == 1500)
                        e.env.release();
                    const float level = e.step();
                    // NaN fails both comparisons, so this one check covers finiteness as well as
                    // range.
                    ASSERT_TRUE(level >= 0.0f && level <= 1.0f)
                        << "input " << slot << " = " << bad << " chunk " << n;
                }
            }
}

TEST(Cq7env, UnstartedEnvelopeIsSilent)
{
    // No shared state and no start: processing must still give silence.
    cq7env lone;
    const float in[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(lone.process(in), 0.0f);
    cq7glb glb;
    cq7env fresh(&glb);
    EXPECT_EQ(fresh.process(in), 0.0f);
    EXPECT_EQ(fresh.state, cq7env::kEnded);
}

// The inline chunk must leave every level and state as the full step does, through what moves
// an envelope onto or off it: each mode (and a damaged one), a decay time or sustain changed
// mid-note, a sustain of 0, note-off, a legato restart, a forced fade, the shared state gone.
TEST(Cq7env, InlineChunkMatchesTheFullStep)
{
    struct Case
    {
        uint8_t mode;
        float decay, sustain;   // inputs until changeAt
        int changeAt;           // chunk at which decay2 and sustain2 take over
        float decay2, sustain2; // inputs
        int event;              // chunk of the event
        char what;              // 'r' note-off, 't' retrigger, 'f' forced fade, 'g' no shared state
    };
    // A row 20 attack lasts about 9 chunks, so the change at chunk 20 hits a decay still moving. A
    // row 40 decay has a time constant of about 50 chunks, so by chunk 400 it has nearly settled.
    const Case cases[] = {
        {cq7env::kADSR, row(40), 0.5f, 400, row(20), 0.8f, 900, 'r'},
        {cq7env::kADSR, row(40), 0.5f, 400, row(40), 0.0f, 900, 't'},
        {cq7env::kADS1DS2R, row(30), 0.6f, 20, row(50), 0.3f, 900, 'r'},
        {cq7env::kOneShot, row(30), 0.6f, 400, row(30), 0.6f, 900, 'r'},
        {cq7env::kLoopS1S2, row(20), 0.7f, 600, row(10), kNaN, 1200, 'f'},
        {cq7env::kLoopAll, row(20), 0.4f, 600, kInf, 0.4f, 1200, 'g'},
        {cq7env::kLoopAll + 1, row(40), 0.5f, 400, -1.0f, 2.0f, 900, 'r'}, // the first damaged mode
    };
    for (const Case& c : cases)
    {
        Envelope a(44100.0f, c.mode), b(44100.0f, c.mode);
        for (Envelope* e : {&a, &b})
        {
            e->values[cq7env::kAttackLevel] = 0.75f;
            e->values[cq7env::kDecay2Time] = row(30);
            e->values[cq7env::kSustain2] = 0.25f;
            e->in[cq7env::kInAttack] = row(20);
            e->in[cq7env::kInDecay] = c.decay;
            e->in[cq7env::kInSustain] = c.sustain;
            e->in[cq7env::kInRelease] = row(30);
            e->start();
        }
        for (int n = 0; n < 3000; ++n)
        {
            // Both envelopes get the same changes before either steps, so a difference can come
            // only from the two step functions.
            for (Envelope* e : {&a, &b})
            {
                if (n == c.changeAt)
                {
                    e->in[cq7env::kInDecay] = c.decay2;
                    e->in[cq7env::kInSustain] = c.sustain2;
                }
                if (n == c.event)
                {
                    if (c.what == 'r')
                        e->env.release();
                    else if (c.what == 't')
                        e->env.retrigger();
                    else if (c.what == 'f')
                        e->env.state = cq7env::kFade;
                    else
                        e->env.setglb(nullptr);
                }
            }
            const float la = a.env.process(a.in);
            const float lb = b.env.processFull(b.in);
            const std::string at = "mode " + std::to_string(c.mode) + " chunk " + std::to_string(n);
            // Comparing bits tells 0.0 from -0.0, which == would treat as equal.
            ASSERT_EQ(std::bit_cast<uint32_t>(la), std::bit_cast<uint32_t>(lb)) << at;
            ASSERT_EQ(a.env.state, b.env.state) << at;
            // These two carry over between chunks, so a mismatch is caught here even before it
            // reaches the level.
            ASSERT_EQ(a.env.lastDecay, b.env.lastDecay) << at;
            ASSERT_EQ(a.env.decayCoef, b.env.decayCoef) << at;
        }
    }
}
