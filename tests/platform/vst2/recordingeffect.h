/*
 * Each recording virtual appends a Call to a CallLog and then gives a fixed answer, so a test can
 * compare the whole entry and recognise the answer on its way back. The log belongs to the test
 * and is held by reference: it must outlive the effect or editor, and several recorders may share
 * it to show their order. Apart from the editor's open, the recording overrides do not call the
 * base, so base state stays as it was. PlainEffect is the opposite and leaves the base behaviour
 * in view.
 */
#pragma once

// An effect and an editor whose every virtual records how it was called, so a test can see
// what the C entry points passed on, and whether they passed anything on at all.

#include "aeffeditor.h"
#include "audioeffectx.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct Call
{
    std::string name;
    // Wide enough for a full host value, so nothing is cut before it is compared. Slots a call
    // does not use stay at zero or null, which lets short lists such as {"open"} match.
    VstIntPtr a = 0;
    VstIntPtr b = 0;
    void* ptr = nullptr;
    float f = 0.f;

    // Compares member by member: pointers by address, not by content, and the float exactly. An
    // entry holding NaN would therefore not even equal itself.
    bool operator==(const Call&) const = default;
};

// Lets a failed check print the call in readable form; inline because several test sources include
// this header.
inline std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << c.name << "(" << c.a << ", " << c.b << ", " << c.ptr << ", " << c.f << ")";
}

struct CallLog
{
    std::vector<Call> calls;
    // When set, every recorded virtual fails, which lets a test see how an exception from a
    // plug-in is handled.
    bool throwOnCall = false;

    void add(Call call)
    {
        // Stored before the throw, so the log still shows that the virtual was reached. What
        // follows add in the virtual is skipped then: getChunk, for one, leaves the caller's
        // pointer alone.
        calls.push_back(std::move(call));
        if (throwOnCall)
        {
            throw std::runtime_error("virtual failed");
        }
    }
};

class RecordingEditor : public AEffEditor
{
public:
    // The optional flag reports the destructor to the test and must live longer than the editor.
    RecordingEditor(CallLog& log, bool* destroyed = nullptr) : log(log), destroyed(destroyed) {}
    ~RecordingEditor() override
    {
        if (destroyed)
        {
            *destroyed = true;
        }
    }

    // In the order top, left, bottom, right, so 400 wide and 300 high.
    ERect rect{0, 0, 300, 400};
    ERect* rectToAnswer = &rect;

    // Returns true even if rectToAnswer is null, which leaves it to the caller to look at the
    // pointer. r itself must not be null.
    bool getRect(ERect** r) override
    {
        log.add({"getRect", 0, 0, r});
        *r = rectToAnswer;
        return true;
    }
    bool open(void* ptr) override
    {
        log.add({"open", 0, 0, ptr});
        // Passed on to the base so that the window is remembered. close below does not do the
        // same, so after it the base still counts as open.
        AEffEditor::open(ptr);
        return true;
    }
    void close() override { log.add({"close"}); }
    void idle() override { log.add({"idle"}); }
    bool onKeyDown(VstKeyCode& k) override
    {
        // The modifier goes into the float slot because both number slots are taken; a byte
        // converts to float exactly.
        log.add({"onKeyDown", k.character, k.virt, nullptr, float(k.modifier)});
        return true;
    }
    bool onKeyUp(VstKeyCode& k) override
    {
        log.add({"onKeyUp", k.character, k.virt, nullptr, float(k.modifier)});
        return true;
    }
    bool setKnobMode(VstInt32 val) override
    {
        log.add({"setKnobMode", val});
        return true;
    }

private:
    CallLog& log;
    bool* destroyed;
};

// Four programs, three parameters, two inputs, two outputs.
class RecordingEffect : public AudioEffectX
{
public:
    static constexpr VstInt32 kPrograms = 4;
    static constexpr VstInt32 kParams = 3;

    // The base constructor runs before log is bound. That is harmless, since a virtual called from
    // there would reach the base version and not the overrides here.
    explicit RecordingEffect(CallLog& log, audioMasterCallback host = nullptr, bool* destroyed = nullptr)
        : AudioEffectX(host, kPrograms, kParams), log(log), destroyed(destroyed)
    {
        // Two pins each way make 0 and 1 the valid indices for the pin property calls.
        setNumInputs(2);
        setNumOutputs(2);
    }
    ~RecordingEffect() override
    {
        if (destroyed)
        {
            *destroyed = true;
        }
    }

