#pragma once

#include "cq7arp.h"
#include "cq7fx.h"
#include "cq7fxchorus.h"
#include "cq7fxdelay.h"
#include "cq7fxdrive.h"
#include "cq7fxflanger.h"
#include "cq7fxphaser.h"
#include "cq7fxreverb.h"
#include "cq7glb.h"
#include "cq7voice.h"
#include "cq7voicelanes.h"
#include "cresonator.h"
#include "handoverring.h"
#include "morvaparametertables.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct HostTime;

// A time-stamped engine MIDI message {status, data 1, data 2, tick offset}. The time is the
// engine's absolute sample position, so a message that waits in the ring keeps its place.
struct cq7msg
{
    int64_t time;
    uint8_t msg[4];
};

// The four-part sound engine: parts' sound arrays, the shared voice pool, the message path,
// one arpeggiator per part between the message ring and the voices, and the output bus with
// each part's equalizer and two effect slots.
class cq7engine
{
public:
    static constexpr int kParts = 4;
    static constexpr int kVoices = 262;
    static constexpr int kSpare = 6;
    static constexpr int kProducers = 2; // 0: the host's audio thread, 1: the main thread
    static constexpr int kSlots = 2;

    struct PartState
    {
        cq7voice* lastVoice;
        int64_t heldCount;
        uint8_t heldNotes[32];
        float partSource[cq7voice::kSources];
        uint8_t sustain;
        int64_t sustainedOffs[128];
        uint64_t unisonCounter;
    };

    cq7engine();

    void setsound(int part, float* array);
    void update(int part, int row, float value);
    // update without refreshing the part's sounding voices, for many rows in a row; answers
    // whether refreshVoices(part) must follow before the next block.
    bool updateRow(int part, int row, float value);
    void refreshVoices(int part);
    // time: sample offset in the coming (or, from another thread, current) block. False only
    // when the producer's ring is full; the caller keeps the message and sends it again.
    bool sendmsg(int time, const uint8_t* message, int producer = 0);
    // hostFrames: where the host's block is rendered in pieces, the frames it still has from
    // this piece on (count when fewer); a message timed beyond it waits at most kMaxLate.
    // time: the host's transport, null to run stopped at 120 BPM.
    void process(float** out, float** in, int count, const HostTime* time, int64_t hostFrames = 0);
    void chpanic(int part);
    void setRate(float rate);

    // The 256 floats of a built-in wave (indices clamped to the tables) and a table's name
    // ("" beyond the last).
    const float* getWave(int table, int wave) const;
    const char* getWavetableName(int i) const;
    // The drawn equalizer curve: the magnitude at frequency of bands set from the part's rows
    // as the playing ones are, 1 while the equalizer is off. Main thread.
    float getEqGain(int part, float frequency);
    // The text of an equalizer row (EQ Low Frequency..EQ High Gain) at a real value; other rows write
    // nothing.
    void getValueDisplayForRealValue(int part, int row, float value, char* text,
                                     size_t size = CResonator::kTextSize);
    // count log10 magnitudes of filter 0 or 1 of a part at its current settings and the
    // engine's rate, for the filter display: point k at 5 Hz × 2000^(k / count), a comb's at
    // k / count × 44100 / 2π Hz (its teeth stay where they sound at any rate).
    void plotResponse(float* points, int count, int filter, int part);
    // Band types and ranges of a part's equalizer, then its rows from EQ Low Frequency on.
    void setupEq(int part);
    // Applies one equalizer row from its quantised byte.
    void updateEq(int part, int row);
    void processEq(float** out, int count);

    // The steps of process: the noise floor over all outputs, the external input, the block's
    // clock from the host's timing, the voices span by span between clock ticks and due
    // messages, each part's effects and bass boost, the fold to one stereo pair.
    struct BlockClock
    {
        int tick;        // offset of the next clock tick in the block
        int period;      // samples per tick
        double position; // the clock's sample position at the block's start
    };
    void writeDither(float** out, int count);
    void addInput(float** out, float** in, int count);
    BlockClock startClock(const HostTime* time);
    void renderVoices(float** out, int count, int64_t start, BlockClock& clock);
    void processParts(float** out, int count);
    void foldToStereo(float** out, int count);

    void msgcheck(int offset);
    // The oldest message of a producer not yet executed, or null.
    const cq7msg* nextmsg(int producer);
    void msgwork(const uint8_t* message);
    // The steps of msgwork for one part; false where the message ends there, before the
    // voices beyond the pool are released.
    bool noteOn(int part, uint8_t note, const uint8_t* message);
    bool noteOff(int part, uint8_t note, uint8_t velocity, uint32_t key);
    void controller(int part, uint8_t number, uint8_t value);
    void killadditionals();
    cq7voice* choosevoice();
    void stopvoice(cq7voice& v);
    void setsource(int part, int source, float value);
    uint8_t quantise(int part, int row);
    // A row's byte as the main thread reads it while the audio thread may write it.
    uint8_t shownByte(int part, int row) const;
    bool voiceActive(const cq7voice& v) const { return v.state != 0; }
    void arpwork();
    // Executes what the arpeggiators have queued, in part order, until all are empty.
    void arpget();
    // One tick of the MIDI clock: two clock messages to every arpeggiator, part by part.
    void arptick();
    // Every voice slot stops at once, without release.
    void panic();
    // Every playing voice of the part is released, as controller 123 does.
    void allNotesOff(int part);

