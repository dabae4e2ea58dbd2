/*
 * Plays four parts through one shared pool of voices, turning queued MIDI messages into stereo
 * audio per part. Producers push time-stamped messages into their own rings. During a block each
 * message passes through the arpeggiators, whose output starts, retriggers or releases voices. The
 * block is rendered in spans cut at clock ticks and message times, then each part runs through its
 * equalizer, effects and bass boost. Part sounds are float arrays quantised in place, with a byte
 * copy that the rest of the engine reads. Flags left by sound changes reach the arpeggiators at
 * the start of the next block.
 */
#include "cq7engine.h"

#include "cq7isa.h"
#include "cq7tables.h"
#include "cq7voicelanes.h"
#include "denormalguard.h"
#include "hosttime.h"
#include "morvaparameterrows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace
{
// Controllers 0..19 to modulation sources; 0 means none.
constexpr uint8_t kCtr2mod[20] = {0, 16, 19, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 21, 22, 23};

// Filters the table above: an entry that maps to no controller source must not reach setsource,
// which indexes the source arrays without a check.
bool isControllerSource(int s)
{
    return s == cq7voice::kSrcPressure || (s >= cq7voice::kSrcPitchbend && s <= cq7voice::kSrcLastController);
}
} // namespace

// The order matters: the rate is set before voices and effects are attached, and the default sound
// is filled in before setsound quantises it.
cq7engine::cq7engine()
{
    getTables(); // built here, never on the audio thread
    cq7isaPath(); // the processor asked here too
    glb.setRate(44100.0f);
    // Untouched until a comb type clears a line: one block, apart from the voices.
    combLines.reset(new float[size_t(kVoices) * 2 * cq7filter::kCombSize]);
    for (int i = 0; i < kVoices; ++i)
    {
        // Each voice owns a slice of 2 * kCombSize floats, so voice 3 starts at float 6 *
        // kCombSize. The block has to live as long as the voices.
        voices[i].setCombLines(combLines.get() + size_t(i) * 2 * cq7filter::kCombSize);
        voices[i].setglb(&glb);
        voices[i].arpglide = arpglide;
        voices[i].noise.reg = &noiseRegister;
    }
    attachfx();
    for (int p = 0; p < kParts; ++p)
    {
        arp[p].part = p;
        arp[p].rows = &soundBytes[p][kRowArpActive];
        arp[p].user = &soundBytes[p][kRowArpStep1];
        arp[p].glide = &arpglide[p];
        const uint8_t resetArp[4] = {0xFF, 0, 0, 0};
        arp[p].processMIDI(0, resetArp);
        for (int r = 0; r < kNumPartParameters; ++r)
            initSound[p][r] = kProgramPartParameter[r].defaultValue / 128.0f;
        setsound(p, initSound[p]);
    }
}

// Truncates a row to a byte in 0..127 and writes the byte's exact value back into the sound array,
// so float and byte always agree. For example 0.999 gives 127.87, byte 127, and 0.9921875 is
// stored back.
uint8_t cq7engine::quantise(int part, int row)
{
    float v = sound[part][row];
    // Converting a non-finite float to int is undefined, so NaN becomes the row's minimum, plus
    // infinity ends at 127 and minus infinity at 0.
    if (!std::isfinite(v))
        v = std::isnan(v) ? kProgramPartParameter[row].minValue / 128.0f : (v > 0.0f ? 1.0f : 0.0f);
    const float scaled = v * 128.0f;
    const int b = scaled <= 0.0f ? 0 : (scaled >= 127.0f ? 127 : int(scaled));
    sound[part][row] = float(b) / 128.0f;
    // The editor's curves read the bytes from the main thread.
    std::atomic_ref<uint8_t>(soundBytes[part][row]).store(uint8_t(b), std::memory_order_relaxed);
    return uint8_t(b);
}

// Keeps the pointer instead of copying, so the caller's array must outlive its use here, and its
// rows are rewritten by the quantising. Null selects the part's built-in default sound.
void cq7engine::setsound(int part, float* array)
{
    if (part < 0 || part >= kParts)
        return;
    sound[part] = array != nullptr ? array : initSound[part];
    // The bytes come first because the equalizer setup and the auto-note test below read them.
    for (int r = 0; r < kNumPartParameters; ++r)
        quantise(part, r);
    setfx(part, -1);
    chpanic(part);
    bassState[part][0] = bassState[part][1] = 0.0f;
    setupEq(part);
    // chpanic has just posted a stop for this arpeggiator. arpwork handles the stop before the
    // auto note, so the new note survives it.
    if (soundBytes[part][kRowAutoNote] != 0)
        arpAuto[part].store(kAutoOn, std::memory_order_release);
}

void cq7engine::update(int part, int row, float value)
{
    if (updateRow(part, row, value))
        refreshVoices(part);
}

// Voices are matched by sound pointer as well as activity, so only those playing the part's
// current array take the new values.
void cq7engine::refreshVoices(int part)
{
    if (part < 0 || part >= kParts)
        return;
    voiceLanes.release();
    for (uint32_t i = 0; i < numVoices; ++i)
        if (voiceActive(voices[i]) && voices[i].sound == sound[part])
            voices[i].update(-1);
}

