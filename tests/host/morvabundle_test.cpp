// Drives the built Morva.vst3 from outside, the way a VST 3 host loads and runs it.

#include "allocationcounter.h"
#include "hostprocessing.h"
#include "propertylist.h"
#include "vst2host.h"
#include "vst3module.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr int32 kBlock = 128;

std::string narrow(const char16* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// One instance: the component with its processor and controller faces, initialized.
struct Instance
{
    explicit Instance(IPluginFactory* factory, const TUID cid)
    {
        void* made = nullptr;
        TUID iid;
        IComponent::iid.toTUID(iid);
        if (factory->createInstance(reinterpret_cast<FIDString>(cid), reinterpret_cast<FIDString>(iid),
                                    &made) != kResultOk)
            return;
        component = static_cast<IComponent*>(made);
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
        initialized = component->initialize(&hostApplication) == kResultOk;
        if (controller)
            controller->setComponentHandler(&handler);
    }
    ~Instance()
    {
        if (controller)
        {
            controller->setComponentHandler(nullptr);
            controller->release();
        }
        if (processor)
            processor->release();
        if (component)
        {
            if (initialized)
                component->terminate();
            component->release();
        }
    }
    bool ok() const { return component && processor && controller && initialized; }

    void start()
    {
        ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        processor->setProcessing(true);
    }

    HostApplication hostApplication;
    RecordingComponentHandler handler;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    bool initialized = false;
};

class MorvaBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (home / variable).c_str(), 1);
        ASSERT_TRUE(module.load(MORVA_BUNDLE_PATH)) << module.getError();
        factory = module.getFactory();
        PClassInfo info{};
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
        std::memcpy(cid, info.cid, sizeof(TUID));
    }
    void TearDown() override
    {
        module.unload();
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            unsetenv(variable);
        std::filesystem::remove_all(home);
    }

    // What the plug-in object reports through its VST 2.4 face.
    int32 objectParameterCount()
    {
        Vst2Host vst2;
        EXPECT_TRUE(vst2.load(MORVA_MODULE_PATH)) << vst2.getError();
        return vst2.getEffect() ? vst2.getEffect()->numParams : -1;
    }

    // The VST 2.4 face of a new instance: the values it holds before it is opened (a fresh
    // program, before the bank is loaded) and its names once open, as the bundle registers them.
    struct Vst2Face
    {
        std::vector<float> fresh;
        std::vector<std::string> names;
    };
    Vst2Face readVst2Face()
    {
        Vst2Face face;
        Vst2Host vst2;
        EXPECT_TRUE(vst2.load(MORVA_MODULE_PATH)) << vst2.getError();
        AEffect* effect = vst2.getEffect();
        if (!effect)
            return face;
        for (VstInt32 index = 0; index < effect->numParams; ++index)
            face.fresh.push_back(effect->getParameter(effect, index));
        vst2.start(48000.0f, kBlock);
        for (VstInt32 index = 0; index < effect->numParams; ++index)
            face.names.push_back(vst2.getString(effGetParamName, index));
        vst2.stop();
        return face;
    }

    std::filesystem::path home;
    Vst3Module module;
    IPluginFactory* factory = nullptr;
    TUID cid{};
};
} // namespace

TEST_F(MorvaBundle, ExportsTheModuleEntries)
{
    for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit", "bundleEntry", "bundleExit"})
        EXPECT_TRUE(module.hasEntry(name)) << name;
    EXPECT_FALSE(module.hasEntry("VSTPluginMain"));
    EXPECT_FALSE(module.hasEntry("createEffectInstance"));

    using FactoryProc = IPluginFactory* (*)();
    auto getFactory = reinterpret_cast<FactoryProc>(dlsym(module.getHandle(), "GetPluginFactory"));
    IPluginFactory* again = getFactory();
    EXPECT_EQ(again, factory) << "one factory per process";
    again->release();

    // Entries nest; an exit without an entry is refused.
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module.getHandle(), "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(module.getHandle(), "ModuleExit"));
    auto oldEntry = reinterpret_cast<bool (*)(void*)>(dlsym(module.getHandle(), "bundleEntry"));
    auto oldExit = reinterpret_cast<bool (*)()>(dlsym(module.getHandle(), "bundleExit"));
    EXPECT_TRUE(entry(module.getHandle()));
    EXPECT_TRUE(oldExit());
    EXPECT_TRUE(exit());
    EXPECT_FALSE(exit());
    EXPECT_FALSE(oldExit());
    EXPECT_TRUE(oldEntry(nullptr)); // as the loader left it, for its own exit
}

