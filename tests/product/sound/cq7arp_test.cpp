/*
 * Tests the arpeggiator on its own, one clock message at a time. An Arp holds the parameter rows
 * and user pattern cells that the arpeggiator reads through pointers; a test sets those bytes,
 * sends keys and clocks through send(), and compares the logged messages with the notes,
 * velocities or ticks it expects. Because send() stamps a message with the tick before a clock
 * counts it, steps of 12 ticks show as onsets exactly 12 apart.
 */
#include "cq7arp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

namespace
{
using A = Arpeggiator;

// The four bytes stay adjacent and in message order: send() fills them from the arpeggiator's four
// output bytes, and the pass-through test compares three of them with one memcmp that starts at
// status.
struct Played
{
    uint32_t tick;
    uint8_t status, note, velocity, offset;
};

// One arpeggiator over its own row bytes, clocked by hand; every message it lets out is logged
// with the tick it came at.
struct Arp
{
    uint8_t rows[A::kRowCount] = {};
    uint8_t user[A::kUserCells] = {};
    uint8_t glide = 0;
    A a;
    std::vector<Played> out;

    Arp()
    {
        rows[A::kActive] = 1;
        rows[A::kPattern] = 0; // "off": plain steps
        // Both counts are stored less one: 15 allows sixteen notes, as 1 allows two, and a pattern
        // length of 15 means sixteen steps.
        rows[A::kMaxNotes] = 15;
        rows[A::kClock] = 4;  // 1/16: 12 ticks
        rows[A::kLength] = 4; // notes as long as a step
        rows[A::kPatternLength] = 15;
        for (int s = 0; s < 16; ++s)
        {
            // Neutral cells: position 64 is on the grid, length code 4 gives the Arp Length
            // itself, and accent 64 leaves the velocity alone, since accents count quarters from
            // 60: (64 − 60) / 4 = 1.
            user[A::kUserTiming + 2 * s] = 64;
            user[A::kUserTiming + 2 * s + 1] = 4;
            user[A::kUserAccent + s] = 64;
        }
        // The arpeggiator keeps pointing at this object's own arrays, so an Arp must stay where it
        // was built: the arpeggiator in a copy would still read the rows of the first one.
        a.rows = rows;
        a.user = user;
        a.glide = &glide;
        send({0xFF, 0, 0, 0});
        clock(); // takes up the mode
    }

    // Logged at the tick the message was handed in, before a clock counts it.
    bool send(std::array<uint8_t, 4> m, int32_t time = 0)
    {
        const uint32_t at = a.tick;
        const bool sounded = a.processMIDI(time, m.data());
        // getMIDI() gives one message a call and null once none is left. One input can yield
        // several, so all of them are fetched before the next is sent.
        while (const uint8_t* q = a.getMIDI())
            out.push_back({at, q[0], q[1], q[2], q[3]});
        return sounded;
    }
    void on(uint8_t note, uint8_t velocity = 100) { send({0x90, note, velocity, 0}); }
    void off(uint8_t note) { send({0x80, note, 64, 0}); }
    void clock(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            send({0xF8, 0, 0, 0});
    }
    void chord(std::initializer_list<int> notes)
    {
        for (int n : notes)
            on(uint8_t(n));
    }
    // The first key sounds at once, before the others arrive; this starts the run again at the
    // next clock over the whole chord.
    void chordFromTheStart(std::initializer_list<int> notes)
    {
        chord(notes);
        out.clear();
        a.reset();
    }

