#pragma once

#include "cq7arpclock.h"
#include "morvaparameterrows.h"

#include <cstdint>

// Built-in step patterns, 32 bytes each. Byte s (0..15): bits 0-2 accent, bit 3 glide,
// bits 4-6 step type; byte 16 + s: low nibble position code, high nibble length code.
extern const uint8_t (&Rpat)[16][32];

// One part's arpeggiator, between the engine's message ring and the voices. Off, it passes every
// message through; on, it collects the held notes and plays them as a step pattern, clocked at
// 48 ticks per quarter note. Everything it knows lives in the object: nothing is shared between
// parts or instances.
class Arpeggiator
{
public:
    // Offsets from the first arpeggiator row.
    static constexpr int kActive = kRowArpActive - kRowArpActive;
    static constexpr int kMode = kRowArpMode - kRowArpActive;
    static constexpr int kPattern = kRowArpPattern - kRowArpActive;
    static constexpr int kMaxNotes = kRowArpMaximumNotes - kRowArpActive;
    static constexpr int kClock = kRowArpClock - kRowArpActive;
    static constexpr int kLength = kRowArpLength - kRowArpActive;
    static constexpr int kOctaves = kRowArpOctaveRange - kRowArpActive;
    static constexpr int kDirection = kRowArpDirection - kRowArpActive;
    static constexpr int kSort = kRowArpSortOrder - kRowArpActive;
    static constexpr int kVelocity = kRowArpVelocityMode - kRowArpActive;
    static constexpr int kTiming = kRowArpTimingFactor - kRowArpActive;
    static constexpr int kOverlap = kRowArpSameNoteOverlap - kRowArpActive;
    static constexpr int kPatternReset = kRowArpPatternReset - kRowArpActive;
    static constexpr int kPatternLength = kRowArpPatternLength - kRowArpActive;
    static constexpr int kRowCount = 14;

    // Offsets in the user pattern.
    static constexpr int kUserStep = 0;
    static constexpr int kUserGlide = 16;
    static constexpr int kUserTiming = 32; // position and length in pairs
    static constexpr int kUserAccent = 64;
    static constexpr int kUserCells = 80;

    // Mode states.
    static constexpr int32_t kOff = 0;
    static constexpr int32_t kKey = 1;
    static constexpr int32_t kOneShot = 2;
    static constexpr int32_t kHold = 3;

    // Step types.
    static constexpr int32_t kNormal = 0;
    static constexpr int32_t kPause = 1;
    static constexpr int32_t kPrevious = 2;
    static constexpr int32_t kFirst = 3;
    static constexpr int32_t kLast = 4;
    static constexpr int32_t kFirstLast = 5;
    static constexpr int32_t kChord = 6;
    static constexpr int32_t kRandom = 7;

    // Directions and sort orders.
    static constexpr int32_t kUp = 0;
    static constexpr int32_t kDown = 1;
    static constexpr int32_t kAltUp = 2;
    static constexpr int32_t kAltDown = 3;
    static constexpr int32_t kAsPlayed = 0;
    static constexpr int32_t kReversed = 1;
    static constexpr int32_t kKeyLoHi = 2;
    static constexpr int32_t kKeyHiLo = 3;
    static constexpr int32_t kVelLoHi = 4;
    static constexpr int32_t kVelHiLo = 5;

    // Latch state bits.
    static constexpr int32_t kPatternDone = 1;
    static constexpr int32_t kOctavesDone = 2;
    static constexpr int32_t kNewNote = 8;

    static constexpr int kNotes = 16;
    static constexpr int kOffs = 16;
    static constexpr int32_t kFirstStepMark = -10;

    struct Step
    {
        int32_t type;
        int32_t accent;
        int32_t glide;
        int32_t position; // 0: random
        int32_t length;
    };

    struct Off
    {
        uint8_t note;
        uint32_t due;
    };

    Arpeggiator();

    // Feeds one message; true when a step sounded.
    bool processMIDI(int32_t time, const uint8_t* message);
    // The steps of processMIDI for a message of this part, each answering as it does.
    bool systemMessage(const uint8_t* message);
    bool controller(const uint8_t* message);
    bool keyDownMessage(int32_t time, const uint8_t* message);
    bool keyUpMessage(const uint8_t* message);
    const uint8_t* getMIDI();
    void reset();
    void clear(int32_t state);
    const uint8_t* getPattern() const;
    bool userPattern() const;
    float getValueReal(int32_t position) const;

    bool process();
    bool playNote(int32_t index, uint32_t length, int32_t accent, int32_t octaveOf);
    void addNote(uint8_t note, uint8_t velocity);
    void removeNote(int32_t i);
    void addOff(uint8_t note, uint32_t due);
    void removeOff(int32_t i);
    void processOff();
    // Takes the mode the rows ask for, as every clock does.
    void followMode();
    void scheduleOff();
    void sendOffs();
    void sendMIDI(uint8_t status, uint8_t data1, uint8_t data2, uint8_t tickOffset);
    Step step(int32_t s) const;
    // Moves the step index and octave; true when the octave cycle came round.
    bool move(bool backwards);
    int32_t row(int offset, int32_t max) const;
    int32_t first() const;
    uint32_t random();

    int32_t part = 0;
    uint8_t queue[256][4] = {};
    uint8_t queueRead = 0;
    uint8_t queueWrite = 0;
    const uint8_t* rows;
    const uint8_t* user;
    uint8_t* glide = nullptr; // the engine's glide flag of this part
    // 32 bits: long clock values and long sessions run past 16-bit tick counts. Ticks are
    // compared by signed difference so the counter may wrap.
    uint32_t tick = 0;
    uint8_t notes[kNotes][2] = {};
    uint8_t byNote[kNotes] = {};
    uint8_t byVelocity[kNotes] = {};
    Off offs[kOffs] = {};
    int32_t mode = kOff;
    int32_t held = 0;
    int32_t count = 0;
    int32_t offCount = 0;
    int32_t latch = 0;
    int8_t octave = kFirstStepMark;
    int32_t index = kFirstStepMark;
    int32_t alternation = 0;
    int32_t position = -1;
    uint32_t nextStep = 0;
    uint32_t nextOff = 0;
    int32_t restart = 0;
    int32_t carry = 0;
    int32_t lastVelocity = 0;
    int32_t firstVelocity = 0;
    int32_t lastTime = 0;
    int32_t sustain = 0;
    uint8_t keyDown[128] = {};
    uint32_t seed = 0x9E3779B9u;
};