TEST_F(MorvaBundle, DescribesItsOneClass)
{
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Corvane");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);

    PClassInfo basic{};
    ASSERT_EQ(factory->getClassInfo(0, &basic), kResultOk);
    EXPECT_EQ(basic.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(basic.category, "Audio Module Class");
    EXPECT_STREQ(basic.name, "Morva");
    EXPECT_NE(factory->getClassInfo(1, &basic), kResultOk);
    EXPECT_NE(factory->getClassInfo(-1, &basic), kResultOk);

    IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
    PClassInfo2 info2{};
    ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(std::memcmp(info2.cid, cid, sizeof(TUID)), 0);
    EXPECT_EQ(info2.classFlags, 0u);
    EXPECT_STREQ(info2.subCategories, "Instrument");
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, "1.8.0.0");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.5.1");
    PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(narrow(wide.name), "Morva");
    EXPECT_EQ(narrow(wide.version), "1.8.0.0");
    EXPECT_EQ(narrow(wide.sdkVersion), "VST 3.5.1");
    EXPECT_STREQ(wide.subCategories, "Instrument");
    EXPECT_STREQ(wide.category, "Audio Module Class");
    factory3->release();

    EXPECT_EQ(FUID::fromTUID(cid), FUID(0xFD811014, 0xC3D24EE1, 0x8E664F04, 0x1D4B2644))
        << "the class identifier never changes: hosts keep it in their projects";
}

TEST_F(MorvaBundle, RefusesAnotherClassIdentifier)
{
    TUID other;
    std::memcpy(other, cid, sizeof(TUID));
    other[15] ^= 1;
    TUID iid;
    IComponent::iid.toTUID(iid);
    void* made = reinterpret_cast<void*>(1);
    EXPECT_NE(
        factory->createInstance(reinterpret_cast<FIDString>(other), reinterpret_cast<FIDString>(iid), &made),
        kResultOk);
    EXPECT_EQ(made, nullptr);
}

TEST_F(MorvaBundle, RegistersBusesAndParameters)
{
    const int32 objectParameters = objectParameterCount();
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    IComponent* component = instance.component;
    EXPECT_EQ(component->getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(component->getBusCount(kAudio, kOutput), 4);
    for (int32 bus = 0; bus < 4; ++bus)
    {
        BusInfo info{};
        ASSERT_EQ(component->getBusInfo(kAudio, kOutput, bus, info), kResultTrue);
        EXPECT_EQ(narrow(info.name), "OUT " + std::to_string(bus + 1));
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(component->activateBus(kAudio, kOutput, bus, true), kResultTrue);
    }
    BusInfo midi{};
    ASSERT_EQ(component->getBusInfo(kEvent, kInput, 0, midi), kResultTrue);
    EXPECT_EQ(narrow(midi.name), "MIDI In");
    EXPECT_EQ(midi.channelCount, 8);

    IEditController* controller = instance.controller;
    ASSERT_EQ(controller->getParameterCount(), objectParameters + 1040);
    ParameterInfo first{};
    ParameterInfo last{};
    ASSERT_EQ(controller->getParameterInfo(objectParameters, first), kResultTrue);
    ASSERT_EQ(controller->getParameterInfo(objectParameters + 1039, last), kResultTrue);
    EXPECT_EQ(first.id, 11150u);
    EXPECT_EQ(last.id, 12189u);
    EXPECT_EQ(narrow(first.title), "message");
    EXPECT_EQ(narrow(last.title), "message");

    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)), kResultOk);
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 1, ControllerNumbers::kPitchBend, id), kResultTrue);
    EXPECT_EQ(id, 11409u);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, ControllerNumbers::kCtrlProgramChange, id),
              kResultFalse);
    mapping->release();
}

