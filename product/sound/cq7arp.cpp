#include "cq7arp.h"

#include <cstring>
#include <initializer_list>

namespace
{
// A built-in pattern as text, one character per step. Types: n normal, . pause, p previous,
// f first, l last, b first and last, c chord, r random. Accent, position and length are codes
// 0..7 (accent 4 plays the velocity as it is, position 4 sits on the grid, position 0 is placed
// at random, length 4 lasts the Arp Length); glide is 0 or 1.
struct PatternText
{
    const char* type;
    const char* accent;
    const char* glide;
    const char* position;
    const char* length;
};

// clang-format off
constexpr PatternText kPatternText[16] = {
    // "off": plain steps; every second one sits late by the Timing Factor, a swing.
    {"nnnnnnnnnnnnnnnn", "4444444444444444", "0000000000000000", "4747474747474747", "4444444444444444"},
    // The plain steps with a rest on the second sixteenth of every beat.
    {"n.nnn.nnn.nnn.nn", "4444444444444444", "0000000000000000", "4747474747474747", "4444444444444444"},
    // Pulse: each beat accented and held, the steps between softer and detached.
    {"nnnnnnnnnnnnnnnn", "6333633363336333", "0000000000000000", "4444444444444444", "4333433343334333"},
    // Push: the accent on the off-beat eighth, as a rhythm guitar would play it.
    {"nnnnnnnnnnnnnnnn", "3363336333633363", "0000000000000000", "4444444444444444", "3343334333433343"},
    // Tresillo: long notes grouped 3 + 3 + 2 sixteenths, twice a bar.
    {"n..n..n.n..n..n.", "6444444464444444", "0000000000000000", "4444444444444444", "7447447474474474"},
    // Slide line: short notes with held notes that glide into place, for a bass line.
    {"nnnnnnnnnnnnnnnn", "6343634363436343", "0011001000110010", "4444444444444444", "3366336333663363"},
    // Staccato: the shortest notes, loud and soft in turn.
    {"nnnnnnnnnnnnnnnn", "5353535353535353", "0000000000000000", "4444444444444444", "1111111111111111"},
    // Bass and melody: each beat plays the first and the last note together.
    {"bnnnbnnnbnnnbnnn", "5444544454445444", "0000000000000000", "4444444444444444", "4444444444444444"},
    // Pedal point: a soft first note between the steps of the run.
    {"fnfnfnfnfnfnfnfn", "3535353535353535", "0000000000000000", "4444444444444444", "4444444444444444"},
    // Rolling: two steps forward, one back.
    {"nnpnnpnnpnnpnnpn", "5435435435435435", "0000000000000000", "4444444444444444", "4444444444444444"},
    // Clave: short chord stabs on the 3-2 son clave.
    {"c..c..c...c.c...", "5445445444545444", "0000000000000000", "4444444444444444", "2442442444242444"},
    // Sparkle: every second step a random note in a random octave.
    {"nrnrnrnrnrnrnrnr", "5353535353535353", "0000000000000000", "4444444444444444", "4444444444444444"},
    // Loose: every second step drifts off the grid at random.
    {"nnnnnnnnnnnnnnnn", "4353435343534353", "0000000000000000", "4040404040404040", "4444444444444444"},
    // Crescendo: the velocity rises over the bar.
    {"nnnnnnnnnnnnnnnn", "1122333444556677", "0000000000000000", "4444444444444444", "4444444444444444"},
    // Half time: long eighths, every second one gliding.
    {"n.n.n.n.n.n.n.n.", "4444444444444444", "0010001000100010", "4444444444444444", "7474747474747474"},
    // Ghost notes: strong, ghost, medium, ghost, as a funk line.
    {"nnnnnnnnnnnnnnnn", "7252725272527252", "0000000000000000", "4444444444444444", "4232423242324232"},
};
// clang-format on

void patternTextIsBroken() {}

constexpr int32_t typeCode(char c)
{
    constexpr char kTypes[] = "n.pflbcr";
    for (int32_t t = 0; t < 8; ++t)
        if (kTypes[t] == c)
            return t;
    patternTextIsBroken();
    return 0;
}

constexpr int32_t digit(char c, int32_t max)
{
    if (c < '0' || c > '0' + max)
        patternTextIsBroken();
    return c - '0';
}

struct PatternTable
{
    uint8_t p[16][32];
};

constexpr PatternTable makePatterns()
{
    PatternTable t{};
    for (int k = 0; k < 16; ++k)
    {
        const PatternText& x = kPatternText[k];
        for (int s = 0; s < 16; ++s)
        {
            if (x.type[s] == 0 || x.accent[s] == 0 || x.glide[s] == 0 || x.position[s] == 0 ||
                x.length[s] == 0)
                patternTextIsBroken();
            t.p[k][s] = uint8_t(typeCode(x.type[s]) << 4 | digit(x.glide[s], 1) << 3 | digit(x.accent[s], 7));
            t.p[k][16 + s] = uint8_t(digit(x.length[s], 7) << 4 | digit(x.position[s], 7));
        }
        if (x.type[16] != 0 || x.accent[16] != 0 || x.glide[16] != 0 || x.position[16] != 0 ||
            x.length[16] != 0)
            patternTextIsBroken();
    }
    return t;
}

constexpr PatternTable kPatterns = makePatterns();

// Until an owner points the arpeggiator at a sound: off, and the user pattern's defaults.
constexpr uint8_t kNoRows[Arpeggiator::kRowCount] = {};

struct UserPattern
{
    uint8_t cell[Arpeggiator::kUserCells];
};

constexpr UserPattern makeDefaultUser()
{
    UserPattern u{};
    for (int s = 0; s < 16; ++s)
    {
        u.cell[Arpeggiator::kUserTiming + 2 * s] = 64;
        u.cell[Arpeggiator::kUserTiming + 2 * s + 1] = 3;
        u.cell[Arpeggiator::kUserAccent + s] = 64;
    }
    return u;
}

constexpr UserPattern kDefaultUser = makeDefaultUser();

constexpr int32_t clampTo(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Relative order of two tick values, valid across the counter's wrap.
int32_t ticksUntil(uint32_t when, uint32_t now)
{
    return int32_t(when - now);
}
} // namespace

constinit const uint8_t (&Rpat)[16][32] = kPatterns.p;

Arpeggiator::Arpeggiator() : rows(kNoRows), user(kDefaultUser.cell) {}

int32_t Arpeggiator::row(int offset, int32_t max) const
{
    return rows[offset] > max ? max : rows[offset];
}

int32_t Arpeggiator::first() const
{
    const int32_t i0 = count - 1 - row(kMaxNotes, kNotes - 1);
    return i0 > 0 ? i0 : 0;
}

uint32_t Arpeggiator::random()
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed >> 16;
}