    // A row's real value; the rows from Arp Step 1 to Accent 16 are cells of the part's current step pattern,
    // as its arpeggiator plays it. 0 for a part or row outside the sound.
    float getValueReal(int part, int row) const;
    // User wavetables do not exist in this engine: there is none to get, and setting one
    // or its name changes nothing.
    const float* getWavetable(int index) const;
    void setWavetable(int index, const float* data, int count);
    void setWavetableName(int index, const char* name);

    float* sound[kParts] = {};
    uint8_t soundBytes[kParts][kNumPartParameters] = {};
    // Each engine's own copy of the initial sound: quantising rewrites the floats in place.
    float initSound[kParts][kNumPartParameters] = {};
    PartState partState[kParts] = {};
    cq7voice voices[kVoices];
    // The voices' comb lines.
    std::unique_ptr<float[]> combLines;
    // Equalizer bands by part, channel (left, right) and band (low, mid 1, mid 2, high).
    CResonator eq[kParts][2][4];
    // One ring per producing thread; the audio thread reads.
    static constexpr size_t kRingSize = 4096;
    HandoverRing<cq7msg, kRingSize> ring[kProducers];
    // Each producer's oldest message, taken from its ring when first looked at (audio thread).
    cq7msg head[kProducers] = {};
    bool headTaken[kProducers] = {};
    // Frames past the end of the host's block a message may wait: a host that sends events
    // for one block and renders it in several calls still has each at its frame.
    static constexpr int64_t kMaxLate = 1 << 16;
    int64_t latestDue = kMaxLate;
    std::atomic<int64_t> blockStart{0};
    int64_t position = 0;
    uint32_t ditherReg = 0x5EED1234u; // any non-zero seed
    int32_t ticksLeft = 0;
    float bassState[kParts][2] = {};
    // The equalizer and the bass boost of a part rest as the effects do, passing their silent
    // input through; what their filters hold is then below the rest level.
    static constexpr int64_t kFilterRestSpan = 8192;
    cq7rest eqRest[kParts];
    cq7rest bassRest[kParts];
    // Bit p while part p's outputs are known to hold nothing above the rest level in this
    // block: no voice and no input sounded in them, so they hold the noise floor alone, and
    // every processor since passed them through at rest. Its resting processors then read
    // none of it.
    uint8_t quietParts = 0;
    uint32_t numVoices = 256;
    int32_t activeVoices = 0;
    int32_t stereoOnly = 0;
    std::atomic<uint8_t> omni{0}; // read by every producer of messages
    int32_t needKill = 0;
    int32_t processing = 0;
    cq7glb glb;
    // The noise register of this engine's voices, seeded as the one shared register was, so
    // an instance sounds the same whatever other instances in the process play.
    uint32_t noiseRegister = 1;
    int64_t lastTickPos = -1000;
    double tempo = 120.0;
    // The voices of a span render in groups with their filters side by side in vector lanes;
    // 1 renders each voice on its own (cq7voice::process), the reference the groups match.
    uint8_t voicesAlone = 0;
    // A span's sounding voices, their parts and their part's outputs, for the groups. Kept for
    // the next span while the groups keep their lanes (nothing touched the voices) and no
    // voice ended: the voices then stay as they were, and only where the outputs moved are
    // they pointed again.
    cq7voice* spanVoices[kVoices] = {};
    float* spanLeft[kVoices] = {};
    float* spanRight[kVoices] = {};
    uint8_t spanPart[kVoices] = {};
    int32_t spanCount = 0;
    // The parts the listed voices play in.
    uint8_t spanParts = 0;
    float* spanPartLeft[kParts] = {};
    float* spanPartRight[kParts] = {};
    bool spanKept = false;
    // The groups' filter lanes from span to span, given back before anything else touches the
    // voices (a message, a sound change, a voice stopped, the voices rendered on their own).
    // After the voices, so that it gives their states back before they go.
    cq7voicelanes::Carry voiceLanes;
    // Per engine, so one instance's glides never reach another's notes.
    uint8_t arpglide[kParts] = {};
    Arpeggiator arp[kParts];
    // Stops and auto notes asked for from any thread; the audio thread hands them to the
    // arpeggiators, whose state is its own, at the start of the next block.
    static constexpr uint8_t kAutoOn = 1;
    static constexpr uint8_t kAutoOff = 2;
    std::atomic<uint8_t> arpStop[kParts] = {};
    std::atomic<uint8_t> arpAuto[kParts] = {};

    // Effect slots. Every engine mutation runs on the audio thread or while processing is
    // stopped, and a slot owns one object of every kind, so a change of type only switches
    // the slot's current object: nothing is allocated or freed while the engine lives.
    void setfx(int part, int row);
    // quiet: the part's signal is known to lie below the rest level; answers whether it is
    // known to after the slots.
    bool processfx(int part, float* left, float* right, int count, bool quiet = false);
    void initfx(int part);
    void ratefx();
    void attachfx();
    void switchfx(int part, int slot, int index);
    cq7fx* fxfor(int part, int slot);

    cq7fx* fx[kParts][kSlots] = {};
    cq7fx bypass[kParts][kSlots];
    cq7chorus chorus[kParts][kSlots];
    cq7flanger flanger[kParts][kSlots];
    CNewPhaser phaser[kParts][kSlots];
    cq7drive drive[kParts][kSlots];
    cq7delay delay[kParts][kSlots];
    MorvaReverb reverb[kParts][kSlots];
};
