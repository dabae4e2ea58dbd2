// A VST 2.4 plug-in for testing the hosting library: ten parameters over four programs,
// stereo in and out (the input passes through, and 0.5 is added while a note is held), an
// editor, MIDI program names and, built with HOST_FIXTURE_CHUNKS, program and bank chunks.
// Other definitions make its entry misbehave: HOST_FIXTURE_NULL, _BAD_MAGIC, _ABSURD_COUNTS,
// _THROWS, _NO_NAME, and _MAIN_ENTRY names the entry "main" instead.

#include "aeffectx.h"
#include "hostfixtureprobe.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Sizes each program's value array as well as the parameter count told to the host, so valid
// indexes run from 0 to 9.
constexpr VstInt32 kParameters = 10;
constexpr VstInt32 kPrograms = 4;
constexpr VstInt32 kUniqueID = CCONST('h', 'F', 'i', 'x');
// The first four bytes of each chunk made here; takeChunk refuses data that does not start with
// them.
constexpr VstInt32 kChunkMarker = CCONST('F', 'X', 'C', 'H');

// One per loaded module, not per plug-in instance: the counters add up over the fixtures made
// until the module is unloaded.
HostFixtureProbe probe;

// Kept to plain arrays because chunks copy it byte for byte. With four-byte floats it takes 32 +
// 10 * 4 = 72 bytes, and changing a member changes the chunk size.
struct Program
{
    char name[32] = {};
    float values[kParameters] = {};
};

// The state of one plug-in instance. The AEffect the host holds is a member, and its object field
// points back here, so both end together at effClose.
struct Fixture
{
    AEffect effect{};
    audioMasterCallback master = nullptr;
    Program programs[kPrograms];
    VstInt32 current = 0;
    // Notes now down, over all channels; processReplacing adds its offset while this is above
    // zero.
    int held = 0;
    // ERect runs top, left, bottom, right, so this editor is 300 wide and 200 high.
    ERect rect{0, 0, 200, 300};
    // Backs the pointer that effGetChunk hands out, which stays good until the next effGetChunk or
    // until effClose.
    std::vector<unsigned char> chunk;
};

// Works only once makeFixture has set the object field, which it does before the host gets the
// effect.
Fixture& fixtureOf(AEffect* effect)
{
    return *static_cast<Fixture*>(effect->object);
}

// No length comes with ptr, so the host's buffer must have room for the text and its terminating
// zero.
void copyText(void* ptr, const char* text)
{
    std::strcpy(static_cast<char*>(ptr), text);
}

// Lays out the marker followed by raw Program records: 4 + 72 = 76 bytes for the current program,
// 4 + 4 * 72 = 292 for the bank. The fixture keeps ownership of the bytes.
void* makeChunk(Fixture& fixture, bool bank)
{
    const int count = bank ? kPrograms : 1;
    fixture.chunk.assign(sizeof(VstInt32) + count * sizeof(Program), 0);
    std::memcpy(fixture.chunk.data(), &kChunkMarker, sizeof(kChunkMarker));
    const Program* from = bank ? fixture.programs : &fixture.programs[fixture.current];
    std::memcpy(fixture.chunk.data() + sizeof(VstInt32), from, count * sizeof(Program));
    return fixture.chunk.data();
}

// Accepts only what makeChunk would produce for the same kind. A 76-byte program chunk offered as
// a bank fails the size test, and nothing is written before size and marker have both passed.
VstIntPtr takeChunk(Fixture& fixture, const void* data, VstIntPtr size, bool bank)
{
    const int count = bank ? kPrograms : 1;
    if (!data || size != static_cast<VstIntPtr>(sizeof(VstInt32) + count * sizeof(Program)) ||
        std::memcmp(data, &kChunkMarker, sizeof(kChunkMarker)) != 0)
        return 0;
    Program* to = bank ? fixture.programs : &fixture.programs[fixture.current];
    std::memcpy(to, static_cast<const char*>(data) + sizeof(VstInt32), count * sizeof(Program));
    return 1;
}