bool Arpeggiator::userPattern() const
{
    return row(kPattern, 16) == 1;
}

const uint8_t* Arpeggiator::getPattern() const
{
    const int32_t p = row(kPattern, 16);
    if (p == 1)
        return user;
    return Rpat[p == 0 ? 0 : p - 1];
}

Arpeggiator::Step Arpeggiator::step(int32_t s) const
{
    s &= 15;
    Step st;
    if (userPattern())
    {
        st.type = clampTo(user[kUserStep + s], 0, 7);
        st.glide = user[kUserGlide + s] != 0;
        st.position = clampTo(user[kUserTiming + 2 * s] - 60, 1, 7);
        st.length = clampTo(user[kUserTiming + 2 * s + 1], 0, 7);
        st.accent = clampTo(user[kUserAccent + s] - 60, 0, 7);
        return st;
    }
    const uint8_t* p = getPattern();
    st.accent = p[s] & 7;
    st.glide = (p[s] >> 3) & 1;
    st.type = (p[s] >> 4) & 7;
    st.position = clampTo(p[16 + s] & 15, 0, 7);
    st.length = clampTo(p[16 + s] >> 4, 0, 7);
    return st;
}

float Arpeggiator::getValueReal(int32_t cell) const
{
    if (cell < 0 || cell >= kUserCells)
        return 0.0f;
    if (userPattern())
        return float(user[cell]);
    if (cell < kUserGlide)
        return float(step(cell).type);
    if (cell < kUserTiming)
        return float(step(cell - kUserGlide).glide);
    if (cell < kUserAccent)
    {
        const Step st = step((cell - kUserTiming) / 2);
        return float((cell & 1) != 0 ? st.length : st.position + 60);
    }
    return float(step(cell - kUserAccent).accent + 60);
}