// Returns true only when a row of a part was written and its voices need a refresh. The multi
// block, a bad index and a whole reload return false.
bool cq7engine::updateRow(int part, int row, float value)
{
    if (part == kParts) // the multi block
    {
        if (!std::isfinite(value))
            return false;
        if (row == kMultiPart)
            omni.store(value != 0.0f, std::memory_order_relaxed);
        else if (row == kMultiStereoOnly)
            stereoOnly = value != 0.0f;
        else if (row == kMultiNumberOfVoices)
        {
            // Value 0 gives c = 1 and value 31/256 gives c = 32, each with kSpare added on top.
            // From c = 256 up the whole pool is used, and below 1 the count is 7.
            const float c = std::floor(value * 256.0f + 1.0f);
            const uint32_t n = c < 1.0f ? 7u : (c < 256.0f ? uint32_t(c) + kSpare : uint32_t(kVoices));
            // Only a real change stops the notes: hosts re-send unchanged values.
            if (n == numVoices)
                return false;
            // Every voice is stopped, not just the first numVoices, because loops over a smaller
            // count would no longer reach the ones above it.
            for (cq7voice& v : voices)
                stopvoice(v);
            numVoices = n;
            killadditionals();
        }
        return false;
    }
    if (part < 0 || part >= kParts || row >= kNumPartParameters)
        return false;
    // A negative row reloads the part's current array, which also silences the part.
    if (row < 0)
    {
        setsound(part, sound[part]);
        return false;
    }
    // Changes are judged on bytes: going from 0.500 to 0.503 stays at 64 and counts as no change,
    // so re-sent or tiny moves don't cut notes.
    const uint8_t before = soundBytes[part][row];
    sound[part][row] = value;
    const uint8_t after = quantise(part, row);
    const bool changed = before != after;
    // The held-note list and the voices in use belong to the old allocation, so both are cleared
    // when it changes.
    if ((row == kRowAllocation || row == kRowPartActive) && changed)
        chpanic(part);
    // With allocation on, a new note retriggers the voices already sounding and would keep the old
    // unison count. With it off, the next note picks up the new count by itself.
    if (row == kRowUnisonoVoices && changed && soundBytes[part][kRowAllocation] != 0)
        chpanic(part);
    if (row == kRowBassBoost)
        bassState[part][0] = bassState[part][1] = 0.0f;
    if (row == kRowAutoNote && changed)
        arpAuto[part].store(after != 0 ? kAutoOn : kAutoOff, std::memory_order_release);
    updateEq(part, row);
    setfx(part, row);
    return true;
}

// Returns the ring's push result, and true for messages that are dropped on purpose, so false
// always means the push failed. Four bytes are read from the message even when its kind needs
// fewer.
bool cq7engine::sendmsg(int time, const uint8_t* message, int producer)
{
    if (message == nullptr || producer < 0 || producer >= kProducers)
        return true;
    if (message[0] >= 0xF0)
        return true; // system messages address no part and do nothing
    cq7msg m;
    // Its own frame however long the block: a wild offset is bounded once the block's length
    // is known (nextmsg).
    m.time = blockStart.load(std::memory_order_acquire) + (time > 0 ? time : 0);
    std::memcpy(m.msg, message, 4);
    m.msg[3] = 0; // the tick offset is the arpeggiator's to fill in
    // Omni replaces the channel with 4, which msgcheck hands out to all parts: 0x92 becomes 0x94.
    if (omni.load(std::memory_order_relaxed))
        m.msg[0] = uint8_t((m.msg[0] & 0xF0) | 4);
    return ring[producer].push(m);
}

// Silences a voice at once, with no release. Replacing the key matters as much as the state, since
// poly pressure looks voices up by key without testing whether they are active.
void cq7engine::stopvoice(cq7voice& v)
{
    voiceLanes.release();
    v.state = 0;
    v.env[1].state = cq7env::kEnded;
    v.key = cq7voice::kFreeKey;
}

// Cuts a part dead and forgets its held notes, sustain pedal, controller values and last voice. It
// scans the whole pool, so voices above numVoices are covered too.
void cq7engine::chpanic(int part)
{
    if (part < 0 || part >= kParts)
        return;
    // Only a flag is set here. arpwork passes the stop to the arpeggiator at the start of the next
    // block.
    arpStop[part].store(1, std::memory_order_release);
    for (cq7voice& v : voices)
        if (v.part == part)
            stopvoice(v);
    std::memset(&partState[part], 0, sizeof partState[part]);
    initfx(part);
}

// glb must take the new rate first, because the bands below are set from glb.sampleRate.
void cq7engine::setRate(float rate)
{
    // The voices' units read their rate from glb, the equalizer and the effects are told here.
    glb.setRate(rate);
    for (auto& part : eq)
        for (auto& channel : part)
            for (CResonator& band : channel)
                band.setSampleRate(glb.sampleRate);
    ratefx();
}

// Stored twice: in the part, so that notes triggered later start with it, and in the voices the
// part already has.
void cq7engine::setsource(int part, int source, float value)
{
    partState[part].partSource[source] = value;
    for (uint32_t i = 0; i < numVoices; ++i)
        if (voices[i].part == part)
            voices[i].src[source] = value;
}

// Takes the first voice that is inactive or has rank 0, otherwise the lowest rank below 7. Ties go
// to the lower index: ranks 3, 1, 1 give the second voice. If nothing qualifies, voice 0 is taken,
// so the result is never null.
cq7voice* cq7engine::choosevoice()
{
    float best = 7.0f;
    cq7voice* candidate = nullptr;
    for (uint32_t i = 0; i < numVoices; ++i)
    {
        cq7voice& v = voices[i];
        if (!voiceActive(v))
            return &v;
        const float rank = v.env[1].getrank();
        if (rank == 0.0f)
            return &v;
        if (rank < best)
        {
            best = rank;
            candidate = &v;
        }
    }
    return candidate != nullptr ? candidate : &voices[0];
}