    char chunk[5] = {1, 2, 3, 4, 5};
    // Set to null to imitate a plug-in that reports a size but delivers no data.
    void* chunkToAnswer = chunk;
    float parameters[kParams] = {};

    void open() override { log.add({"open"}); }
    void close() override { log.add({"close"}); }
    void suspend() override { log.add({"suspend"}); }
    void resume() override { log.add({"resume"}); }
    // Only logs: the base's rate is not updated, so getSampleRate keeps its former value.
    void setSampleRate(float rate) override { log.add({"setSampleRate", 0, 0, nullptr, rate}); }
    void setBlockSize(VstInt32 size) override { log.add({"setBlockSize", size}); }
    void processReplacing(float** in, float** out, VstInt32 n) override
    {
        // Of the two buffers only the output is logged; the samples are neither read nor written.
        log.add({"processReplacing", n, 0, out});
        (void)in;
    }
    void processDoubleReplacing(double** in, double** out, VstInt32 n) override
    {
        log.add({"processDoubleReplacing", n, 0, out});
        (void)in;
    }
    // The index is used as it comes, after logging, so anything outside 0 to 2 would write past
    // the array.
    void setParameter(VstInt32 index, float value) override
    {
        log.add({"setParameter", index, 0, nullptr, value});
        parameters[index] = value;
    }
    float getParameter(VstInt32 index) override
    {
        log.add({"getParameter", index});
        return parameters[index];
    }
    VstInt32 getProgram() override
    {
        log.add({"getProgram"});
        // Fixed, whatever setProgram was given, so it tells a test that the answer came from this
        // virtual.
        return 2;
    }
    void setProgram(VstInt32 program) override { log.add({"setProgram", program}); }
    void setProgramName(char* name) override { log.add({"setProgramName", 0, 0, name}); }
    // The text is logged by address and left unwritten, as in the other text virtuals here, so
    // what a caller finds in it was put there by someone else.
    void getProgramName(char* name) override { log.add({"getProgramName", 0, 0, name}); }
    void getParameterLabel(VstInt32 i, char* t) override { log.add({"getParameterLabel", i, 0, t}); }
    void getParameterDisplay(VstInt32 i, char* t) override { log.add({"getParameterDisplay", i, 0, t}); }
    void getParameterName(VstInt32 i, char* t) override { log.add({"getParameterName", i, 0, t}); }
    VstInt32 getChunk(void** data, bool isPreset) override
    {
        log.add({"getChunk", isPreset, 0, data});
        *data = chunkToAnswer;
        // sizeof sees the array and gives 5, even when chunkToAnswer is null or points elsewhere.
        return sizeof(chunk);
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override
    {
        log.add({"setChunk", size, isPreset, data});
        return 1;
    }

    VstInt32 processEvents(VstEvents* e) override
    {
        log.add({"processEvents", 0, 0, e});
        return 1;
    }
    bool canParameterBeAutomated(VstInt32 i) override
    {
        log.add({"canParameterBeAutomated", i});
        return true;
    }
    bool string2parameter(VstInt32 i, char* t) override
    {
        log.add({"string2parameter", i, 0, t});
        return true;
    }
    bool getParameterProperties(VstInt32 i, VstParameterProperties* p) override
    {
        log.add({"getParameterProperties", i, 0, p});
        return true;
    }
    bool getProgramNameIndexed(VstInt32 category, VstInt32 i, char* t) override
    {
        log.add({"getProgramNameIndexed", category, i, t});
        return true;
    }
    bool beginSetProgram() override
    {
        log.add({"beginSetProgram"});
        return true;
    }
    bool endSetProgram() override
    {
        log.add({"endSetProgram"});
        return true;
    }
    VstInt32 beginLoadBank(VstPatchChunkInfo* p) override
    {
        log.add({"beginLoadBank", 0, 0, p});
        // Negative on purpose of the comparison with beginLoadProgram, which gives 1: mixing up
        // the two calls, or losing the sign, changes the answer.
        return -1;
    }
    VstInt32 beginLoadProgram(VstPatchChunkInfo* p) override
    {
        log.add({"beginLoadProgram", 0, 0, p});
        return 1;
    }
    bool getInputProperties(VstInt32 i, VstPinProperties* p) override
    {
        log.add({"getInputProperties", i, 0, p});
        return true;
    }
    bool getOutputProperties(VstInt32 i, VstPinProperties* p) override
    {
        log.add({"getOutputProperties", i, 0, p});
        return true;
    }
    bool getEffectName(char* t) override
    {
        log.add({"getEffectName", 0, 0, t});
        return true;
    }
    bool getVendorString(char* t) override
    {
        log.add({"getVendorString", 0, 0, t});
        return true;
    }
    bool getProductString(char* t) override
    {
        log.add({"getProductString", 0, 0, t});
        return true;
    }
    VstInt32 getVendorVersion() override
    {
        log.add({"getVendorVersion"});
        return 0x10800;
    }
    VstIntPtr vendorSpecific(VstInt32 a, VstIntPtr b, void* p, float f) override
    {
        // The one virtual that fills all four slots, so each argument of the host's call can be
        // checked separately.
        log.add({"vendorSpecific", a, b, p, f});
        return 77;
    }
    VstInt32 canDo(char* t) override
    {
        log.add({"canDo", 0, 0, t});
        return -1;
    }
    VstInt32 getGetTailSize() override
    {
        log.add({"getGetTailSize"});
        return 1;
    }
    VstInt32 getMidiProgramName(VstInt32 ch, MidiProgramName* p) override
    {
        log.add({"getMidiProgramName", ch, 0, p});
        return 128;
    }
    VstInt32 getCurrentMidiProgram(VstInt32 ch, MidiProgramName* p) override
    {
        log.add({"getCurrentMidiProgram", ch, 0, p});
        return 5;
    }
    VstInt32 getMidiProgramCategory(VstInt32 ch, MidiProgramCategory* p) override
    {
        log.add({"getMidiProgramCategory", ch, 0, p});
        return 3;
    }
    bool hasMidiProgramsChanged(VstInt32 ch) override
    {
        log.add({"hasMidiProgramsChanged", ch});
        return true;
    }
    bool getMidiKeyName(VstInt32 ch, MidiKeyName* p) override
    {
        log.add({"getMidiKeyName", ch, 0, p});
        return true;
    }
    bool setBypass(bool onOff) override
    {
        log.add({"setBypass", onOff});
        return true;
    }
    bool setProcessPrecision(VstInt32 precision) override
    {
        log.add({"setProcessPrecision", precision});
        return true;
    }
    VstInt32 getNumMidiInputChannels() override
    {
        log.add({"getNumMidiInputChannels"});
        // Differs from the 4 given for outputs, so swapping the two queries is noticed.
        return 16;
    }
    VstInt32 getNumMidiOutputChannels() override
    {
        log.add({"getNumMidiOutputChannels"});
        return 4;
    }
    VstInt32 startProcess() override
    {
        log.add({"startProcess"});
        return 1;
    }
    VstInt32 stopProcess() override
    {
        log.add({"stopProcess"});
        return 1;
    }
    bool setPanLaw(VstInt32 type, float val) override
    {
        log.add({"setPanLaw", type, 0, nullptr, val});
        return true;
    }
    VstInt32 setTotalSampleToProcess(VstInt32 value) override
    {
        log.add({"setTotalSampleToProcess", value});
        // Hands the argument back, so 1000 in gives 1000 out and the round trip is checked
        // together with the log.
        return value;
    }
    void setBlockSizeAndSampleRate(VstInt32 size, float rate) override
    {
        // Does not go on to the separate setters as the base does; otherwise one host call would
        // leave more than one entry.
        log.add({"setBlockSizeAndSampleRate", size, 0, nullptr, rate});
    }

private:
    CallLog& log;
    bool* destroyed;
};

// Minimal effect: only what a subclass must write, so the base defaults show.
class PlainEffect : public AudioEffectX
{
public:
    // Two programs and two parameters unless a test asks for others, so 0 and 1 are the valid
    // indices by default.
    explicit PlainEffect(audioMasterCallback host = nullptr, VstInt32 programs = 2, VstInt32 params = 2)
        : AudioEffectX(host, programs, params)
    {
    }
    void processReplacing(float**, float**, VstInt32) override {}
};