void Arpeggiator::sendMIDI(uint8_t status, uint8_t data1, uint8_t data2, uint8_t tickOffset)
{
    // The engine drains the queue after every message, which holds far fewer than 256.
    if (uint8_t(queueWrite + 1) == queueRead)
        return;
    uint8_t* m = queue[queueWrite++];
    m[0] = status;
    m[1] = data1;
    m[2] = data2;
    m[3] = tickOffset;
}

const uint8_t* Arpeggiator::getMIDI()
{
    if (queueRead == queueWrite)
        return nullptr;
    return queue[queueRead++];
}

void Arpeggiator::reset()
{
    nextStep = tick;
    nextOff = tick;
    restart = 1;
}

void Arpeggiator::sendOffs()
{
    for (int32_t i = 0; i < offCount; ++i)
        sendMIDI(uint8_t(0x80 | part), offs[i].note, 64, 0);
    offCount = 0;
}

void Arpeggiator::clear(int32_t state)
{
    if (state == 0)
        sendOffs();
    offCount = 0;
    count = 0;
    held = 0;
}

void Arpeggiator::addNote(uint8_t note, uint8_t velocity)
{
    if (count == kNotes)
        removeNote(0);
    const int32_t i = count;
    notes[i][0] = note;
    notes[i][1] = velocity;
    int32_t at = 0;
    while (at < count && notes[byNote[at]][0] <= note)
        ++at;
    std::memmove(byNote + at + 1, byNote + at, size_t(count - at));
    byNote[at] = uint8_t(i);
    at = 0;
    while (at < count && notes[byVelocity[at]][1] <= velocity)
        ++at;
    std::memmove(byVelocity + at + 1, byVelocity + at, size_t(count - at));
    byVelocity[at] = uint8_t(i);
    ++count;
}

void Arpeggiator::removeNote(int32_t i)
{
    if (i < 0 || i >= count)
        return;
    for (int32_t j = i; j + 1 < count; ++j)
    {
        notes[j][0] = notes[j + 1][0];
        notes[j][1] = notes[j + 1][1];
    }
    for (uint8_t* order : {byNote, byVelocity})
    {
        int32_t w = 0;
        for (int32_t r = 0; r < count; ++r)
            if (order[r] != i)
                order[w++] = uint8_t(order[r] > i ? order[r] - 1 : order[r]);
    }
    --count;
    if (index > i)
        --index;
}

void Arpeggiator::addOff(uint8_t note, uint32_t due)
{
    if (offCount == kOffs)
    {
        sendMIDI(uint8_t(0x80 | part), offs[0].note, 64, 0);
        removeOff(0);
    }
    offs[offCount++] = {note, due};
    scheduleOff();
}

void Arpeggiator::removeOff(int32_t i)
{
    if (i < 0 || i >= offCount)
        return;
    for (int32_t j = i; j + 1 < offCount; ++j)
        offs[j] = offs[j + 1];
    --offCount;
}

void Arpeggiator::scheduleOff()
{
    nextOff = tick;
    for (int32_t i = 0; i < offCount; ++i)
        if (i == 0 || ticksUntil(offs[i].due, tick) < ticksUntil(nextOff, tick))
            nextOff = offs[i].due;
}

void Arpeggiator::processOff()
{
    if (offCount == 0 || ticksUntil(nextOff, tick) > 0)
        return;
    for (int32_t i = 0; i < offCount;)
    {
        if (ticksUntil(offs[i].due, tick) <= 0)
        {
            sendMIDI(uint8_t(0x80 | part), offs[i].note, 64, 0);
            removeOff(i);
        }
        else
            ++i;
    }
    scheduleOff();
}