// VST 3 wants a title on every parameter; rows the tables leave unnamed are hidden from lists.
TEST_F(MorvaBundle, EveryParameterHasATitleAndUnnamedRowsAreHidden)
{
    const Vst2Face face = readVst2Face();
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    ASSERT_EQ(static_cast<int32>(face.names.size()), instance.controller->getParameterCount() - 1040);
    std::set<std::string> hiddenTitles;
    size_t hidden = 0;
    for (int32 index = 0; index < instance.controller->getParameterCount(); ++index)
    {
        ParameterInfo info{};
        ASSERT_EQ(instance.controller->getParameterInfo(index, info), kResultTrue);
        const std::string title = narrow(info.title);
        EXPECT_FALSE(title.empty()) << "parameter " << index;
        if (index >= static_cast<int32>(face.names.size()))
            continue;
        if (face.names[static_cast<size_t>(index)].empty())
        {
            EXPECT_EQ(info.flags, ParameterInfo::kIsHidden) << title;
            hiddenTitles.insert(title);
            ++hidden;
        }
        else
        {
            EXPECT_EQ(title, face.names[static_cast<size_t>(index)]);
            EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate) << title;
        }
    }
    EXPECT_GT(hidden, 0u);
    EXPECT_EQ(hiddenTitles.size(), hidden) << "each hidden row is told apart by its title";
    ParameterInfo info{};
    ASSERT_EQ(instance.controller->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(narrow(info.title), "Part 1 Row 0");
    ASSERT_EQ(instance.controller->getParameterInfo(static_cast<int32>(face.names.size()) - 1, info),
              kResultTrue);
    EXPECT_EQ(narrow(info.title), "Multi Row 5");
}

// A host's reset and its first display of an instance show each row's default.
TEST_F(MorvaBundle, DefaultsAreTheRowsDefaults)
{
    const Vst2Face face = readVst2Face();
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    ASSERT_EQ(static_cast<int32>(face.fresh.size()), instance.controller->getParameterCount() - 1040);
    auto defaultOf = [&](int32 index)
    {
        ParameterInfo info{};
        EXPECT_EQ(instance.controller->getParameterInfo(index, info), kResultTrue);
        return info.defaultNormalizedValue;
    };
    // By name, in every part that has the row. A new program plays its first part only.
    const struct
    {
        const char* name;
        double firstPart;
        double otherParts;
    } rows[] = {
        {"Part Volume", 110.0 / 127.0, 110.0 / 127.0},
        {"Part Active", 1.0, 0.0},
        {"Osc 1 Active", 1.0, 1.0},
        {"Osc 1 Octave", 48.0 / 96.0, 48.0 / 96.0},
        {"Osc 1 Bend Range", 26.0 / 48.0, 26.0 / 48.0},
        {"Osc 1 Wave Source", 1.0 / 38.0, 1.0 / 38.0},
        {"F1 Cutoff", 1.0, 1.0},
        {"Number of Voices", 15.0 / 255.0, 15.0 / 255.0},
    };
    for (const auto& row : rows)
    {
        int found = 0;
        for (size_t index = 0; index < face.names.size(); ++index)
            if (face.names[index] == row.name)
            {
                const double expected = found++ == 0 ? row.firstPart : row.otherParts;
                EXPECT_NEAR(defaultOf(static_cast<int32>(index)), expected, 1e-6) << row.name << " " << index;
            }
        EXPECT_GT(found, 0) << row.name;
    }
    for (size_t index = 0; index < face.fresh.size(); ++index)
        ASSERT_EQ(defaultOf(static_cast<int32>(index)), static_cast<double>(face.fresh[index])) << index;
    for (int32 index = static_cast<int32>(face.fresh.size());
         index < instance.controller->getParameterCount(); ++index)
        ASSERT_EQ(defaultOf(index), 0.0) << "controller " << index;
}

TEST_F(MorvaBundle, ProcessesNotesControllersAndSilence)
{
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start();
    ProcessBuffers buffers(4, kBlock);
    ParameterChanges changes;
    ParameterChanges output;
    EventList events;
    for (int block = 0; block < 8; ++block)
    {
        buffers.fill(1.0f);
        if (block == 0)
        {
            events.noteOn(0, 60, 0.8f);
            changes.add(11150 + 1, 0.5); // modulation wheel, channel 1
        }
        if (block == 4)
            events.noteOff(0, 60);
        ProcessData& data = buffers.data(kBlock);
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &output;
        data.inputEvents = &events;
        ASSERT_EQ(instance.processor->process(data), kResultOk);
        for (const auto& channel : buffers.samples)
            for (float sample : channel)
                ASSERT_TRUE(std::isfinite(sample));
        events.events.clear();
        changes.clear();
    }
    instance.processor->setProcessing(false);
    instance.component->setActive(false);
}

