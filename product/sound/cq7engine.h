#pragma once

#include "cq7fx.h"
#include "cq7glb.h"
#include "cq7voice.h"

#include <atomic>
#include <cstdint>

struct VstTimeInfo;

// A time-stamped engine MIDI message {status, data 1, data 2, tick offset}. The time is the
// engine's absolute sample position, so a message that waits in the ring keeps its place.
struct cq7msg
{
    int64_t time;
    uint8_t msg[4];
};

// Single-producer single-consumer ring: one per producing thread, the audio thread reads.
struct cq7msgring
{
    static constexpr uint32_t kSize = 4096; // power of two
    cq7msg slot[kSize];
    std::atomic<uint32_t> readIndex{0};
    std::atomic<uint32_t> writeIndex{0};

    bool push(const cq7msg& m);
    const cq7msg* peek() const;
    void pop();
};

// The four-part sound engine: parts' sound arrays, the shared voice pool, the message path and
// the output bus with each part's two effect slots. Equalizer and arpeggiator are not in yet:
// the signal and the messages pass through unchanged where they would sit.
class cq7engine
{
public:
    static constexpr int kParts = 4;
    static constexpr int kRows = 501;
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
    // time: sample offset in the coming (or, from another thread, current) block. False only
    // when the producer's ring is full; the caller keeps the message and sends it again.
    bool sendmsg(int time, const uint8_t* message, int producer = 0);
    void process(float** out, float** in, int count, const VstTimeInfo* timeInfo);
    void chpanic(int part);
    void setRate(float rate);

    void msgcheck(int offset);
    void msgwork(const uint8_t* message);
    void killadditionals();
    cq7voice* choosevoice();
    void stopvoice(cq7voice& v);
    void setsource(int part, int source, float value);
    uint8_t quantise(int part, int row);
    bool voiceActive(const cq7voice& v) const { return v.state != 0; }
    // The equalizer's gain of a part at a frequency, and the text of an equalizer row.
    float getEqGain(int part, float frequency);
    void getValueDisplayForRealValue(int part, int row, float real, char* text);

    float* sound[kParts] = {};
    uint8_t soundBytes[kParts][kRows] = {};
    // Each engine's own copy of the initial sound: quantising rewrites the floats in place.
    float initSound[kParts][kRows] = {};
    PartState partState[kParts] = {};
    cq7voice voices[kVoices];
    cq7msgring ring[kProducers];
    std::atomic<int64_t> blockStart{0};
    int64_t position = 0;
    uint32_t ditherReg = 0x5EED1234u; // any non-zero seed
    int32_t ticksLeft = 0;
    float bassState[kParts][2] = {};
    uint32_t numVoices = 256;
    int32_t activeVoices = 0;
    int32_t stereoOnly = 0;
    std::atomic<uint8_t> omni{0}; // read by every producer of messages
    int32_t needKill = 0;
    int32_t processing = 0;
    cq7glb glb;
    int64_t lastTickPos = -1000;
    double tempo = 120.0;
    // The arpeggiator's glide flags; all clear until the arpeggiator exists.
    uint8_t arpglide[kParts] = {};

    // Effect slots. Every engine mutation runs on the audio thread or while processing is
    // stopped, and a slot owns one object of every kind, so a change of type only switches
    // the slot's current object: nothing is allocated or freed while the engine lives.
    void setfx(int part, int row);
    void processfx(int part, float* left, float* right, int count);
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