// Marked maybe_unused, like the other callbacks, because the builds whose entry returns null or
// throws never refer to it.
[[maybe_unused]] VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    Fixture& fixture = fixtureOf(effect);
    // Bound before the switch, so a program change takes effect for the calls after it.
    Program& program = fixture.programs[fixture.current];
    switch (opcode)
    {
    case effOpen:
        ++probe.opens;
        return 0;
    case effClose:
        ++probe.closes;
        --probe.live;
        // Frees the AEffect too, so neither effect nor fixture may be touched after this line.
        delete &fixture;
        return 1;
    case effSetProgram:
        // A number out of range leaves the current program as it was, and the answer is 0 either
        // way.
        if (value >= 0 && value < kPrograms)
            fixture.current = static_cast<VstInt32>(value);
        return 0;
    case effGetProgram:
        return fixture.current;
    case effSetProgramName:
        // Copies at most 31 characters, leaving the array's last byte, zero from the start, as the
        // terminator.
        std::strncpy(program.name, static_cast<const char*>(ptr), sizeof(program.name) - 1);
        return 0;
    case effGetProgramName:
        copyText(ptr, program.name);
        return 0;
    case effGetProgramNameIndexed:
        if (index < 0 || index >= kPrograms)
            return 0;
        copyText(ptr, fixture.programs[index].name);
        return 1;
    case effGetParamName:
        copyText(ptr, (std::string("Param ") + std::to_string(index)).c_str());
        return 0;
    case effGetParamLabel:
        copyText(ptr, "dB");
        return 0;
    case effGetParamDisplay:
        // The cast cuts off rather than rounds: 0.25 shows as 25 and 0.999 as 99.
        copyText(ptr, std::to_string(static_cast<int>(program.values[index] * 100)).c_str());
        return 0;
    case effSetSampleRate:
        probe.sampleRate = opt;
        return 0;
    case effSetBlockSize:
        probe.blockSize = static_cast<int>(value);
        return 0;
    case effMainsChanged:
        // The probe starts at -1, so a test can tell a host that switched the plug-in off from one
        // that never called.
        probe.mains = static_cast<int>(value);
        return 0;
    case effEditGetRect:
        *static_cast<ERect**>(ptr) = &fixture.rect;
        return 1;
    case effEditOpen:
        // No window is created; the probe just keeps the parent it was given.
        probe.editorWindow = ptr;
        ++probe.editorOpens;
        return 1;
    case effEditClose:
        ++probe.editorCloses;
        return 0;
    case effEditIdle:
        ++probe.editorIdles;
        return 0;
    case effGetChunk:
        *static_cast<void**>(ptr) = makeChunk(fixture, index == 0);
        // Read after makeChunk has resized the vector, so the size matches the pointer just
        // stored. Index 0 asks for the bank, another index for the current program.
        return static_cast<VstIntPtr>(fixture.chunk.size());
    case effSetChunk:
        return takeChunk(fixture, ptr, value, index == 0);
    case effProcessEvents:
    {
        const auto* events = static_cast<VstEvents*>(ptr);
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            ++probe.events;
            probe.lastDelta = midi->deltaFrames;
            std::memcpy(probe.lastMidi, midi->midiData, 4);
            // Drops the channel: 0x93 becomes 0x90, so notes of all channels share one count.
            const int status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
            // A note-on with velocity 0 is a note-off in MIDI. The held > 0 test below keeps a
            // stray note-off from driving the count negative.
            if (status == 0x90 && midi->midiData[2] != 0)
                ++fixture.held;
            else if ((status == 0x80 || status == 0x90) && fixture.held > 0)
                --fixture.held;
        }
        return 1;
    }
    case effGetInputProperties:
    case effGetOutputProperties:
    {
        // The two channels of each direction are described by a single stereo pin, at index 0.
        if (index != 0)
            return 0;
        auto* pin = static_cast<VstPinProperties*>(ptr);
        copyText(pin->label, opcode == effGetInputProperties ? "In" : "Out");
        pin->flags = kVstPinIsActive | kVstPinIsStereo;
        return 1;
    }
    case effGetEffectName:
#ifdef HOST_FIXTURE_NO_NAME
        copyText(ptr, "");
#else
        copyText(ptr, "Host Fixture");
#endif
        return 1;
    case effGetVendorString:
        copyText(ptr, "Fixture Works");
        return 1;
    case effGetProductString:
        copyText(ptr, "Fixture Product");
        return 1;
    case effVendorSpecific:
        // Lets a test make the plug-in call its host from inside a dispatcher call: parameter 3 is
        // reported as 0.25, while the stored value stays as it is.
        if (index == 77)
            fixture.master(effect, audioMasterAutomate, 3, 0, nullptr, 0.25f);
        // The sum shows that both arguments arrived: index 5 with value 6 answers 11.
        return index + value;
    case effCanDo:
#ifdef HOST_FIXTURE_CHUNKS
        // This build announces MIDI here; the build without chunks answers 0 and asks through
        // audioMasterWantMidi in its entry instead.
        return std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ? 1 : 0;
#else
        return 0;