// Fades as many voices as it takes to leave kSpare of numVoices free for coming notes. Voices
// ranked 8 or above aren't counted.
void cq7engine::killadditionals()
{
    needKill = 0;
    int n = 0;
    for (uint32_t i = 0; i < numVoices; ++i)
        if (voiceActive(voices[i]) && voices[i].env[1].getrank() < 8.0f)
            ++n;
    for (int k = n - int(numVoices) + kSpare; k > 0; --k)
    {
        cq7voice* victim = nullptr;
        float best = 7.0f;
        for (uint32_t i = 0; i < numVoices; ++i)
        {
            const float rank = voices[i].env[1].getrank();
            if (voiceActive(voices[i]) && rank < best)
            {
                best = rank;
                victim = &voices[i];
            }
        }
        if (victim == nullptr)
            break; // nothing left that may fade
        // Each pass relies on a fading envelope ranking 7 or higher; otherwise the same voice
        // would be picked again.
        victim->env[1].state = cq7env::kFade;
    }
}

// Runs once per block, before any rendering. Each exchange takes a request and clears it in one
// step, so a request posted meanwhile from elsewhere is kept for the next block.
void cq7engine::arpwork()
{
    for (int p = 0; p < kParts; ++p)
    {
        if (arpStop[p].exchange(0, std::memory_order_acq_rel) != 0)
        {
            const uint8_t stop[4] = {0xF7, uint8_t(p), 0, 0};
            arp[p].processMIDI(0, stop);
        }
        const uint8_t autoNote = arpAuto[p].exchange(0, std::memory_order_acq_rel);
        if (autoNote == kAutoOn)
        {
            // The clock first brings the arpeggiator to the sound's mode.
            const uint8_t clock[4] = {0xF8, 0, 0, 0};
            const uint8_t noteOn[4] = {uint8_t(0x90 | p), 60, 100, 0};
            arp[p].processMIDI(0, clock);
            arp[p].processMIDI(0, noteOn);
        }
        else if (autoNote == kAutoOff)
        {
            const uint8_t noteOff[4] = {uint8_t(0x80 | p), 60, 100, 0};
            arp[p].processMIDI(0, noteOff);
        }
    }
    // Turns the notes just produced into voices, so they sound from the block's first frame.
    arpget();
}

// Two clocks go out per tick because step lengths are counted in half ticks. The output stays
// queued until msgcheck drains it.
void cq7engine::arptick()
{
    const uint8_t clock[4] = {0xF8, 0, 0, 0};
    for (int twice = 0; twice < 2; ++twice)
        for (Arpeggiator& a : arp)
            a.processMIDI(0, clock);
}

// Stops the voices only. Held notes, sustain state and the arpeggiators stay as they are.
void cq7engine::panic()
{
    for (cq7voice& v : voices)
        stopvoice(v);
}

// Sends the part's voices into their release at velocity 64, whereas chpanic cuts them off.
void cq7engine::allNotesOff(int part)
{
    if (part < 0 || part >= kParts)
        return;
    for (uint32_t i = 0; i < numVoices; ++i)
        if (voiceActive(voices[i]) && voices[i].part == part)
            voices[i].release(64);
}

void cq7engine::arpget()
{
    for (int p = 0; p < kParts; ++p)
        while (const uint8_t* m = arp[p].getMIDI())
            msgwork(m);
}

// Looks at a producer's next message without consuming it. The popped message waits in head until
// msgcheck clears headTaken, so repeated calls within a block return the same one. Null means the
// ring is empty.
const cq7msg* cq7engine::nextmsg(int producer)
{
    if (!headTaken[producer])
    {
        if (!ring[producer].pop(head[producer]))
            return nullptr;
        headTaken[producer] = true;
        // A message timed far beyond its block must not hold up this producer's later ones.
        if (head[producer].time > latestDue)
            head[producer].time = latestDue;
    }
    return &head[producer];
}

// Plays every message due at or before this offset, counted from the block's start, in time order
// across producers. Equal times go to the lower producer index.
void cq7engine::msgcheck(int offset)
{
    const int64_t start = blockStart.load(std::memory_order_relaxed);
    arpget(); // what the clock played
    for (;;)
    {
        // Oldest due message over all producers.
        int from = -1;
        int64_t earliest = 0;
        for (int r = 0; r < kProducers; ++r)
        {
            const cq7msg* m = nextmsg(r);
            if (m != nullptr && m->time - start <= offset && (from < 0 || m->time < earliest))
            {
                from = r;
                earliest = m->time;
            }
        }
        if (from < 0)
            return;
        // Copied out first, because once headTaken is cleared the next nextmsg call may overwrite
        // head.
        uint8_t msg[4];
        std::memcpy(msg, head[from].msg, 4);
        headTaken[from] = false;
        // Drained after every message, so no arpeggiator's queue can overrun.
        const int nibble = msg[0] & 0x0F;
        if (nibble < 4)
            arp[nibble].processMIDI(0, msg);
        else if (nibble == 4)
        {
            // A broadcast note-on skips inactive parts, while note-offs, velocity-0 note-ons and
            // controllers still reach them.
            const bool noteOn = (msg[0] & 0xF0) == 0x90 && msg[2] != 0;
            for (int p = 0; p < kParts; ++p)
            {
                if (noteOn && soundBytes[p][kRowPartActive] == 0)
                    continue;
                uint8_t one[4] = {uint8_t((msg[0] & 0xF0) | p), msg[1], msg[2], msg[3]};
                arp[p].processMIDI(0, one);
            }
        }
        arpget();
    }
}