    std::vector<Played> ons() const
    {
        std::vector<Played> r;
        for (const Played& p : out)
            if ((p.status & 0xF0) == 0x90 && p.velocity != 0)
                r.push_back(p);
        return r;
    }
    std::vector<int> notes() const
    {
        std::vector<int> r;
        for (const Played& p : ons())
            r.push_back(p.note);
        return r;
    }
    // Notes played per step, for steps that sound several at once.
    std::vector<std::vector<int>> steps() const
    {
        std::vector<std::vector<int>> r;
        uint32_t at = ~0u;
        for (const Played& p : ons())
        {
            if (r.empty() || p.tick != at)
                r.emplace_back();
            r.back().push_back(p.note);
            at = p.tick;
        }
        return r;
    }
    // Writes the same type into all sixteen step cells, which begin at cell 0, and selects pattern
    // 1, the user pattern, without which the cells would not be played.
    void setStepType(int32_t type)
    {
        rows[A::kPattern] = 1;
        std::fill(user, user + 16, uint8_t(type));
    }
};

// Cuts to at most n notes and never pads, so a run that is too short fails the comparison instead
// of gaining zeros.
std::vector<int> head(std::vector<int> v, size_t n)
{
    v.resize(std::min(n, v.size()));
    return v;
}

TEST(Arpeggiator, OffPassesEveryMessageThroughUnchanged)
{
    Arp arp;
    arp.chord({60, 64});
    arp.clock(30);
    ASSERT_FALSE(arp.ons().empty());
    arp.rows[A::kActive] = 0;
    arp.out.clear();
    arp.clock();
    // Switching off ends what it played; from then on it is transparent.
    for (const Played& p : arp.out)
        EXPECT_TRUE(p.status == 0x80 || p.status == 0xF8) << int(p.status);
    arp.out.clear();
    const std::vector<std::array<uint8_t, 4>> messages = {
        {0x90, 60, 100, 0}, {0x80, 60, 64, 0}, {0x80, 64, 64, 0}, {0xB0, 64, 127, 0}, {0xB0, 66, 127, 0},
        {0xE0, 1, 2, 0},    {0xD0, 9, 0, 0},   {0xF8, 0, 0, 0},   {0x91, 40, 10, 0},
    };
    for (const auto& m : messages)
        arp.send(m);
    ASSERT_EQ(arp.out.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(std::memcmp(&arp.out[i].status, messages[i].data(), 3), 0) << i;
}

TEST(Arpeggiator, DirectionsOverOctaves)
{
    struct Case
    {
        int32_t direction, octaves;
        std::vector<int> held, expected;
    };
    // Octaves counts the octaves added: 1 plays 60, 64, 67 and then 72, 76, 79. The alternating
    // directions do not repeat the turning notes, so six notes make a cycle of ten: 60 64 67 72 76
    // 79 76 72 67 64, then 60 again. For key 110 the third octave would be 134, which folds down
    // to 122.
    const std::vector<Case> cases = {
        {A::kUp, 0, {60, 64, 67}, {60, 64, 67, 60, 64, 67, 60}},
        {A::kUp, 1, {60, 64, 67}, {60, 64, 67, 72, 76, 79, 60, 64}},
        {A::kDown, 0, {60, 64, 67}, {67, 64, 60, 67, 64, 60}},
        {A::kDown, 1, {60, 64, 67}, {79, 76, 72, 67, 64, 60, 79, 76}},
        {A::kAltUp, 0, {60, 64, 67}, {60, 64, 67, 64, 60, 64, 67, 64, 60}},
        {A::kAltUp, 1, {60, 64, 67}, {60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64}},
        {A::kAltDown, 0, {60, 64, 67}, {67, 64, 60, 64, 67, 64, 60}},
        {A::kAltDown, 1, {60, 64, 67}, {79, 76, 72, 67, 64, 60, 64, 67, 72, 76, 79, 76}},
        {A::kUp, 0, {60}, {60, 60, 60, 60}},
        {A::kUp, 2, {60}, {60, 72, 84, 60, 72, 84}},
        {A::kAltUp, 0, {60}, {60, 60, 60}},
        {A::kAltUp, 2, {60}, {60, 72, 84, 72, 60, 72, 84}},
        {A::kUp, 2, {110}, {110, 122, 122, 110}}, // folded down by octaves above 127
    };
    for (const Case& k : cases)
    {
        Arp arp;
        arp.rows[A::kSort] = A::kKeyLoHi;
        arp.rows[A::kDirection] = uint8_t(k.direction);
        arp.rows[A::kOctaves] = uint8_t(k.octaves);
        for (int n : k.held)
            arp.on(uint8_t(n));
        arp.out.clear();
        arp.a.reset();
        // After reset() the steps fall on clocks 1, 13, 25 and so on. Stopping 6 clocks short of a
        // full step leaves exactly the expected count: for three notes 12 × 3 − 6 = 30, past the
        // onset at 25 and before the one at 37.
        arp.clock(12 * int(k.expected.size()) - 6);
        EXPECT_EQ(head(arp.notes(), k.expected.size()), k.expected)
            << "direction " << k.direction << " octaves " << k.octaves;
    }
}

TEST(Arpeggiator, SortOrdersAndVelocityModes)
{
    struct Case
    {
        int32_t sort, velocityMode;
        uint8_t accent;
        std::vector<int> notes, velocities;
    };
    // Played in this order: 64 at 90, 60 at 30, 67 at 60.
    const std::vector<Case> cases = {
        {A::kAsPlayed, 0, 64, {64, 60, 67}, {90, 30, 60}},
        {A::kReversed, 0, 64, {67, 60, 64}, {60, 30, 90}},
        {A::kKeyLoHi, 0, 64, {60, 64, 67}, {30, 90, 60}},
        {A::kKeyHiLo, 0, 64, {67, 64, 60}, {60, 90, 30}},
        {A::kVelLoHi, 0, 64, {60, 67, 64}, {30, 60, 90}},
        {A::kVelHiLo, 0, 64, {64, 67, 60}, {90, 60, 30}},
        {A::kKeyLoHi, 1, 64, {60, 64, 67}, {90, 90, 90}},   // first note's velocity
        {A::kKeyLoHi, 2, 64, {60, 64, 67}, {60, 60, 60}},   // last note's velocity
        {A::kKeyLoHi, 0, 67, {60, 64, 67}, {52, 127, 105}}, // accent 7/4, at most 127
        {A::kKeyLoHi, 0, 62, {60, 64, 67}, {15, 45, 30}},   // accent 2/4
        {A::kKeyLoHi, 0, 60, {}, {}},                       // accent 0 silences
    };
    for (const Case& k : cases)
    {
        Arp arp;
        arp.rows[A::kPattern] = 1;
        std::fill(arp.user + A::kUserAccent, arp.user + A::kUserAccent + 16, k.accent);
        arp.rows[A::kSort] = uint8_t(k.sort);
        arp.rows[A::kVelocity] = uint8_t(k.velocityMode);
        arp.send({0x90, 64, 90, 0});
        arp.send({0x90, 60, 30, 0});
        arp.send({0x90, 67, 60, 0});
        arp.out.clear();
        arp.a.reset();
        arp.clock(12 * 3 - 6);
        std::vector<int> velocities;
        for (const Played& p : arp.ons())
            velocities.push_back(p.velocity);
        EXPECT_EQ(arp.notes(), k.notes) << "sort " << k.sort << " mode " << k.velocityMode;
        EXPECT_EQ(velocities, k.velocities) << "sort " << k.sort << " accent " << int(k.accent);
    }
}

TEST(Arpeggiator, StepTypes)
{
    struct Case
    {
        int32_t type;
        std::vector<std::vector<int>> steps;
    };
    // A previous step goes back one place in the chord and wraps around: from 60 it reaches 67,
    // then 64.
    const std::vector<Case> cases = {
        {A::kNormal, {{60}, {64}, {67}, {60}}},
        {A::kPause, {}},
        {A::kPrevious, {{60}, {67}, {64}, {60}}},
        {A::kFirst, {{60}, {60}, {60}}},
        {A::kLast, {{67}, {67}, {67}}},
        {A::kFirstLast, {{60, 67}, {60, 67}}},
        {A::kChord, {{60, 64, 67}, {60, 64, 67}}},
    };
    for (const Case& k : cases)
    {
        Arp arp;
        arp.setStepType(k.type);
        arp.rows[A::kSort] = A::kKeyLoHi;
        arp.chordFromTheStart({60, 64, 67});
        arp.clock(12 * int(k.steps.size()) - 6);
        auto steps = arp.steps();
        for (auto& s : steps)
            std::sort(s.begin(), s.end());
        EXPECT_EQ(steps, k.steps) << "type " << k.type;
    }
    // A "previous" step moves back over one note; a single note stays where it is.
    Arp rolling;
    rolling.rows[A::kPattern] = 10; // two forward, one back
    rolling.rows[A::kSort] = A::kKeyLoHi;
    rolling.chordFromTheStart({60, 62, 64, 65, 67});
    rolling.clock(12 * 7 - 6);
    // Two steps forward play 60 and 62, the step back returns to 60, and the next steps forward go
    // on from there to 62 and 64.
    EXPECT_EQ(rolling.notes(), (std::vector<int>{60, 62, 60, 62, 64, 62, 64}));
    Arp one;
    one.setStepType(A::kPrevious);
    one.on(60);
    one.clock(40);
    EXPECT_EQ(one.notes(), (std::vector<int>{60, 60, 60, 60}));
}

TEST(Arpeggiator, RandomStepsStayWithinTheHeldNotesAndOctaves)
{
    Arp arp;
    arp.setStepType(A::kRandom);
    arp.rows[A::kOctaves] = 1;
    arp.chord({60, 64, 67});
    arp.clock(12 * 64);
    // Three keys over two octaves give six possible notes. Seeing at least four of them in 64
    // steps proves that more than one octave is used, without demanding that chance hits all six.
    const std::set<int> allowed = {60, 64, 67, 72, 76, 79};
    std::set<int> seen;
    for (int n : arp.notes())
    {
        EXPECT_TRUE(allowed.count(n)) << n;
        seen.insert(n);
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST(Arpeggiator, PatternLengthAndReset)
{
    for (bool reset : {false, true})
    {
        Arp arp;
        arp.rows[A::kPattern] = 1;
        arp.user[A::kUserStep + 2] = uint8_t(A::kPause);
        arp.rows[A::kPatternLength] = 3; // four steps
        arp.rows[A::kPatternReset] = reset;
        arp.rows[A::kSort] = A::kKeyLoHi;
        arp.chordFromTheStart({60, 62, 64, 65});
        arp.clock(12 * 8 - 6);
        // The rest at the third step takes no note from the chord. Without reset the notes run on
        // past the end of the four steps: 60, 62, rest, 64, then 65, 60, rest, 62. With reset each
        // pass begins at 60 again.
        const std::vector<int> expected =
            reset ? std::vector<int>{60, 62, 64, 60, 62, 64} : std::vector<int>{60, 62, 64, 65, 60, 62};
        EXPECT_EQ(arp.notes(), expected) << "reset " << reset;
    }
}

// Ticks between successive note-ons, one fewer than the notes. The unsigned subtraction also stays
// right when the tick counter wraps between two of them.
std::vector<uint32_t> onsetGaps(const Arp& arp)
{
    std::vector<uint32_t> gaps;
    const auto ons = arp.ons();
    for (size_t i = 1; i < ons.size(); ++i)
        gaps.push_back(ons[i].tick - ons[i - 1].tick);
    return gaps;
}

TEST(Arpeggiator, StepTimingClockAndSwing)
{
    struct Case
    {
        uint8_t pattern, clock, timing;
        uint8_t position2; // user pattern only: the second step's position
        std::vector<uint32_t> gaps;
    };
    // Position 67 is late and 61 early, with 64 on the grid. Only the moved onset shifts, so the
    // gaps on its two sides still add up to 24: 17 + 7 or 6 + 18.
    const std::vector<Case> cases = {
        {0, 4, 0, 0, {12, 12, 12, 12}},       // 1/16, straight
        {0, 13, 0, 0, {48, 48, 48}},          // 1/4
        {0, 4, 127, 0, {17, 7, 17, 7}},       // the swing of "off" at full Timing Factor
        {0, 4, 64, 0, {14, 10, 14, 10}},      // about half as much
        {1, 4, 127, 67, {17, 7, 12, 12, 12}}, // one late step: its neighbour gives back what it takes
        {1, 4, 127, 61, {6, 18, 12, 12}},     // one early step
        {1, 4, 0, 67, {12, 12, 12}},          // Timing Factor 0 keeps the grid
    };
    for (const Case& k : cases)
    {
        Arp arp;
        arp.rows[A::kPattern] = k.pattern;
        arp.rows[A::kClock] = k.clock;
        arp.rows[A::kTiming] = k.timing;
        if (k.position2 != 0)
            arp.user[A::kUserTiming + 2] = k.position2;
        arp.on(60);
        uint32_t total = 0;
        for (uint32_t g : k.gaps)
            total += g;
        // The key sounds at once and the last expected onset lies total ticks later. That tick is
        // handled by clock number total + 1, hence the extra one.
        arp.clock(int(total) + 1);
        std::vector<uint32_t> gaps = onsetGaps(arp);
        gaps.resize(std::min(gaps.size(), k.gaps.size()));
        EXPECT_EQ(gaps, k.gaps) << "pattern " << int(k.pattern) << " timing " << int(k.timing);
    }
}

TEST(Arpeggiator, RandomPositionsKeepTheStepsOnAverage)
{
    Arp arp;
    arp.rows[A::kPattern] = 13; // every second step placed at random
    arp.rows[A::kTiming] = 127;
    arp.on(60);
    arp.clock(12 * 200);
    const auto gaps = onsetGaps(arp);
    ASSERT_GE(gaps.size(), 190u);
    // The even gaps end at a randomly placed step and the odd ones at the next step on the grid,
    // so each pair spans two steps of 12 ticks whatever was drawn.
    for (size_t i = 0; i + 1 < gaps.size(); i += 2)
    {
        EXPECT_GE(gaps[i], 1u);
        EXPECT_EQ(gaps[i] + gaps[i + 1], 24u) << i;
    }
}

TEST(Arpeggiator, NoteLengths)
{
    struct Case
    {
        uint8_t lengthCode, arpLength, overlap;
        uint32_t expected; // ticks from a note-on to its note-off
    };
    // The length is the Arp Length plus 4 × code − 16 ticks. With 12 ticks, code 2 gives 12 + 8 −
    // 16 = 4 and code 7 gives 24; code 1 would give 0 and is raised to two ticks.
    const std::vector<Case> cases = {
        {4, 4, 0, 12},                             // as long as the Arp Length
        {1, 4, 0, 2},                              // too short: two ticks
        {2, 4, 0, 4},  {3, 4, 0, 8}, {5, 1, 0, 8}, // Arp Length 1 (4 ticks) + 4 × 5 − 16
        {0, 4, 0, 12},                             // code 0: the step's length
        {7, 4, 1, 24},                             // overlapping the next step, with Same Note Overlap on
        {7, 4, 0, 12},                             // without it the next note of the same key ends it
    };
    for (const Case& k : cases)
    {
        Arp arp;
        arp.rows[A::kPattern] = 1;
        for (int s = 0; s < 16; ++s)
            arp.user[A::kUserTiming + 2 * s + 1] = k.lengthCode;
        arp.rows[A::kLength] = k.arpLength;
        arp.rows[A::kOverlap] = k.overlap;
        arp.on(60);
        arp.clock(40);
        std::vector<uint32_t> onTicks, offTicks;
        for (const Played& p : arp.out)
        {
            if (p.status == 0x90)
                onTicks.push_back(p.tick);
            if (p.status == 0x80)
                offTicks.push_back(p.tick);
        }
        ASSERT_GE(offTicks.size(), 1u);
        EXPECT_EQ(offTicks[0] - onTicks[0], k.expected) << "code " << int(k.lengthCode);
    }
    // Arp Length 127 plays legato: each step ends the notes before it starts its own.
    Arp legato;
    legato.rows[A::kLength] = 127;
    legato.chord({60, 64});
    legato.clock(12 * 4);
    // The log keeps the order within a tick, so a note-on sent ahead of the previous note's
    // note-off would bring this count to 2.
    int sounding = 0;
    for (const Played& p : legato.out)
    {
        sounding += p.status == 0x90 ? 1 : p.status == 0x80 ? -1 : 0;
        EXPECT_LE(sounding, 1);
    }
}

TEST(Arpeggiator, KeyModeStopsWithTheLastKeyAndHoldKeepsPlaying)
{
    Arp key;
    key.chord({60, 64});
    key.clock(30);
    key.off(60);
    key.off(64);
    const size_t afterRelease = key.ons().size();
    key.clock(60);
    EXPECT_EQ(key.ons().size(), afterRelease);
    int balance = 0;
    for (const Played& p : key.out)
        balance += p.status == 0x90 ? 1 : p.status == 0x80 ? -1 : 0;
    EXPECT_EQ(balance, 0); // every note it played has ended

    Arp hold;
    hold.rows[A::kMode] = 2;
    hold.rows[A::kSort] = A::kKeyLoHi;
    // The new mode is taken up at a clock, so one has to pass before the keys arrive; the later
    // tests that set kMode do the same.
    hold.clock();
    hold.chordFromTheStart({60, 64});
    hold.off(60);
    hold.off(64);
    hold.clock(48);
    EXPECT_EQ(hold.notes(), (std::vector<int>{60, 64, 60, 64}));
    hold.on(67); // a key after the release starts a new chord
    hold.out.clear();
    hold.clock(36);
    for (int n : hold.notes())
        EXPECT_EQ(n, 67);
    EXPECT_GE(hold.notes().size(), 3u);
}

TEST(Arpeggiator, OneShotPlaysThePatternOnceUntilANewKey)
{
    // With two keys both directions give 60, 64, 60, 64, so one expectation serves for both. Four
    // steps make up the pattern, and 120 clocks leave room for six more that must stay silent.
    for (int32_t direction : {A::kUp, A::kAltUp})
    {
        Arp arp;
        arp.rows[A::kMode] = 1;
        arp.rows[A::kDirection] = uint8_t(direction);
        arp.rows[A::kPatternLength] = 3;
        arp.rows[A::kSort] = A::kKeyLoHi;
        arp.clock();
        arp.chord({60, 64});
        arp.off(60);
        arp.off(64);
        arp.clock(12 * 10);
        EXPECT_EQ(arp.notes(), (std::vector<int>{60, 64, 60, 64})) << direction;
        int balance = 0;
        for (const Played& p : arp.out)
            balance += p.status == 0x90 ? 1 : p.status == 0x80 ? -1 : 0;
        EXPECT_EQ(balance, 0);
        arp.out.clear();
        arp.on(67);
        arp.clock(12 * 10);
        EXPECT_EQ(arp.notes(), (std::vector<int>{67, 67, 67, 67})) << direction;
    }
}

TEST(Arpeggiator, OneShotEndsWhenThePatternStartsWithARest)
{
    Arp arp;
    arp.rows[A::kMode] = 1;
    arp.rows[A::kPattern] = 1;
    arp.user[A::kUserStep] = uint8_t(A::kPause);
    arp.rows[A::kPatternLength] = 3;
    arp.rows[A::kSort] = A::kKeyLoHi;
    arp.clock();
    arp.chord({60, 64});
    arp.clock(12 * 20);
    // The rest uses up the first of the four steps, leaving three notes. 240 clocks would fit five
    // passes, so a restart would show as further notes.
    EXPECT_EQ(arp.notes(), (std::vector<int>{60, 64, 60}));
}

TEST(Arpeggiator, SeventeenthNoteDropsTheOldest)
{
    Arp arp;
    arp.rows[A::kSort] = A::kAsPlayed;
    for (int n = 40; n < 57; ++n)
        arp.on(uint8_t(n));
    arp.out.clear();
    arp.a.reset();
    arp.clock(12 * 16);
    const std::vector<int> notes = arp.notes();
    ASSERT_EQ(notes.size(), 16u);
    EXPECT_EQ(notes.front(), 41);
    EXPECT_EQ(notes.back(), 56);
}

TEST(Arpeggiator, MaximumNotesTakesTheMostRecent)
{
    Arp arp;
    arp.rows[A::kMaxNotes] = 1; // two notes
    arp.rows[A::kSort] = A::kAsPlayed;
    arp.chordFromTheStart({60, 62, 64, 65});
    arp.clock(12 * 4);
    EXPECT_EQ(arp.notes(), (std::vector<int>{64, 65, 64, 65}));
}

TEST(Arpeggiator, PedalKeepsReleasedKeysUntilItComesUp)
{
    Arp arp;
    arp.rows[A::kSort] = A::kKeyLoHi;
    arp.send({0xB0, 64, 127, 0});
    arp.chordFromTheStart({60, 64});
    arp.off(60);
    arp.clock(48);
    EXPECT_EQ(arp.notes(), (std::vector<int>{60, 64, 60, 64}));
    arp.send({0xB0, 64, 0, 0}); // 64 is still held: only 60 goes
    arp.out.clear();
    arp.clock(36);
    EXPECT_EQ(arp.notes(), (std::vector<int>{64, 64, 64}));
    arp.off(64);
    arp.out.clear();
    arp.clock(36);
    EXPECT_TRUE(arp.notes().empty());
    // The pedal's release also reaches the voices, so their own pedal is never left down.
    Arp down;
    down.send({0xB0, 64, 127, 0});
    down.send({0xB0, 64, 0, 0});
    // An active arpeggiator hands on one of the two pedal messages. Nothing else is in the log,
    // because the reset and the clock in the constructor let no message out.
    ASSERT_EQ(down.out.size(), 1u);
    EXPECT_EQ(down.out[0].status, 0xB0);
}

TEST(Arpeggiator, AllNotesOffStopsEvenALatchedChord)
{
    for (uint8_t controller : {120, 123})
    {
        Arp arp;
        arp.rows[A::kMode] = 2;
        arp.clock();
        arp.chord({60, 64});
        arp.off(60);
        arp.off(64);
        arp.clock(30);
        arp.send({0xB0, controller, 0, 0});
        arp.out.clear();
        arp.clock(60);
        EXPECT_TRUE(arp.notes().empty()) << int(controller);
    }
}

// Hosts send an all-notes-off and the first chord of a song in one block, before any clock.
TEST(Arpeggiator, AChordRightAfterAllNotesOffIsArpeggiated)
{
    Arp arp;
    arp.send({0xB0, 123, 0, 0});
    arp.chord({60, 64, 67});
    arp.clock(12 * 6);
    EXPECT_EQ(head(arp.notes(), 6), (std::vector<int>{60, 64, 67, 60, 64, 67}));
}

TEST(Arpeggiator, KeysHeldBeforeItTookOverAreReleasedInEveryMode)
{
    for (uint8_t mode : {0, 1, 2})
    {
        Arp arp;
        arp.rows[A::kMode] = mode;
        arp.clock();
        arp.chord({60, 64});
        arp.out.clear();
        // This key is not among those the arpeggiator holds. Its note-off has to go straight
        // through, or the voice it started would sound on.
        arp.off(50); // a key pressed while the arpeggiator was off
        ASSERT_EQ(arp.out.size(), 1u) << int(mode);
        EXPECT_EQ(arp.out[0].status, 0x80);
        EXPECT_EQ(arp.out[0].note, 50);
    }
}

TEST(Arpeggiator, GlideFlagFollowsTheStepsAndClearsWhenOff)
{
    Arp arp;
    arp.rows[A::kPattern] = 1;
    arp.user[A::kUserGlide + 1] = 1;
    arp.on(60);
    EXPECT_EQ(arp.glide, 0);
    arp.clock(13); // the second step
    EXPECT_EQ(arp.glide, 1);
    arp.clock(12);
    EXPECT_EQ(arp.glide, 0);
    // From the third step, 15 more come to the eighteenth, which is the second step of the next
    // pass through the sixteen.
    arp.clock(12 * 15); // round to the gliding step again
    EXPECT_EQ(arp.glide, 1);
    arp.rows[A::kActive] = 0;
    arp.clock();
    EXPECT_EQ(arp.glide, 0);
}

TEST(Arpeggiator, NoteOnsCarryTheTickOffsetOfTheirKey)
{
    Arp arp;
    arp.send({0x90, 60, 100, 0}, 37);
    ASSERT_FALSE(arp.ons().empty());
    EXPECT_EQ(arp.ons()[0].offset, 37);
    EXPECT_EQ(arp.out[0].status, 0xFA); // the start mark comes first
}

TEST(Arpeggiator, LongStepsAndLongRunsPastSixteenBits)
{
    // Clock values past 65535 ticks: 124 is 98304 ticks a step.
    Arp slow;
    slow.rows[A::kClock] = 124;
    slow.rows[A::kLength] = 124;
    slow.on(60);
    // 98304 ticks do not fit in 16 bits, where they would be cut to 98304 − 65536 = 32768 and the
    // steps would come too early.
    slow.clock(2 * 98304 + 1);
    ASSERT_EQ(onsetGaps(slow), (std::vector<uint32_t>{98304, 98304}));
    uint32_t firstOff = 0;
    for (const Played& p : slow.out)
        if (p.status == 0x80 && firstOff == 0)
            firstOff = p.tick;
    EXPECT_EQ(firstOff - slow.ons()[0].tick, 98304u);

    // Steps keep coming after the tick counter passes 16 bits, and where it wraps at 32.
    for (uint32_t start : {0u, 0xFFFFF000u})
    {
        Arp arp;
        arp.a.tick = start;
        arp.on(60);
        arp.clock(12 * 8000);
        const auto gaps = onsetGaps(arp);
        ASSERT_EQ(gaps.size(), 7999u) << start;
        for (uint32_t g : gaps)
            ASSERT_EQ(g, 12u);
    }
}

TEST(Arpeggiator, BuiltInPatterns)
{
    for (int s = 0; s < 16; ++s)
    {
        // In the step bytes the high half is the type and the low half the accent. In the timing
        // bytes after them 0x47 is length 4 with position 7, which the display shows as 60 + 7 =
        // 67.
        EXPECT_EQ(Rpat[0][s], 0x04) << s; // normal steps at accent 4
        EXPECT_EQ(Rpat[0][16 + s], s % 2 ? 0x47 : 0x44) << s;
        const bool pause = s == 1 || s == 5 || s == 9 || s == 13;
        EXPECT_EQ(Rpat[1][s] >> 4, pause ? A::kPause : A::kNormal) << s;
    }
    // Pattern values past the table fall back to its last pattern; the display reads the
    // current pattern in the user pattern's layout.
    Arp arp;
    arp.rows[A::kPattern] = 127;
    EXPECT_EQ(arp.a.getPattern(), Rpat[15]);
    arp.rows[A::kPattern] = 0;
    EXPECT_EQ(arp.a.getValueReal(0), float(A::kNormal));
    EXPECT_EQ(arp.a.getValueReal(32), 64.0f);
    EXPECT_EQ(arp.a.getValueReal(34), 67.0f);
    EXPECT_EQ(arp.a.getValueReal(33), 4.0f);
    EXPECT_EQ(arp.a.getValueReal(64), 64.0f);
    EXPECT_EQ(arp.a.getValueReal(80), 0.0f);
    arp.rows[A::kPattern] = 1;
    arp.user[A::kUserAccent + 3] = 61;
    EXPECT_EQ(arp.a.getValueReal(A::kUserAccent + 3), 61.0f);
    // Every built-in pattern plays something.
    for (uint8_t p = 0; p <= 16; ++p)
    {
        // Value 1 is the user pattern, whose cells the Arp fills itself, so it is not one of the
        // built-in ones.
        if (p == 1)
            continue;
        Arp any;
        any.rows[A::kPattern] = p;
        any.chord({60, 64, 67});
        any.clock(12 * 16);
        EXPECT_GE(any.ons().size(), 4u) << int(p);
    }
}
} // namespace