#endif
    case effIdle:
        ++probe.idles;
        return 0;
    case effGetVstVersion:
        return kVstVersion;
    case effGetMidiProgramName:
    {
        auto* name = static_cast<MidiProgramName*>(ptr);
        if (name->thisProgramIndex >= 0 && name->thisProgramIndex < 3)
        {
            copyText(name->name, (std::string("Midi ") + std::to_string(name->thisProgramIndex)).c_str());
            // Programs 0, 1 and 2 get bank LSB 10, 11 and 12, all under MSB 2.
            name->midiBankLsb = static_cast<char>(10 + name->thisProgramIndex);
            name->midiBankMsb = 2;
            // The last one names a category that does not exist.
            name->parentCategoryIndex = name->thisProgramIndex == 2 ? 9 : name->thisProgramIndex;
        }
        // The number of MIDI programs, answered even when the index asked for is out of range and
        // nothing was filled in.
        return 3;
    }
    case effGetMidiProgramCategory:
    {
        auto* category = static_cast<MidiProgramCategory*>(ptr);
        if (category->thisCategoryIndex >= 0 && category->thisCategoryIndex < 2)
            copyText(category->name, (std::string("Cat ") + std::to_string(category->thisCategoryIndex)).c_str());
        // Two categories, 0 and 1, which leaves the parent 9 given to the last MIDI program
        // without a match.
        return 2;
    }
    default:
        return 0;
    }
}

// Writes to the current program only; an index out of range is ignored.
[[maybe_unused]] void setParameter(AEffect* effect, VstInt32 index, float value)
{
    Fixture& fixture = fixtureOf(effect);
    if (index >= 0 && index < kParameters)
        fixture.programs[fixture.current].values[index] = value;
}

[[maybe_unused]] float getParameter(AEffect* effect, VstInt32 index)
{
    Fixture& fixture = fixtureOf(effect);
    return index >= 0 && index < kParameters ? fixture.programs[fixture.current].values[index] : 0.0f;
}

// The offset is read once per block, so a note counts for the whole block whatever its delta
// frames say.
[[maybe_unused]] void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    const float sound = fixtureOf(effect).held > 0 ? 0.5f : 0.0f;
    for (int c = 0; c < 2; ++c)
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[c][i] = inputs[c][i] + sound;
}

// Builds one instance and fills its AEffect, with the build's definitions choosing how it
// deviates. In the ordinary build the host owns the result and gives it back through effClose.
AEffect* makeFixture(audioMasterCallback master)
{
#if defined(HOST_FIXTURE_NULL)
    (void)master;
    return nullptr;
#elif defined(HOST_FIXTURE_THROWS)
    (void)master;
    throw std::runtime_error("no plug-in today");
#else
#ifdef HOST_FIXTURE_BAD_MAGIC
    // The host cannot close what is no plug-in, so nothing here is left for it to free.
    static Fixture unclosable;
    auto* fixture = &unclosable;
#else
    auto* fixture = new Fixture;
    ++probe.live;
#endif
    fixture->master = master;
    AEffect& effect = fixture->effect;
    effect.magic = kEffectMagic;
#ifdef HOST_FIXTURE_BAD_MAGIC
    effect.magic = CCONST('N', 'o', 'p', 'e');
#endif
    effect.dispatcher = dispatcher;
    effect.setParameter = setParameter;
    effect.getParameter = getParameter;
    effect.processReplacing = processReplacing;
    effect.numPrograms = kPrograms;
    effect.numParams = kParameters;
#ifdef HOST_FIXTURE_ABSURD_COUNTS
    // Only the advertised count grows; storage stays at ten values, and the range checks in
    // setParameter and getParameter keep to those.
    effect.numParams = 1 << 30;
#endif
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsHasEditor | effFlagsCanReplacing;
#ifdef HOST_FIXTURE_CHUNKS
    effect.flags |= effFlagsProgramChunks;
#endif
    effect.object = fixture;
    effect.uniqueID = kUniqueID;
    effect.version = 0x10203;
    for (int p = 0; p < kPrograms; ++p)
    {
        std::strcpy(fixture->programs[p].name, ("Program " + std::to_string(p)).c_str());
        // Every value in the bank differs: program 2, parameter 5 starts at (2 * 10 + 5) / 100 =
        // 0.25, and the last one is 0.39.
        for (int i = 0; i < kParameters; ++i)
            fixture->programs[p].values[i] = static_cast<float>(p * kParameters + i) / 100.0f;
    }
#ifndef HOST_FIXTURE_CHUNKS
    // Asked for while the entry runs, before the host knows the effect.
    master(nullptr, audioMasterWantMidi, 0, 1, nullptr, 0.0f);
    master(nullptr, audioMasterNeedIdle, 0, 0, nullptr, 0.0f);
#endif
    return &effect;
#endif
}
} // namespace

#ifdef HOST_FIXTURE_MAIN_ENTRY
// The assembler label gives the symbol its exported name while the C++ name stays fixtureMain,
// since C++ reserves a function called main for the program's start.
extern "C" __attribute__((visibility("default"))) AEffect* fixtureMain(audioMasterCallback master) __asm__("main");
extern "C" AEffect* fixtureMain(audioMasterCallback master)
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master)
#endif
{
    return makeFixture(master);
}

// Hands out the module's own probe, so the pointer is good only while the module stays loaded.
extern "C" __attribute__((visibility("default"))) HostFixtureProbe* hostFixtureProbe()
{
    return &probe;
}