// Applies one message to the voices. It is fed by the arpeggiators and, when the pedal lifts, by
// controller. Channel 4 is repeated for each part, and higher channels are ignored.
void cq7engine::msgwork(const uint8_t* message)
{
    voiceLanes.release();
    const int s = message[0] & 0xF0;
    const int p = message[0] & 0x0F;
    // Pitch bend joins both data bytes, low half first: n = 0 and v = 64 give 8192, scaled to 1
    // and shifted to 0, the centre. The range runs from -1 to just under 1.
    const uint8_t n = message[1] & 0x7F;
    const uint8_t v = message[2] & 0x7F;
    if (p == 4)
    {
        for (int q = 0; q < kParts; ++q)
        {
            const uint8_t one[4] = {uint8_t(s | q), message[1], message[2], message[3]};
            msgwork(one);
        }
        return;
    }
    if (p > 4)
        return;
    // Note and part share one key, so equal notes on different parts stay apart: note 60 on part 2
    // is 15362. All unison voices of a note carry the same key.
    const uint32_t key = uint32_t(n) * 256 + uint32_t(p);

    if (s == 0x90 && v > 0)
    {
        if (!noteOn(p, n, message))
            return;
    }
    else if (s == 0x80 || s == 0x90)
    {
        // A note-on at velocity 0 releases as a note-off at 64.
        if (!noteOff(p, n, s == 0x90 ? uint8_t(64) : v, key))
            return;
    }
    else if (s == 0xA0)
    {
        // Poly pressure goes to the sounding voices alone. Unlike setsource it isn't kept for
        // later notes.
        for (uint32_t i = 0; i < numVoices; ++i)
            if (voices[i].key == key)
                voices[i].src[cq7voice::kSrcPolyPressure] = float(v) / 128.0f;
    }
    else if (s == 0xB0)
        controller(p, n, v);
    else if (s == 0xD0)
        setsource(p, cq7voice::kSrcPressure, float(n) / 128.0f);
    else if (s == 0xE0)
        setsource(p, cq7voice::kSrcPitchbend, float(int(v) * 128 + int(n)) * 0x1p-13f - 1.0f);

    // Done after noteOn has started all its unison voices, so the surplus is faded once for the
    // whole group.
    if (needKill)
        killadditionals();
}

// Returns true when new voices were triggered, and false when the part is inactive or sounding
// voices were simply moved to the new note.
bool cq7engine::noteOn(int p, uint8_t n, const uint8_t* message)
{
    PartState& ps = partState[p];
    const uint8_t* bytes = soundBytes[p];
    if (bytes[kRowPartActive] == 0)
        return false;
    // The pointer can outlast its note: the voice may have ended or been taken by another part, so
    // both are checked before it is used.
    cq7voice* last = ps.lastVoice;
    const bool lastOurs = last != nullptr && voiceActive(*last) && last->part == p;
    if (bytes[kRowAllocation] != 0 && lastOurs)
    {
        // The count stops at 31, which keeps the write index within 0..31 however many notes
        // arrive.
        ps.heldNotes[ps.heldCount] = n;
        ps.heldCount = ps.heldCount + 1 > 31 ? 31 : ps.heldCount + 1;
        // Copied before the loop, because the last voice is itself among those retriggered and its
        // key may change midway.
        const uint32_t lastKey = last->key;
        for (uint32_t i = 0; i < numVoices; ++i)
            if (voiceActive(voices[i]) && voices[i].key == lastKey)
                voices[i].retrigger(message, voices[i].counter);
        return false;
    }
    // Striking a note again drops the note-offs stored for it under the pedal, so lifting the
    // pedal won't release a key that is down again.
    if (ps.sustain != 0)
        ps.sustainedOffs[n] = 0;
    // A last voice stolen by another part is no glide source.
    const bool lastPart = last != nullptr && last->part == p;
    // Pitch is the note number over 128, so note 60 starts at 0.46875 unless a glide replaces it.
    float startPitch = float(n) / 128.0f;
    if ((arpglide[p] != 0 || bytes[kRowGlideActive] != 0) && lastPart)
    {
        // Mode 0 glides from the last pitch even if that voice has gone silent. Other modes need
        // it active with a rank of at least 3.
        if (bytes[kRowGlideMode] == 0 || (voiceActive(*last) && last->env[1].getrank() >= 3.0f))
            startPitch = last->pitch;
    }
    // Row values 0..5 mean one to six voices. The cap leaves the spare voices alone: with
    // numVoices at kSpare + 3, six become three. The subtraction is unsigned, so numVoices has to
    // stay above kSpare.
    uint32_t unison = uint32_t(bytes[kRowUnisonoVoices] > 5 ? 5 : bytes[kRowUnisonoVoices]) + 1;
    if (unison > numVoices - kSpare)
        unison = numVoices - kSpare;
    for (uint32_t u = 0; u < unison; ++u)
    {
        cq7voice* voice = choosevoice();
        needKill = 1;
        voice->trigger(message, soundBytes[p], sound[p], startPitch, ps.partSource, ps.unisonCounter);
        if (unison > 1)
            voice->setuni(int(u), int(unison));
        // The first unison voice stands for the group; the others are found through its key.
        if (u == 0)
            ps.lastVoice = voice;
    }
    if (bytes[kRowAllocation] != 0)
    {
        ps.heldNotes[0] = n;
        ps.heldCount = 1;
    }
    else
        ps.heldCount = 0;
    // Cycles through 0..31, and all voices of one note are triggered with the same value.
    ps.unisonCounter = (ps.unisonCounter + 1) % 32;
    return true;
}