bool Arpeggiator::move(bool backwards)
{
    const int32_t last = count - 1;
    const int32_t i0 = first();
    const int32_t n = last - i0 + 1;
    const int32_t octaves = row(kOctaves, 9) + 1;
    const int32_t total = n * octaves;
    const int32_t direction = row(kDirection, kAltDown);
    const bool alternating = direction == kAltUp || direction == kAltDown;
    bool cycled = false;
    int32_t k;
    if (index == kFirstStepMark || octave == kFirstStepMark)
    {
        const bool downward = direction == kDown || direction == kAltDown;
        k = downward ? total - 1 : 0;
        alternation = downward ? 1 : 0;
    }
    else
    {
        // Steps over the considered notes in every octave as one run; the list may have
        // changed since the last step, so the index is first brought back into it.
        k = clampTo(octave, 0, octaves - 1) * n + clampTo(index, i0, last) - i0;
        const bool upward = direction == kUp || (alternating && alternation == 0);
        if (backwards)
            k = (k + (upward ? total - 1 : 1)) % total;
        else if (direction == kUp)
        {
            if (++k >= total)
                k = 0, cycled = true;
        }
        else if (direction == kDown)
        {
            if (--k < 0)
                k = total - 1, cycled = true;
        }
        else if (total == 1)
            cycled = true;
        else if (alternation == 0)
        {
            // Turning steps back by two, so the turning note is not played twice.
            if (++k >= total)
                k = total - 2, alternation = 1, cycled = direction == kAltDown;
        }
        else if (--k < 0)
            k = 1, alternation = 0, cycled = direction == kAltUp;
    }
    index = i0 + k % n;
    octave = int8_t(k / n);
    return cycled;
}

bool Arpeggiator::playNote(int32_t at, uint32_t length, int32_t accent, int32_t octaveOf)
{
    const int32_t last = count - 1;
    const int32_t i0 = first();
    const int32_t rel = clampTo(at, i0, last) - i0;
    const int32_t sort = row(kSort, kVelHiLo);
    int32_t e = i0 + rel;
    if (sort == kReversed)
        e = last - rel;
    else if (sort >= kKeyLoHi)
    {
        const uint8_t* order = sort <= kKeyHiLo ? byNote : byVelocity;
        const bool fromTop = sort == kKeyHiLo || sort == kVelHiLo;
        for (int32_t r = 0, seen = 0; r < count; ++r)
        {
            const int32_t entry = order[fromTop ? count - 1 - r : r];
            if (entry >= i0 && seen++ == rel)
            {
                e = entry;
                break;
            }
        }
    }

    const int32_t velocityMode = row(kVelocity, 2);
    const int32_t base = velocityMode == 1 ? firstVelocity : velocityMode == 2 ? lastVelocity : notes[e][1];
    const int32_t product = accent * base;
    if (product < 4)
        return false;
    const int32_t velocity = product / 4 > 127 ? 127 : product / 4;
    int32_t note = octaveOf * 12 + notes[e][0];
    while (note > 127)
        note -= 12;

    if (row(kOverlap, 1) == 0)
    {
        for (int32_t i = offCount - 1; i >= 0; --i)
            if (offs[i].note == note)
            {
                sendMIDI(uint8_t(0x80 | part), uint8_t(note), 64, 0);
                removeOff(i);
            }
        scheduleOff();
    }
    sendMIDI(uint8_t(0x90 | part), uint8_t(note), uint8_t(velocity), uint8_t(lastTime));
    addOff(uint8_t(note), tick + length);
    return true;
}