// A note on channel 1 sounds on OUT 1 alone (part 1 plays into its own pair).
TEST_F(MorvaBundle, ANoteSoundsOnItsPartsBus)
{
    if (objectParameterCount() == 0)
        GTEST_SKIP() << "the plug-in object reports no parameters yet, so it makes no sound";
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start();
    ProcessBuffers buffers(4, kBlock);
    EventList events;
    events.noteOn(0, 60, 1.0f);
    float peaks[4] = {};
    for (int block = 0; block < 32; ++block)
    {
        ProcessData& data = buffers.data(kBlock);
        data.inputEvents = &events;
        ASSERT_EQ(instance.processor->process(data), kResultOk);
        events.events.clear();
        for (int32 bus = 0; bus < 4; ++bus)
            peaks[bus] = std::max(peaks[bus], buffers.peak(bus, kBlock));
    }
    // The other pairs carry only the instrument's noise floor.
    EXPECT_GT(peaks[0], 1e-3f);
    EXPECT_LT(peaks[1], 1e-6f);
    EXPECT_LT(peaks[2], 1e-6f);
    EXPECT_LT(peaks[3], 1e-6f);
}

// A host's automation of part 1's volume reaches the sound through a parameter queue: the
// same note, with and without it.
TEST_F(MorvaBundle, AutomationThroughAQueueChangesTheSound)
{
    auto play = [&](bool automate)
    {
        Instance instance(factory, cid);
        EXPECT_TRUE(instance.ok());
        instance.start();
        ProcessBuffers buffers(4, kBlock);
        EventList events;
        ParameterChanges changes;
        events.noteOn(0, 60, 1.0f);
        float peak = 0.0f;
        for (int block = 0; block * kBlock < 48000; ++block)
        {
            if (automate && block == 8)
                changes.add(132, 0.0, 0); // "Part Volume" of part 1
            ProcessData& data = buffers.data(kBlock);
            data.inputEvents = &events;
            data.inputParameterChanges = &changes;
            EXPECT_EQ(instance.processor->process(data), kResultOk);
            events.events.clear();
            changes.clear();
            if ((block + 1) * kBlock >= 44000)
                peak = std::max(peak, buffers.peak(0, kBlock));
        }
        return peak;
    };
    const float untouched = play(false);
    const float automated = play(true);
    EXPECT_GT(untouched, 1e-3f);
    EXPECT_LT(automated, untouched * 0.01f);
}

TEST_F(MorvaBundle, ProcessingAllocatesNothing)
{
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start();
    ProcessBuffers buffers(4, kBlock);
    ParameterChanges changes;
    EventList events;
    ProcessContext context{};
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    for (int block = 0; block < 4; ++block)
    {
        changes.clear();
        events.events.clear();
        for (int32 i = 0; i < 100; ++i)
        {
            changes.add(static_cast<ParamID>(i), (i % 10) / 10.0, i);
            changes.add(static_cast<ParamID>(11150 + i), (i % 7) / 7.0, i);
            events.noteOn(static_cast<int16>(i % 4), static_cast<int16>(36 + i % 48), 0.7f, i);
        }
        ProcessData& data = buffers.data(kBlock);
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        data.processContext = &context;
        size_t allocations = 0;
        {
            AllocationScope scope;
            instance.processor->process(data);
            allocations = scope.count();
        }
        EXPECT_EQ(allocations, 0u) << "block " << block;
        context.projectTimeSamples += kBlock;
    }
}

TEST_F(MorvaBundle, StateRestoresIntoANewInstance)
{
    MemoryStream saved;
    {
        Instance instance(factory, cid);
        ASSERT_TRUE(instance.ok());
        ASSERT_EQ(instance.component->getState(&saved), kResultOk);
        EXPECT_GT(saved.getSize(), 12);
    }
    Instance restored(factory, cid);
    ASSERT_TRUE(restored.ok());
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(restored.component->setState(&saved), kResultOk);
    MemoryStream again;
    ASSERT_EQ(restored.component->getState(&again), kResultOk);
    ASSERT_EQ(again.getSize(), saved.getSize());
    EXPECT_EQ(std::memcmp(again.getData(), saved.getData(), static_cast<size_t>(saved.getSize())), 0);

    for (TSize cut : {TSize(0), TSize(5), TSize(12), saved.getSize() - 1})
    {
        MemoryStream truncated(saved.getData(), cut);
        EXPECT_NE(restored.component->setState(&truncated), kResultOk) << cut << " bytes";
    }
    MemoryStream after;
    ASSERT_EQ(restored.component->getState(&after), kResultOk);
    ASSERT_EQ(after.getSize(), saved.getSize());
    EXPECT_EQ(std::memcmp(after.getData(), saved.getData(), static_cast<size_t>(saved.getSize())), 0)
        << "a refused stream changes nothing";
}