// Returns false when the pedal holds the note back. With allocation on, letting go of the sounding
// note falls back to the newest note still held: with 60, 64 and 67 down, releasing 67 returns to
// 64, while releasing 60 changes nothing audible.
bool cq7engine::noteOff(int p, uint8_t n, uint8_t v, uint32_t key)
{
    PartState& ps = partState[p];
    if (ps.sustain != 0)
    {
        // Counted rather than flagged; controller replays one note-off per count when the pedal
        // lifts.
        ++ps.sustainedOffs[n];
        return false;
    }
    const uint8_t off[4] = {uint8_t(0x80 | p), n, v, 0};
    bool releaseNote = true;
    if (soundBytes[p][kRowAllocation] != 0)
    {
        // Searches from the newest entry, so a note held twice loses its later entry and keeps its
        // place from the earlier one.
        for (int64_t i = ps.heldCount - 1; i >= 0; --i)
            if (ps.heldNotes[i] == n)
            {
                for (int64_t j = i; j + 1 < ps.heldCount; ++j)
                    ps.heldNotes[j] = ps.heldNotes[j + 1];
                --ps.heldCount;
                break;
            }
        if (ps.heldCount > 0 && ps.lastVoice != nullptr && ps.lastVoice->part == p)
        {
            releaseNote = false;
            const uint8_t top = ps.heldNotes[ps.heldCount - 1];
            // If the top entry is the same note, it was held twice and simply goes on sounding.
            if (top != n)
                for (uint32_t i = 0; i < numVoices; ++i)
                    if (voiceActive(voices[i]) && voices[i].key == key)
                    {
                        // The voice's own velocity is used, since the message at hand carries a
                        // release velocity.
                        const uint8_t back[4] = {uint8_t(0x90 | p), top, voices[i].velocity, 0};
                        voices[i].retrigger(back, voices[i].counter);
                    }
        }
    }
    if (releaseNote)
        for (uint32_t i = 0; i < numVoices; ++i)
            if (voiceActive(voices[i]) && voices[i].key == key)
                voices[i].release(off);
    return true;
}

void cq7engine::controller(int p, uint8_t n, uint8_t v)
{
    PartState& ps = partState[p];
    if (n < 20)
    {
        // Controllers below 20 go through the table. The higher numbers handled are 64 for
        // sustain, 120 for a hard stop and 123 for release.
        const int source = kCtr2mod[n];
        if (isControllerSource(source))
            setsource(p, source, float(v) / 128.0f);
    }
    else if (n == 123)
        allNotesOff(p);
    else if (n == 120)
        chpanic(p);
    else if (n == 64)
    {
        // Any nonzero value holds the pedal. It must be stored before the replay below: were
        // sustain still set, noteOff would count each replayed note again and the loop would not
        // end.
        ps.sustain = v;
        if (v == 0)
            for (int note = 0; note < 128; ++note)
                for (; ps.sustainedOffs[note] > 0; --ps.sustainedOffs[note])
                {
                    const uint8_t off[4] = {uint8_t(0x80 | p), uint8_t(note), 64, 0};
                    msgwork(off);
                }
    }
}

// Needs all eight output buffers, two per part, and overwrites them. Input may be null.
void cq7engine::process(float** out, float** in, int count, const HostTime* time, int64_t hostFrames)
{
    // An empty block executes nothing; its messages stay queued for the next one.
    if (out == nullptr || count <= 0)
        return;
    for (int c = 0; c < 8; ++c)
        if (out[c] == nullptr)
            return;
    const DenormalGuard guard;
    processing = 1;
    const int64_t start = position;
    // Published before any message is taken, so that offsets given to sendmsg count from this
    // block's first frame.
    blockStart.store(start, std::memory_order_release);
    latestDue = start + std::max<int64_t>(count, hostFrames) + kMaxLate;
    arpwork();

    writeDither(out, count);
    // One bit per part, set while nothing but the dither is in its channels. Input and voices
    // clear the bits, and the equalizer and effects use them to skip work.
    quietParts = (1u << kParts) - 1u;
    addInput(out, in, count);
    BlockClock clock = startClock(time);
    renderVoices(out, count, start, clock);
    processEq(out, count);
    processParts(out, count);
    if (stereoOnly)
        foldToStereo(out, count);

    // The tick is an offset from this block's start, so the remainder is carried over: a tick at
    // 700 in a block of 512 leaves 188.
    ticksLeft = clock.tick - count;
    glb.samplePosition = clock.position + double(count);
    position = start + count;
    blockStart.store(position, std::memory_order_release);
    processing = 0;
}

// Fills the channels with a signal of plus or minus 1e-12 from a shift register that runs on
// across blocks. Zero counts as low, so a register that reaches 0 is reseeded by the xor.
void cq7engine::writeDither(float** out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const bool low = int32_t(ditherReg) <= 0;
        out[0][i] = low ? -1e-12f : 1e-12f;
        ditherReg = low ? (ditherReg * 2u) ^ 0xAFu : ditherReg * 2u;
    }
    for (int c = 1; c < 8; ++c)
        std::memcpy(out[c], out[0], sizeof(float) * size_t(count));
}

void cq7engine::addInput(float** out, float** in, int count)
{
    // External input at unity gain: no engine row is meant as its level.
    if (in != nullptr && in[0] != nullptr && in[1] != nullptr)
        for (int p = 0; p < kParts; ++p)
            if (soundBytes[p][kRowInput] != 0)
            {
                // The bit is cleared whatever the input's level. processEq measures the signal
                // itself when it isn't set.
                quietParts = uint8_t(quietParts & ~(1u << p));
                for (int i = 0; i < count; ++i)
                {
                    out[2 * p][i] += in[0][i];
                    out[2 * p + 1][i] += in[1][i];
                }
            }
}