bool Arpeggiator::process()
{
    if (count == 0)
        return false;
    if (restart == 0 && ticksUntil(nextStep, tick) > 0)
        return false;
    if (mode == kOneShot && latch == (kPatternDone | kOctavesDone))
        return false;
    if (restart != 0)
    {
        index = kFirstStepMark;
        octave = kFirstStepMark;
        alternation = 0;
        carry = 0;
        position = -1;
        restart = 0;
    }

    const int32_t patternLength = row(kPatternLength, 15);
    if (++position > patternLength)
    {
        position = 0;
        // Counted here, so a pattern that starts with a rest still ends a one-shot run.
        if (mode == kOneShot)
            latch |= kPatternDone;
        if (row(kPatternReset, 1) != 0)
        {
            index = kFirstStepMark;
            octave = kFirstStepMark;
            alternation = 0;
        }
    }
    const Step st = step(position);

    // The following step's position code sets how long this one lasts: what one step gains,
    // the next loses.
    int32_t code = step(position + 1 > patternLength ? 0 : position + 1).position;
    while (code == 0)
        code = int32_t(random() & 7);
    const int32_t g = Nclk[row(kClock, 127)];
    const int32_t tf = row(kTiming, 127);
    const int32_t w = tf - (tf + 1) / 4 - (tf + 1) / 8;
    const int32_t in = (((w * (code - 4) + 512) >> 4) * g) >> 5;
    const int32_t span = in + carry > 1 ? in + carry : 1;
    carry = g - in;
    nextStep = tick + uint32_t(span);

    if (st.type == kPause)
        return false;

    uint32_t length = uint32_t(span);
    if (st.length != 0)
    {
        const int32_t l = Nclk[row(kLength, 127)] + 4 * st.length;
        length = uint32_t(l >= 19 ? l - 16 : 2);
    }

    const bool cycled = move(st.type == kPrevious);
    if (mode == kOneShot)
    {
        if (cycled)
            latch |= kOctavesDone;
        if (latch == (kPatternDone | kOctavesDone))
        {
            sendOffs();
            return false;
        }
        latch = latch == (kPatternDone | kOctavesDone | kNewNote) ? 0 : latch & ~kNewNote;
    }
    if (st.type == kChord || row(kLength, 127) == 127)
        sendOffs();
    if (glide != nullptr)
        *glide = uint8_t(st.glide);

    const int32_t last = count - 1;
    const int32_t i0 = first();
    bool sounded = false;
    switch (st.type)
    {
    case kFirst:
        sounded = playNote(i0, length, st.accent, octave);
        break;
    case kLast:
        sounded = playNote(last, length, st.accent, octave);
        break;
    case kFirstLast:
        sounded = playNote(i0, length, st.accent, octave);
        if (last != i0)
            sounded = playNote(last, length, st.accent, octave) || sounded;
        break;
    case kChord:
        for (int32_t i = i0; i <= last; ++i)
            sounded = playNote(i, length, st.accent, octave) || sounded;
        break;
    case kRandom:
    {
        const uint32_t r = random();
        const int32_t at = i0 + int32_t(r & 15) % (last - i0 + 1);
        const int32_t oct = int32_t((r >> 4) & 15) % (row(kOctaves, 9) + 1);
        sounded = playNote(at, length, st.accent, oct);
        break;
    }
    default:
        sounded = playNote(index, length, st.accent, octave);
        break;
    }
    return sounded;
}

void Arpeggiator::followMode()
{
    const int32_t target = row(kActive, 1) == 0 ? kOff : row(kMode, 2) + 1;
    if (target == mode)
        return;
    if (target == kOff || target == kKey)
        clear(0);
    if ((latch & (kPatternDone | kOctavesDone)) == (kPatternDone | kOctavesDone) && target != kOneShot &&
        count > 0)
        reset();
    latch = 0;
    // A glide left over from the last step must not reach notes played without us.
    if (target == kOff && glide != nullptr)
        *glide = 0;
    mode = target;
}

bool Arpeggiator::processMIDI(int32_t time, const uint8_t* m)
{
    if (m == nullptr)
        return false;
    const uint8_t status = m[0];
    if (status < 0xF0 && (status & 0x0F) != part)
    {
        sendMIDI(m[0], m[1], m[2], m[3]);
        return false;
    }
    if (status == 0xF8 || status == 0xF7 || status == 0xFF)
        return systemMessage(m);

    // An all-notes-off switches us off until the next clock; a key played before that clock
    // (hosts send both at the start of playback) is still ours to arpeggiate.
    if (mode == kOff)
        followMode();
    if (mode == kOff)
    {
        sendMIDI(m[0], m[1], m[2], m[3]);
        return false;
    }

    const uint8_t kind = status & 0xF0;
    if (kind == 0xB0)
        return controller(m);
    if (kind == 0x90 && m[2] != 0)
        return keyDownMessage(time, m);
    if (kind == 0x80 || kind == 0x90)
        return keyUpMessage(m);
    sendMIDI(m[0], m[1], m[2], m[3]);
    return false;
}

