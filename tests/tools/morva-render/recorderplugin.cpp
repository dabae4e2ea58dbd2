// A VST 2.4 instrument for testing hosts: it writes down what the host tells it (rate,
// block size, program, each block's time information, each MIDI message at its absolute
// frame) to the file named in $MORVA_RECORDER_LOG when it is closed, and sounds 0.5 on the
// output pair of a part while a note of that part is held (channel 5: every pair).

#include "aeffectx.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// One stereo pair for each part: processReplacing writes outputs 2 * part and 2 * part + 1, so
// this has to stay twice kParts.
constexpr VstInt32 kOutputs = 8;
constexpr int kParts = 4;

// All state of one instance. The AEffect handed to the host lives inside it and points back
// through its object field, so both end together at effClose.
struct Recorder
{
    AEffect effect{};
    audioMasterCallback master = nullptr;
    std::vector<std::string> log;
    // Messages received since the last block, waiting for the next processReplacing; their
    // deltaFrames count from the start of that block.
    std::vector<VstMidiEvent> pending;
    // Counts rather than flags, so a part goes on sounding until as many notes were released as
    // struck.
    int held[kParts] = {};
    VstInt32 program = 0;
};

Recorder* recorderOf(AEffect* effect)
{
    return static_cast<Recorder*>(effect->object);
}

void note(Recorder& recorder, const VstMidiEvent& event)
{
    const int status = static_cast<unsigned char>(event.midiData[0]);
    const int channel = status & 0x0F;
    // A note on with velocity 0 counts as a release, as MIDI defines it.
    const bool on = (status & 0xF0) == 0x90 && event.midiData[2] != 0;
    const bool off = (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && event.midiData[2] == 0);
    for (int part = 0; part < kParts; ++part)
    {
        // Channel index 4 reaches all parts: 94 3C 64 raises all four counts, while 91 3C 64
        // raises only that of part 1, counted from 0. Higher channels are logged but sound
        // nothing.
        if (channel != part && channel != 4)
            continue;
        if (on)
            ++recorder.held[part];
        else if (off && recorder.held[part] > 0)
            --recorder.held[part];
    }
}

void writeLog(const Recorder& recorder)
{
    const char* path = std::getenv("MORVA_RECORDER_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "w"))
    {
        for (const std::string& line : recorder.log)
            std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Text beyond 255 characters is cut off. The values pass through C varargs, so their types must
// fit the pattern; hence the cast to long for the block size.
std::string format(const char* pattern, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr value, void* ptr, float opt)
{
    Recorder& recorder = *recorderOf(effect);
    switch (opcode)
    {
    case effClose:
        // The log has to be written before the delete, which also frees the AEffect the host has
        // been using.
        writeLog(recorder);
        delete &recorder;
        return 1;
    case effSetSampleRate:
        recorder.log.push_back(format("rate %.0f", opt));
        return 0;
    case effSetBlockSize:
        recorder.log.push_back(format("block %ld", static_cast<long>(value)));
        return 0;
    case effSetProgram:
        recorder.program = static_cast<VstInt32>(value);
        recorder.log.push_back(format("program %d", recorder.program));
        return 0;
    case effGetProgram:
        return recorder.program;
    case effProcessEvents:
    {
        auto* events = static_cast<VstEvents*>(ptr);
        for (VstInt32 i = 0; events && i < events->numEvents; ++i)
        {
            // Only MIDI events may be read as VstMidiEvent; other types are skipped. Each is
            // copied, so the host's list is not needed after this call.
            if (events->events[i]->type == kVstMidiType)
                recorder.pending.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[i]));
        }
        return 1;
    }
    case effGetVstVersion:
        return 2400;
    case effCanDo:
        return ptr && std::string(static_cast<const char*>(ptr)) == "receiveVstMidiEvent" ? 1 : -1;
    default:
        return 0;
    }
}

void processReplacing(AEffect* effect, float**, float** outputs, VstInt32 frames)
{
    Recorder& recorder = *recorderOf(effect);
    // The callback returns the address as an integer, or 0 if the host has no time information.
    // The flags passed are those asked for; the logged ones are those the host filled in.
    const auto* time = reinterpret_cast<const VstTimeInfo*>(
        recorder.master(effect, audioMasterGetTime, 0, kVstTempoValid | kVstPpqPosValid, nullptr, 0.0f));
    // Without time information the start is -1, so an event at delta 0 is logged at frame -1.
    const double start = time ? time->samplePos : -1.0;
    if (time)
        recorder.log.push_back(format("time %.0f %.6f %.6f %.6f %d/%d %d", time->samplePos, time->ppqPos,
                                      time->tempo, time->barStartPos, time->timeSigNumerator,
                                      time->timeSigDenominator, time->flags));
    size_t next = 0;
    for (VstInt32 n = 0; n < frames; ++n)
    {
        // Applied before the frame is written, so a note at delta 10 sounds from frame 10 on. The
        // list is taken in the order received: after a delta of 10, one of 5 waits until frame 10
        // but is logged with its own position.
        while (next < recorder.pending.size() && recorder.pending[next].deltaFrames <= n)
        {
            const VstMidiEvent& event = recorder.pending[next++];
            recorder.log.push_back(format("event %.0f %02X %d %d", start + event.deltaFrames,
                                          static_cast<unsigned char>(event.midiData[0]), event.midiData[1],
                                          event.midiData[2]));
            note(recorder, event);
        }
        for (int part = 0; part < kParts; ++part)
        {
            const float value = recorder.held[part] > 0 ? 0.5f : 0.0f;
            outputs[2 * part][n] = value;
            outputs[2 * part + 1][n] = value;
        }
    }
    // Deltas at or beyond the block's length, such as 64 in a block of 64 frames, are noted as
    // late and dropped without sounding.
    for (; next < recorder.pending.size(); ++next)
        recorder.log.push_back(format("late %d", recorder.pending[next].deltaFrames));
    recorder.pending.clear();
}

void setParameter(AEffect*, VstInt32, float) {}

float getParameter(AEffect*, VstInt32)
{
    return 0.0f;
}
} // namespace

// C linkage and default visibility keep the entry point findable by its plain name, even in a
// build that hides its symbols.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master)
{
    // Owned by the host from here on and freed by effClose. Fields of the effect not set below
    // stay zero through its initializer.
    auto* recorder = new Recorder();
    recorder->master = master;
    AEffect& effect = recorder->effect;
    effect.magic = kEffectMagic;
    effect.dispatcher = dispatcher;
    effect.setParameter = setParameter;
    effect.getParameter = getParameter;
    effect.processReplacing = processReplacing;
    effect.numPrograms = 128;
    effect.numOutputs = kOutputs;
    effect.flags = effFlagsIsSynth | effFlagsCanReplacing;
    effect.uniqueID = CCONST('R', 'e', 'c', 'o');
    effect.object = recorder;
    return &effect;
}