cq7engine::BlockClock cq7engine::startClock(const HostTime* time)
{
    // The host's tempo comes cleaned; the engine's own rate stays authoritative.
    tempo = time != nullptr ? time->tempo : HostTime::kDefaultTempo;
    glb.tempo = float(tempo);
    // A tick is a 24th of a quarter note: at 44100 Hz and tempo 120 that is 918.75 samples, and
    // the clock period rounds up to 919.
    glb.samplesPerTick = float(double(glb.rate) * 60.0 / (tempo * 24.0));
    const double perTick = std::ceil(double(glb.samplesPerTick));
    BlockClock clock;
    clock.period = perTick >= 1.0 && perTick < 1e7 ? int(perTick) : 1;
    // The carried remainder is clamped because a tempo change may have made the period shorter
    // than what was left.
    clock.tick = ticksLeft < 0 ? 0 : (ticksLeft > clock.period ? clock.period : ticksLeft);
    clock.position = glb.samplePosition;
    if (time != nullptr && time->playing)
    {
        const double q = time->ppqPosition * 24.0;
        // While the host plays, its position sets the next tick: at q = 10.25, three quarters of
        // 919 gives frame 689. Exactly on a tick the result is 0, and it fires on the block's
        // first frame.
        clock.tick = int(double(clock.period) * (std::ceil(q) - q));
        clock.position = time->samplePosition;
    }
    return clock;
}

// Each pass renders up to the next event, fires the clock if it is due, then plays the due
// messages. A span may be empty, yet the loop still advances: msgcheck consumes whatever cut it
// short, and the tick moves on by at least one frame.
void cq7engine::renderVoices(float** out, int count, int64_t start, BlockClock& clock)
{
    // The block runs in spans that end at the next clock tick or the next due message.
    if (voicesAlone)
        voiceLanes.release();
    int offset = 0;
    int rendered = 0;
    while (offset < count)
    {
        int end = clock.tick < count ? clock.tick : count;
        for (int r = 0; r < kProducers; ++r)
            if (const cq7msg* m = nextmsg(r))
            {
                const int64_t due = m->time - start;
                // A message already late ends the span where it begins, so it plays before any
                // more frames are rendered.
                if (due < end)
                    end = due > offset ? int(due) : offset;
            }
        const int n = end - offset;
        if (n > 0)
        {
            glb.samplePosition = clock.position + double(offset);
            // The position is reduced modulo 2^32 before the casts, so a very long timeline wraps
            // instead of overflowing the integer.
            glb.sampleCounter = int32_t(uint32_t(int64_t(std::fmod(glb.samplePosition, 0x1p32))));
            float* partLeft[kParts];
            float* partRight[kParts];
            bool moved = false;
            for (int p = 0; p < kParts; ++p)
            {
                partLeft[p] = out[2 * p] + offset;
                partRight[p] = out[2 * p + 1] + offset;
                // Pointers change with each offset and with the host's buffers, so they are
                // compared even when the voices stay the same.
                moved = moved || partLeft[p] != spanPartLeft[p] || partRight[p] != spanPartRight[p];
                spanPartLeft[p] = partLeft[p];
                spanPartRight[p] = partRight[p];
            }
            // The gathered list is reused only if the last lane call reported it could be kept and
            // the lanes still hold groups. Code that changes voices releases the lanes first.
            const bool sameVoices = spanKept && !voicesAlone && voiceLanes.groups > 0;
            if (sameVoices)
            {
                if (moved)
                    for (int i = 0; i < spanCount; ++i)
                    {
                        spanLeft[i] = partLeft[spanPart[i]];
                        spanRight[i] = partRight[spanPart[i]];
                    }
            }
            else
            {
                // Rebuilt together with the list. On reuse spanParts has to keep its old value,
                // because the quiet bits below are cleared from it.
                spanCount = 0;
                spanParts = 0;
                for (uint32_t i = 0; i < numVoices; ++i)
                {
                    cq7voice& v = voices[i];
                    if (!voiceActive(v))
                        continue;
                    const int p = v.part & 3;
                    spanParts = uint8_t(spanParts | 1u << p);
                    // Voices render here one at a time, without the lanes, when voicesAlone is
                    // set.
                    if (voicesAlone)
                        v.process(partLeft[p], partRight[p], n, 1);
                    else
                    {
                        spanVoices[spanCount] = &v;
                        spanLeft[spanCount] = partLeft[p];
                        spanRight[spanCount] = partRight[p];
                        spanPart[spanCount] = uint8_t(p);
                    }
                    ++spanCount;
                }
            }
            quietParts = uint8_t(quietParts & ~spanParts);
            spanKept = !voicesAlone &&
                       cq7voicelanes::process(spanVoices, spanLeft, spanRight, spanCount, n, &voiceLanes, sameVoices);
            rendered = spanCount;
            offset = end;
        }
        if (offset == clock.tick)
        {
            // A tick exactly on a block's end fires there, and a playing host's next block finds
            // it again at offset 0. The 32-frame distance drops that second firing.
            const int64_t at = int64_t(clock.position) + offset;
            // A host looping back must not stall the clock until it passes the old position.
            if (at - lastTickPos > 32 || at < lastTickPos)
            {
                lastTickPos = at;
                arptick();
            }
            // Moves on even when the tick was dropped, or the next span would end at the same
            // frame again.
            clock.tick += clock.period;
        }
        // Also drains what arptick queued, so stepped notes start on the tick's own frame.
        msgcheck(offset);
    }
    activeVoices = rendered;
}