// The clock, the stop and the reset.
bool Arpeggiator::systemMessage(const uint8_t* m)
{
    const uint8_t status = m[0];
    if (status == 0xF8)
    {
        followMode();
        if (mode == kOff)
        {
            sendMIDI(m[0], m[1], m[2], m[3]);
            return false;
        }
        processOff();
        const bool sounded = process();
        ++tick;
        return sounded;
    }
    if (status == 0xF7)
    {
        clear(0);
        mode = kOff;
        if (glide != nullptr)
            *glide = 0;
        return false;
    }
    if (status == 0xFF)
    {
        mode = kOff;
        alternation = 0;
        count = 0;
        tick = 0;
        nextStep = 0;
        nextOff = 0;
        return false;
    }
    return false;
}

bool Arpeggiator::controller(const uint8_t* m)
{
    const uint8_t number = m[1] & 0x7F;
    if (number == 64)
    {
        sustain = m[2];
        if (sustain <= 63)
        {
            if (mode == kKey)
            {
                for (int32_t i = count - 1; i >= 0; --i)
                    if (keyDown[notes[i][0]] == 0)
                        removeNote(i);
                if (count == 0)
                    clear(0);
            }
            // The voices' own pedal must never be left down by a swallowed release.
            sendMIDI(m[0], m[1], m[2], m[3]);
        }
        return false;
    }
    if (number == 66)
        return false;
    if (number == 120 || number == 123)
    {
        // Notes are forgotten too, or a latched chord would start again at the next clock.
        clear(0);
        mode = kOff;
        if (glide != nullptr)
            *glide = 0;
    }
    sendMIDI(m[0], m[1], m[2], m[3]);
    return false;
}

bool Arpeggiator::keyDownMessage(int32_t time, const uint8_t* m)
{
    const uint8_t note = m[1] & 0x7F;
    const uint8_t velocity = m[2] & 0x7F;
    keyDown[note] = 1;
    const bool wasEmpty = count == 0;
    if (!wasEmpty && mode == kOneShot && (latch & ~kNewNote) == (kPatternDone | kOctavesDone))
        reset();
    latch |= kNewNote;
    if (!wasEmpty && held > 0)
        held = held < kNotes ? held + 1 : kNotes;
    else if (!wasEmpty)
    {
        // A new key over a latched chord starts a new chord; the steps run on.
        count = 0;
        held = 1;
        firstVelocity = velocity;
    }
    else
    {
        reset();
        latch = kNewNote;
        held = 1;
        firstVelocity = velocity;
    }
    lastVelocity = velocity;
    lastTime = clampTo(time, 0, 255);
    addNote(note, velocity);
    if (!wasEmpty)
        return false;
    // The first note sounds at once instead of waiting for the next clock.
    sendMIDI(0xFA, uint8_t(part), 0xFF, 0);
    processOff();
    return process();
}

bool Arpeggiator::keyUpMessage(const uint8_t* m)
{
    const uint8_t note = m[1] & 0x7F;
    keyDown[note] = 0;
    if (held > 0)
        --held;
    bool listed = false;
    for (int32_t i = 0; i < count; ++i)
        listed = listed || notes[i][0] == note;
    // A note that sounded before we took the keys is released as usual, in every mode.
    if (!listed)
    {
        sendMIDI(m[0], m[1], m[2], m[3]);
        return false;
    }
    if (mode == kKey && sustain <= 63)
    {
        for (int32_t i = count - 1; i >= 0; --i)
            if (notes[i][0] == note)
                removeNote(i);
        if (count == 0)
            clear(0);
    }
    return false;
}