namespace
{
// The dictionary a state stream carries, after its magic, version and length.
PropertyList dictionaryOf(const MemoryStream& stream)
{
    constexpr size_t kStreamHeader = 12;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
    const auto size = static_cast<size_t>(stream.getSize());
    if (size <= kStreamHeader)
        return PropertyList();
    std::optional<PropertyList> parsed = PropertyList::parse(bytes + kStreamHeader, size - kStreamHeader);
    return parsed ? std::move(*parsed) : PropertyList();
}

void writeState(MemoryStream& stream, const PropertyList& dictionary)
{
    const std::vector<uint8_t> body = dictionary.toBinary();
    const auto length = static_cast<uint32_t>(body.size());
    uint8_t header[12] = {'M', 'r', 'v', 'S', 1, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        header[8 + k] = static_cast<uint8_t>(length >> (8 * k));
    stream.write(header, sizeof header, nullptr);
    stream.write(const_cast<uint8_t*>(body.data()), static_cast<int32>(body.size()), nullptr);
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
}
} // namespace

// A program name with characters of more than one byte comes back from the state, cut
// between characters to what a program name holds.
TEST_F(MorvaBundle, ProgramNamesSurviveTheState)
{
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    MemoryStream saved;
    ASSERT_EQ(instance.component->getState(&saved), kResultOk);
    const PropertyList original = dictionaryOf(saved);
    ASSERT_TRUE(original.isDictionary());

    struct Case
    {
        const char* given;
        const char* kept;
    };
    for (const Case& c : {Case{"Warme Streicher \u03A8\u2713", "Warme Streicher \u03A8\u2713"},
                          Case{"Sanfte Fl\u00F6te am Abend\u00E9", "Sanfte Fl\u00F6te am Abend"}})
    {
        PropertyList named = original;
        ASSERT_TRUE(named.setString("name", c.given));
        MemoryStream state;
        writeState(state, named);
        ASSERT_EQ(instance.component->setState(&state), kResultOk) << c.given;
        MemoryStream again;
        ASSERT_EQ(instance.component->getState(&again), kResultOk) << c.given;
        std::string name;
        EXPECT_TRUE(dictionaryOf(again).getString("name", name)) << c.given;
        EXPECT_EQ(name, c.kept);
    }
}

// The same notes through the VST 2.4 module and through the bundle give the same sound.
TEST_F(MorvaBundle, SoundsAsTheVst2ModuleDoes)
{
    Vst2Host vst2;
    ASSERT_TRUE(vst2.load(MORVA_MODULE_PATH)) << vst2.getError();
    vst2.start(48000.0f, kBlock);
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start();
    ProcessBuffers buffers(4, kBlock);
    EventList events;
    for (int block = 0; block < 16; ++block)
    {
        if (block == 1)
        {
            vst2.sendMidi({Vst2Host::midiEvent(0x90, 64, 100, 7)});
            events.noteOn(0, 64, 100 / 127.0f, 7);
        }
        if (block == 9)
        {
            vst2.sendMidi({Vst2Host::midiEvent(0x80, 64, 0, 3)});
            events.noteOff(0, 64, 3);
        }
        const std::vector<std::vector<float>> expected = vst2.process(kBlock);
        ProcessData& data = buffers.data(kBlock);
        data.inputEvents = &events;
        ASSERT_EQ(instance.processor->process(data), kResultOk);
        events.events.clear();
        ASSERT_EQ(expected.size(), buffers.samples.size());
        for (size_t channel = 0; channel < expected.size(); ++channel)
            for (int32 i = 0; i < kBlock; ++i)
                // The engines of one process share their random source, so two instances
                // differ by the smallest of amounts.
                ASSERT_NEAR(buffers.samples[channel][i], expected[channel][i], 1e-5f)
                    << "block " << block << " channel " << channel << " sample " << i;
    }
    vst2.stop();
}