void cq7engine::processParts(float** out, int count)
{
    // Each active part: its equalizer (before), its two effect slots, then the bass boost.
    for (int p = 0; p < kParts; ++p)
    {
        if (soundBytes[p][kRowPartActive] == 0)
            continue;
        const bool quiet = processfx(p, out[2 * p], out[2 * p + 1], count, (quietParts >> p) & 1u);
        if (soundBytes[p][kRowBassBoost] == 0)
            continue;
        const bool quietIn = quiet || cq7rest::quietIn(out[2 * p], out[2 * p + 1], count);
        // Skipping is allowed only when the filter has been at rest and its input is still quiet;
        // a signal wakes it in the same block.
        if (bassRest[p].resting && quietIn)
            continue;
        for (int c = 0; c < 2; ++c)
        {
            float s = bassState[p][c];
            float* x = out[2 * p + c];
            for (int i = 0; i < count; ++i)
            {
                // A one-pole low-pass is tracked and added back. A steady input of 1 settles at s
                // = 1 and comes out as 3.078125, while fast changes pass almost untouched.
                s += (x[i] - s) * 0.0296875f;
                x[i] += 2.078125f * s;
            }
            bassState[p][c] = s;
        }
        bassRest[p].heard(quietIn && cq7rest::quietIn(out[2 * p], out[2 * p + 1], count), count,
                          kFilterRestSpan);
    }
}

// Even channels are added to the left and odd ones to the right, so channel 5 lands in 1. The
// sources are then cleared to keep them from sounding twice.
void cq7engine::foldToStereo(float** out, int count)
{
    for (int c = 2; c < 8; ++c)
    {
        float* sum = out[c & 1];
        for (int i = 0; i < count; ++i)
            sum[i] += out[c][i];
        std::memset(out[c], 0, sizeof(float) * size_t(count));
    }
}

// Equalizer, filter display and wavetable access.

namespace
{
// CResonator parameters of a band's rows: frequency, quality, gain.
constexpr int kEQParameter[3] = {2, 4, 1};

// A band's filter type and the frequency range its cutoff row spans. The playing bands and
// getEqGain both read this table, so the display follows any change to it.
struct EqBand
{
    int type;
    float lowest;
    float highest;
};
constexpr EqBand kEqBands[4] = {
    {9, 10.0f, 1000.0f}, {11, 20.0f, 20000.0f}, {11, 20.0f, 20000.0f}, {10, 200.0f, 20000.0f}};

// Rows of 64 and below step by 1/128, those above by 1/127, so that 64 sits at the middle.
float eqNormal(float v)
{
    // Both halves meet at 0.5, since 63.5 / 127 is also 0.5. Byte 65 gives 64.5 / 127, about
    // 0.508.
    return v <= 0.5f ? v : (128.0f * v - 0.5f) / 127.0f;
}

float log10Floor(double magnitude)
{
    // The floor limits the result to -10 and keeps log10 away from zero. NaN fails the comparison
    // and lands on the floor as well.
    return float(std::log10(magnitude > 1e-10 ? magnitude : 1e-10));
}
} // namespace

void cq7engine::setupEq(int part)
{
    for (auto& channel : eq[part])
        for (int b = 0; b < 4; ++b)
        {
            channel[b].setType(kEqBands[b].type);
            channel[b].setCutoffNormals(kEqBands[b].lowest, kEqBands[b].highest);
        }
    for (int row = kRowEQLowFrequency; row <= kRowEQHighGain; ++row)
        updateEq(part, row);
}

// Rows outside the equalizer's range are ignored, so updateRow can call this for any row. Both
// channels get the same value.
void cq7engine::updateEq(int part, int row)
{
    if (row < kRowEQLowFrequency || row > kRowEQHighGain)
        return;
    // Rows are grouped by band: with three rows a band, the fifth equalizer row is band 1, kind 1,
    // which sets resonator parameter 4.
    const int band = (row - kRowEQLowFrequency) / kEQBandRows;
    const int kind = (row - kRowEQLowFrequency) % kEQBandRows;
    const float v = eqNormal(float(soundBytes[part][row]) / 128.0f);
    for (auto& channel : eq[part])
        channel[band].setValueNormalized(kEQParameter[kind], v);
}

void cq7engine::processEq(float** out, int count)
{
    for (int p = 0; p < kParts; ++p)
    {
        if (soundBytes[p][kRowPartActive] == 0 || soundBytes[p][kRowEQActive] == 0)
            continue;
        const uint8_t bit = uint8_t(1u << p);
        // A set bit spares the scan of the buffers.
        const bool quietIn = (quietParts & bit) != 0 || cq7rest::quietIn(out[2 * p], out[2 * p + 1], count);
        if (eqRest[p].resting && quietIn)
        {
            quietParts = uint8_t(quietParts | bit);
            continue;
        }
        for (int c = 0; c < 2; ++c)
            for (CResonator& band : eq[p][c])
                band.processReplacing(out[2 * p + c], out[2 * p + c], count);
        // Quiet needs both input and output below the threshold, so a ringing band is played out
        // before it may rest. The bit then tells the effects what they receive.
        const bool quietOut = quietIn && cq7rest::quietIn(out[2 * p], out[2 * p + 1], count);
        eqRest[p].heard(quietOut, count, kFilterRestSpan);
        quietParts = uint8_t(quietOut ? quietParts | bit : quietParts & ~bit);
    }
}

uint8_t cq7engine::shownByte(int part, int row) const
{
    // Pairs with the relaxed store in quantise. atomic_ref needs a non-const object, hence the
    // cast; nothing is written.
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(soundBytes[part][row]))
        .load(std::memory_order_relaxed);
}

// Multiplies the magnitudes of the four bands, as they run in series. An equalizer that is off, a
// bad part or a non-finite frequency gives 1, no change.
float cq7engine::getEqGain(int part, float frequency)
{
    if (part < 0 || part >= kParts || shownByte(part, kRowEQActive) == 0 || !std::isfinite(frequency))
        return 1.0f;
    // Bands of the display's own, set as updateEq sets the playing ones: the audio thread's
    // bands are its alone.
    double magnitude = 1.0;
    for (int b = 0; b < 4; ++b)
    {
        CResonator band;
        band.setSampleRate(glb.sampleRate);
        band.setType(kEqBands[b].type);
        band.setCutoffNormals(kEqBands[b].lowest, kEqBands[b].highest);
        for (int kind = 0; kind < kEQBandRows; ++kind)
            band.setValueNormalized(
                kEQParameter[kind],
                eqNormal(float(shownByte(part, kRowEQLowFrequency + b * kEQBandRows + kind)) / 128.0f));
        const complex h = band.H(frequency);
        magnitude *= std::hypot(h.re, h.im);
    }
    return float(magnitude);
}

// Takes the row in byte units, 0..127, and leaves the text untouched if the part, row or buffer is
// invalid.
void cq7engine::getValueDisplayForRealValue(int part, int row, float value, char* text, size_t size)
{
    if (part < 0 || part >= kParts || row < kRowEQLowFrequency || row > kRowEQHighGain || text == nullptr ||
        size == 0)
        return;
    const float real = std::isfinite(value) ? std::clamp(value, 0.0f, 127.0f) : 0.0f;
    // The value shown is the one the band plays.
    const float normalized = eqNormal(real / 128.0f);
    const int band = (row - kRowEQLowFrequency) / kEQBandRows;
    // The left channel's band stands for both, since they are always set alike.
    eq[part][0][band].getValueDisplayForNormalizedValue(
        kEQParameter[(row - kRowEQLowFrequency) % kEQBandRows], normalized, text, size);
}

// Fills points with log10 magnitudes for one of the part's two filters, read from its bytes. A bad
// part or filter index gives a flat line at 0.
void cq7engine::plotResponse(float* points, int count, int filter, int part)
{
    if (points == nullptr || count <= 0)
        return;
    if (part < 0 || part >= kParts || filter < 0 || filter > 1)
    {
        std::fill(points, points + count, 0.0f);
        return;
    }
    const int typeRow = filter == 0 ? kRowF1Type : kRowF2Type;
    const uint8_t typeByte = shownByte(part, typeRow);
    // Bytes above 11 name no filter type and fall back to type 0.
    const int type = typeByte > 11 ? 0 : typeByte;
    const float value = float(shownByte(part, typeRow + 1)) / 128.0f;
    const float Q = getTables().Qtable[shownByte(part, typeRow + 3) & 127];
    // Spreads the byte over -1..1 with 64 at 0; 127 gives about 0.984.
    const float c = 2.0f * value - 1.0f;
    const bool even = (type & 1) == 0;
    const double rate = glb.sampleRate;

    if (type >= 8)
    {
        const cq7combcoeffs comb = cq7combcoeffs::make(c, Q, glb.combScale);
        // Comb points are spaced evenly in frequency, unlike the logarithmic axis below. The
        // factor 44100 / rate keeps the axis the same at any sample rate.
        for (int k = 0; k < count; ++k)
            points[k] = log10Floor(comb.magnitude(double(k) / count * (44100.0 / rate), even));
        return;
    }

    // Types pair up, even and odd sharing a first argument: 0 and 1 give 1, 6 and 7 give 4.
    const cq7filtercoeffs coeffs = cq7filtercoeffs::make(uint64_t(type + 2) / 2, even, c, Q, glb.filterScale);
    // 2^10.965784 is about 2000, so the points climb in equal ratios from 5 Hz towards 10 kHz, the
    // last falling one step short.
    const double factor = std::exp2(10.965784 / count);
    double hz = 5.0;
    for (int k = 0; k < count; ++k, hz *= factor)
        points[k] = log10Floor(coeffs.magnitude(2.0 * std::numbers::pi * hz / rate, even));
}

const float* cq7engine::getWave(int table, int wave) const
{
    // The leading :: picks the free function; without it this member would call itself.
    return ::getWave(table, wave);
}

const char* cq7engine::getWavetableName(int i) const
{
    // An index out of range yields an empty string, so callers never get null.
    return i >= 0 && i < kNumWavetables ? kWavetableName[i] : "";
}

float cq7engine::getValueReal(int part, int row) const
{
    if (part < 0 || part >= kParts || row < 0 || row >= kNumPartParameters)
        return 0.0f;
    // Step cells are answered by the arpeggiator, which was given a pointer to these rows in the
    // constructor.
    if (row >= kRowArpStep1 && row < kRowArpStep1 + Arpeggiator::kUserCells)
        return arp[part].getValueReal(row - kRowArpStep1);
    // The engine keeps rows as quantised bytes: the byte is the real value.
    return float(soundBytes[part][row]);
}

const float* cq7engine::getWavetable(int) const
{
    return nullptr;
}

void cq7engine::setWavetable(int, const float*, int) {}

void cq7engine::setWavetableName(int, const char*) {}
