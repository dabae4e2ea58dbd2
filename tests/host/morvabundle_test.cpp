// Drives the built Morva.vst3 from outside, the way a VST 3 host loads and runs it.

#include "allocationcounter.h"
#include "hostprocessing.h"
#include "morvaparameterrows.h"
#include "propertylist.h"
#include "vst2host.h"
#include "vst3module.h"

#include "pluginterfaces/vst/ivstattributes.h"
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
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// The block size, in frames, that most tests set up and process with: about 2.7 ms at 48 kHz. VST
// 3 fixes the largest block at setup, so a test that renders more frames per call must pass its
// own size to Instance::start.
constexpr int32 kBlock = 128;

// Keeps the low byte of each UTF-16 unit, so the result is right for ASCII text only. The text
// must be non-null and end with a zero unit; an empty one gives an empty string.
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
    // A constructor cannot use a fatal assertion to stop its test, so a failure here only leaves
    // members null or initialized false. Each test therefore has to check ok() before it touches a
    // pointer.
    explicit Instance(IPluginFactory* factory, const TUID cid)
    {
        void* made = nullptr;
        TUID iid;
        IComponent::iid.toTUID(iid);
        // The interface types both identifiers as strings, but they are 16 raw bytes that may
        // contain zeros, hence the casts and no string handling.
        if (factory->createInstance(reinterpret_cast<FIDString>(cid), reinterpret_cast<FIDString>(iid),
                                    &made) != kResultOk)
            return;
        component = static_cast<IComponent*>(made);
        // Both faces are asked of the component itself, which works only while one object is both
        // processor and controller. Each successful query adds a reference, so up to three are
        // held and the destructor gives back each one separately.
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
        initialized = component->initialize(&hostApplication) == kResultOk;
        if (controller)
            controller->setComponentHandler(&handler);
    }
    // The order matters: the controller lets go of the handler first, terminate comes before the
    // last release, and it is called only when initialize succeeded. An instance that was only
    // partly made passes through with its null faces skipped.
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

    // VST 3 takes a setup only while the component is inactive, so it comes before setActive, and
    // setProcessing comes last. The fatal assertions leave this function alone: after a failed
    // setup the calling test still runs on, with the failure recorded.
    void start(int32 block = kBlock)
    {
        ProcessSetup setup{kRealtime, kSample32, block, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        processor->setProcessing(true);
    }

    // The component and controller are given the addresses of these two objects, so both must
    // outlive them. As members they are destroyed only after the destructor's body has detached,
    // terminated and released everything.
    HostApplication hostApplication;
    RecordingComponentHandler handler;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    bool initialized = false;
};

// Each test gets a fresh temporary home, the bundle loaded into it, the factory and the identifier
// of class 0. Instances are locals of the test bodies, so they are gone before TearDown unloads
// the code they run.
class MorvaBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/morva-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        // The variables must be set before the module is loaded, or it could look for its folders
        // and preferences in the home of whoever runs the tests.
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
        // Unloading comes first, so that whatever the module does on its way out still finds the
        // test's home. The variables are removed afterwards, not set back to values they may have
        // had before the run.
        module.unload();
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            unsetenv(variable);
        std::filesystem::remove_all(home);
    }

    // What the plug-in object reports through its VST 2.4 face.
    int32 objectParameterCount()
    {
        // The module is loaded just for this call. A failed load is reported with EXPECT, because
        // ASSERT cannot be used in a function that returns a value, and the caller gets -1 if
        // there is no effect.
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
    // Both lists are indexed by parameter number, so fresh[i] and names[i] belong together. The
    // values have to be read before start, which opens the plug-in and lets it load its bank. When
    // there is no effect both lists come back empty, which the size checks in the tests then
    // catch.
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
    // The entry returns the factory with a reference for the caller, which is why this pointer is
    // released below although it equals the fixture's own.
    IPluginFactory* again = getFactory();
    EXPECT_EQ(again, factory) << "one factory per process";
    again->release();

    // Entries nest; an exit without an entry is refused.
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module.getHandle(), "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(module.getHandle(), "ModuleExit"));
    auto oldEntry = reinterpret_cast<bool (*)(void*)>(dlsym(module.getHandle(), "bundleEntry"));
    auto oldExit = reinterpret_cast<bool (*)()>(dlsym(module.getHandle(), "bundleExit"));
    // The results fix the count the old and new names share. It stands at 1 from the loader; this
    // entry makes it 2, bundleExit 1 and ModuleExit 0, so the next exit under either name is
    // refused. The last line brings it back to 1. Dropping that line would leave the exit in
    // TearDown without its entry.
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
    // This is the interface's value for a class that may be instantiated any number of times.
    EXPECT_EQ(basic.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(basic.category, "Audio Module Class");
    EXPECT_STREQ(basic.name, "Morva");
    // Just past the end and just below zero: both sides of the index check, as the only valid
    // index is 0.
    EXPECT_NE(factory->getClassInfo(1, &basic), kResultOk);
    EXPECT_NE(factory->getClassInfo(-1, &basic), kResultOk);

    IPluginFactory3* factory3 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
    PClassInfo2 info2{};
    ASSERT_EQ(factory3->getClassInfo2(0, &info2), kResultOk);
    // The same class is read through the basic, the extended and the Unicode record, which have to
    // agree, since a host may use whichever of them it knows.
    EXPECT_EQ(std::memcmp(info2.cid, cid, sizeof(TUID)), 0);
    // No flag means the class is not marked as distributable, so a host may not run processor and
    // controller apart. That fits Instance, which asks one object for both.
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
    // Flipping one bit of the last byte gives the nearest possible wrong identifier, so a
    // comparison that stops short of all 16 bytes would be caught.
    other[15] ^= 1;
    TUID iid;
    IComponent::iid.toTUID(iid);
    // The pointer starts as a non-null value so that the check below proves the factory clears it
    // on refusal. Starting from null, it would pass even if the factory left it alone.
    void* made = reinterpret_cast<void*>(1);
    EXPECT_NE(
        factory->createInstance(reinterpret_cast<FIDString>(other), reinterpret_cast<FIDString>(iid), &made),
        kResultOk);
    EXPECT_EQ(made, nullptr);
}

TEST_F(MorvaBundle, RegistersBusesAndParameters)
{
    // The number of parameters of the plug-in object is read from the VST 2.4 module and not
    // written here, so the tables can grow without breaking this test. The object's parameters
    // take the indexes from 0; the MIDI controllers follow directly after them.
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
    // The 1040 controller parameters are 8 channels of 130 controllers each, matching the eight
    // channels of the event bus. Their identifiers run without gaps from 11150 to 11150 + 1039 =
    // 12189.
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
    // An identifier is 11150 + 130 * channel + controller. Pitch bend is controller 129, so on
    // channel index 1 it gives 11150 + 130 + 129 = 11409. Program change is number 130, one past
    // the controllers each channel has, and must be refused: computed all the same, it would land
    // on controller 0 of the next channel.
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 1, ControllerNumbers::kPitchBend, id), kResultTrue);
    EXPECT_EQ(id, 11409u);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, ControllerNumbers::kCtrlProgramChange, id),
              kResultFalse);
    mapping->release();
}

// VST 3 wants a title on every parameter; rows the tables leave unnamed are hidden from lists.
TEST_F(MorvaBundle, EveryParameterHasATitleAndUnnamedRowsAreHidden)
{
    // The names from the VST 2.4 face tell which rows are unnamed. Below names.size() an index
    // means the same row in both formats; above it come the 1040 controllers, which only need some
    // title.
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
        // An unnamed row must carry the hidden flag and nothing else, so it cannot be automated
        // either. A named row must show exactly its VST 2.4 name and be open to automation.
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
    // The set drops duplicates, so two hidden rows sharing a title would make it smaller than the
    // count.
    EXPECT_EQ(hiddenTitles.size(), hidden) << "each hidden row is told apart by its title";
    ParameterInfo info{};
    ASSERT_EQ(instance.controller->getParameterInfo(0, info), kResultTrue);
    // The first and last of the object's parameters show how made-up titles count: parts from 1,
    // rows from 0 within their own section.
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
    // The lambda returns a value, so it reports with EXPECT. If the call fails, the zeroed record
    // gives a default of 0.0 and the comparison in the caller is likely to fail as well.
    auto defaultOf = [&](int32 index)
    {
        ParameterInfo info{};
        EXPECT_EQ(instance.controller->getParameterInfo(index, info), kResultTrue);
        return info.defaultNormalizedValue;
    };
    // By name, in every part that has the row. A new program plays its first part only.
    const struct
    {
        // Defaults are written as a step over the last step of the row: 48.0 / 96.0 is step 48 of
        // 0 to 96, or 0.5. The two value columns differ only for "Part Active", which is on in the
        // first part and off in the others.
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
                // The increment yields the count before this match, so the first row of that name
                // in index order gets the first part's value and each later one gets the value for
                // the other parts.
                const double expected = found++ == 0 ? row.firstPart : row.otherParts;
                EXPECT_NEAR(defaultOf(static_cast<int32>(index)), expected, 1e-6) << row.name << " " << index;
            }
        // Without this, a renamed or mistyped row would match nothing and pass unchecked.
        EXPECT_GT(found, 0) << row.name;
    }
    // Exact equality holds because a float converts to double without loss. The declared default
    // must be the very value a program has before the bank is loaded, with no rounding on the way.
    for (size_t index = 0; index < face.fresh.size(); ++index)
        ASSERT_EQ(defaultOf(static_cast<int32>(index)), static_cast<double>(face.fresh[index])) << index;
    for (int32 index = static_cast<int32>(face.fresh.size());
         index < instance.controller->getParameterCount(); ++index)
        ASSERT_EQ(defaultOf(index), 0.0) << "controller " << index;
}

// Block 0 carries a note-on and a controller change, block 4 the note-off, and the others no input
// at all. Only finite output is asked for here; level and routing are the business of the tests
// below.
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
        // The lists are reused and the process data points at them, so leaving them filled would
        // send the same note and controller change again with each following block.
        events.events.clear();
        changes.clear();
    }
    // Stopping mirrors Instance::start: processing ends before the component is deactivated.
    instance.processor->setProcessing(false);
    instance.component->setActive(false);
}

// Buffers a host may hand over, before its setup and after: no buses, a bus without channel
// pointers, a channel without a buffer, a count of no channels or below.
TEST_F(MorvaBundle, OddBuffersAreServedSafely)
{
    struct Case
    {
        const char* what;
        // These fields shape the output record: the bus count claimed, whether the bus array, the
        // channel pointers and the right channel's buffer are there, and the channel count
        // claimed. Counts and pointers may contradict each other, as in "no buses", which claims
        // four buses with a null array.
        int32 numOutputs;
        bool buses;
        bool pointers;
        bool right;
        int32 channels;
    };
    const Case cases[] = {
        {"no buses", 4, false, false, false, 2},     {"no channel pointers", 1, true, false, false, 2},
        {"no right channel", 1, true, true, false, 2}, {"no channels", 1, true, true, true, 0},
        {"a negative count", 1, true, true, true, -1}, {"a negative bus count", -1, true, true, true, 2},
    };
    // Each case runs twice, each time on a new instance: once merely initialized, without setup or
    // activation, and once started. A new instance per case keeps a note or state left by one case
    // from hiding the fault of another.
    for (bool setUp : {false, true})
        for (const Case& c : cases)
        {
            Instance instance(factory, cid);
            ASSERT_TRUE(instance.ok());
            if (setUp)
                instance.start();
            std::vector<float> left(kBlock, 1.0f);
            std::vector<float> right(kBlock, 1.0f);
            float* pointers[2] = {left.data(), c.right ? right.data() : nullptr};
            // There is one bus record behind the outputs pointer. A new case that claims more than
            // one bus must therefore leave the array null, or the plug-in would be entitled to
            // read past this record.
            AudioBusBuffers bus{};
            bus.numChannels = c.channels;
            bus.channelBuffers32 = c.pointers ? pointers : nullptr;
            EventList events;
            events.noteOn(0, 60, 0.8f);
            ProcessData data{};
            data.symbolicSampleSize = kSample32;
            data.numSamples = kBlock;
            data.numOutputs = c.numOutputs;
            data.outputs = c.buses ? &bus : nullptr;
            data.inputEvents = &events;
            EXPECT_EQ(instance.processor->process(data), kResultOk) << c.what;
            // Only the left buffer is looked at. It was filled with 1.0, so it also passes where
            // the plug-in rightly writes nothing; the result code and surviving the call are the
            // real checks in those cases.
            EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float x) { return std::isfinite(x); })) << c.what;
        }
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
    // Channels count from 0 in VST 3 events, so this is MIDI channel 1. The event is cleared after
    // the first block and the note is then held through all 32 blocks, 4096 frames or about 85 ms.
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
    // 1e-6 is -120 dB against full scale and the note must reach 1e-3, or -60 dB, so a note that
    // leaks into another pair stands out clearly from the noise floor.
    EXPECT_LT(peaks[1], 1e-6f);
    EXPECT_LT(peaks[2], 1e-6f);
    EXPECT_LT(peaks[3], 1e-6f);
}

// A host that deactivates and reactivates (a reset, another audio device, another rate) sends
// no note-offs for what sounded: afterwards only the noise floor is left, and the next note
// sounds at the new rate.
TEST_F(MorvaBundle, ReactivationEndsTheNotesThatSounded)
{
    struct Case
    {
        const char* what;
        double rate; // 0: no new setup between the activations
    };
    const Case cases[] = {
        {"the same setup", 0.0}, {"44.1 kHz", 44100.0}, {"96 kHz", 96000.0}, {"192 kHz", 192000.0}};
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start();
    ProcessBuffers buffers(4, kBlock);
    // Renders 8 blocks and returns the highest peak over all four buses. Events are cleared once
    // sent, so a note starts in the first block only; a null list renders with no input, to hear
    // what is left over.
    auto loudest = [&](EventList* events)
    {
        float peak = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            ProcessData& data = buffers.data(kBlock);
            data.inputEvents = events;
            EXPECT_EQ(instance.processor->process(data), kResultOk);
            if (events)
                events->events.clear();
            for (int32 bus = 0; bus < 4; ++bus)
                peak = std::max(peak, buffers.peak(bus, kBlock));
        }
        return peak;
    };
    // The cases share one instance, so their order counts: each note sounds at the rate the case
    // before it left. That is 48 kHz for the first two, 44.1 kHz for the third and 96 kHz for the
    // fourth. This is how a note at a new rate gets checked.
    for (const Case& c : cases)
    {
        EventList note;
        note.noteOn(0, 60, 0.8f);
        EXPECT_GT(loudest(&note), 1e-3f) << c.what;
        // No note-off is sent before this stop, on purpose: the instrument itself has to drop the
        // held note. A new rate can be set only now, between setActive(false) and setActive(true).
        instance.processor->setProcessing(false);
        instance.component->setActive(false);
        if (c.rate > 0.0)
        {
            ProcessSetup setup{kRealtime, kSample32, kBlock, c.rate};
            ASSERT_EQ(instance.processor->setupProcessing(setup), kResultOk) << c.what;
        }
        ASSERT_EQ(instance.component->setActive(true), kResultOk);
        instance.processor->setProcessing(true);
        EXPECT_LT(loudest(nullptr), 1e-6f) << c.what;
    }
}

// A host's automation of part 1's volume reaches the sound through a parameter queue: the
// same note, with and without it.
TEST_F(MorvaBundle, AutomationThroughAQueueChangesTheSound)
{
    // Each call plays on its own instance, so the volume change of one run cannot reach the other.
    // Comparing the two runs makes the check independent of how loud the program happens to be.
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
        // 375 blocks of 128 frames make exactly 48000 frames, one second.
        for (int block = 0; block * kBlock < 48000; ++block)
        {
            // Block 8 starts at frame 1024, about 21 ms into the note, so the change has to act on
            // a note already sounding and not just on the next one.
            if (automate && block == 8)
                changes.add(132, 0.0, 0); // "Part Volume" of part 1
            ProcessData& data = buffers.data(kBlock);
            data.inputEvents = &events;
            data.inputParameterChanges = &changes;
            EXPECT_EQ(instance.processor->process(data), kResultOk);
            events.events.clear();
            changes.clear();
            // The peak is taken from block 343 on, because 344 * 128 = 44032 is the first block
            // end to reach 44000. Those last 32 blocks, about 85 ms, lie long after the change, so
            // anything rendered before it, or a smoothed fade, does not count.
            if ((block + 1) * kBlock >= 44000)
                peak = std::max(peak, buffers.peak(0, kBlock));
        }
        return peak;
    };
    const float untouched = play(false);
    const float automated = play(true);
    EXPECT_GT(untouched, 1e-3f);
    // One hundredth of the untouched peak is a drop of 40 dB, which leaves room for the noise
    // floor where a comparison with zero would not.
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
        // Each block gets 300 inputs at offsets 0 to 99, inside its 128 frames: object parameters
        // 0 to 99, controllers 0 to 99 of channel 1, and notes on four channels. From i = 48 on
        // the channel and key pairs repeat (48 gives channel 0, key 36, like 0) and no note-off is
        // ever sent, so voices keep being demanded.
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
            // The scope encloses process alone. Filling the lists and reporting a failure may
            // allocate, and the count has to be read before the scope ends.
            AllocationScope scope;
            instance.processor->process(data);
            allocations = scope.count();
        }
        EXPECT_EQ(allocations, 0u) << "block " << block;
        // The song position moves on by one block, so the plug-in sees the transport running
        // without jumps.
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
        // A state begins with a 12-byte header, so anything above 12 means that a body follows.
        EXPECT_GT(saved.getSize(), 12);
    }
    Instance restored(factory, cid);
    ASSERT_TRUE(restored.ok());
    // Writing left the position at the end of the stream; without the rewind setState would find
    // nothing to read.
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(restored.component->setState(&saved), kResultOk);
    MemoryStream again;
    ASSERT_EQ(restored.component->getState(&again), kResultOk);
    ASSERT_EQ(again.getSize(), saved.getSize());
    EXPECT_EQ(std::memcmp(again.getData(), saved.getData(), static_cast<size_t>(saved.getSize())), 0);

    // The cuts are an empty stream, one that ends inside the header, a header with no body, and a
    // body that lacks its last byte. All must be refused, and the comparison after the loop shows
    // that none of them was applied in part.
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
    // Skips the header without checking its magic, version or length and parses all that follows.
    // A stream of 12 bytes or less, or a body that does not parse, gives an empty list, so callers
    // see missing entries and not an error.
    constexpr size_t kStreamHeader = 12;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
    const auto size = static_cast<size_t>(stream.getSize());
    if (size <= kStreamHeader)
        return PropertyList();
    std::optional<PropertyList> parsed = PropertyList::parse(bytes + kStreamHeader, size - kStreamHeader);
    return parsed ? std::move(*parsed) : PropertyList();
}

// Builds a complete state around a dictionary and rewinds the stream, ready for setState. The
// magic comes first, then version 1 and the body length, each as four bytes with the lowest first:
// a body of 300 bytes (0x012C) is written as 2C 01 00 00.
void writeState(MemoryStream& stream, const PropertyList& dictionary)
{
    const std::vector<uint8_t> body = dictionary.toBinary();
    const auto length = static_cast<uint32_t>(body.size());
    uint8_t header[12] = {'M', 'r', 'v', 'S', 1, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        header[8 + k] = static_cast<uint8_t>(length >> (8 * k));
    stream.write(header, sizeof header, nullptr);
    // The interface takes a non-const pointer for writing, though it only reads from it, hence the
    // cast.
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
    // In UTF-8 the first name takes 21 bytes and fits. The second takes 24, which is too long, and
    // its last character fills the final two; the cut must remove both, leaving 22 bytes and never
    // 23 with half a character.
    for (const Case& c : {Case{"Warme Streicher \u03A8\u2713", "Warme Streicher \u03A8\u2713"},
                          Case{"Sanfte Fl\u00F6te am Abend\u00E9", "Sanfte Fl\u00F6te am Abend"}})
    {
        // Each case starts from the untouched dictionary, so only the name differs from a state
        // the instrument wrote itself.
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
    // Both plug-ins render in step, block by block. The note starts at offset 7 of block 1 and
    // ends at offset 3 of block 9, so an event moved to the block's start, or to the wrong block,
    // would show in the comparison.
    for (int block = 0; block < 16; ++block)
    {
        if (block == 1)
        {
            vst2.sendMidi({Vst2Host::midiEvent(0x90, 64, 100, 7)});
            // VST 3 carries velocity as 0 to 1, so velocity 100 of the VST 2.4 event has to be
            // given as 100 / 127 for the two notes to be equal.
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
        // The four stereo buses are compared as one flat list of channels, in the order of the VST
        // 2.4 outputs. The size check keeps the loop below from reading past either list.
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

namespace
{
// The length is passed explicitly because a state is binary and holds zero bytes, at which a
// string built from the bare pointer would end.
std::string bytesOf(const MemoryStream& stream)
{
    return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

// Returning the state as a string lets tests compare whole states with == and pass them back to
// giveState. A failed getState is recorded and whatever the stream holds is returned.
std::string stateOf(IComponent* component)
{
    MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return bytesOf(stream);
}

// The program's values a state holds, without the number of the program they were read from.
std::vector<uint8_t> programValuesOf(const std::string& state)
{
    // The last byte of the "data" entry is the program number. It is dropped here so that equal
    // values compare equal whichever program they came from; stateData further down keeps it.
    MemoryStream stream(const_cast<char*>(state.data()), static_cast<TSize>(state.size()));
    std::vector<uint8_t> data;
    dictionaryOf(stream).getData("data", data);
    if (!data.empty())
        data.pop_back();
    return data;
}

// The stream is laid over the string's own memory, without a copy, and starts at position 0. The
// cast is acceptable because setState only reads from it.
tresult giveState(IComponent* component, const std::string& bytes)
{
    MemoryStream stream(const_cast<char*>(bytes.data()), static_cast<TSize>(bytes.size()));
    return component->setState(&stream);
}

void processOne(Instance& instance, int32 block, ParameterChanges* changes, EventList* events,
                ParameterChanges* output = nullptr)
{
    // Buffers are made anew for every call and the audio is thrown away: this is for delivering
    // changes and events, not for listening or for counting allocations. The block must not exceed
    // the size the instance was started with. The caller's lists are not cleared, so passing one
    // twice sends it twice.
    ProcessBuffers buffers(4, block);
    ProcessData& data = buffers.data(block);
    data.inputParameterChanges = changes;
    data.inputEvents = events;
    data.outputParameterChanges = output;
    EXPECT_EQ(instance.processor->process(data), kResultOk);
}
} // namespace

// A host reads the state while it plays (autosave, undo, project snapshots) and writes it back:
// meanwhile the audio thread renders every block in real time, with the note it holds still
// sounding through the reads, allocating and locking nothing, and each read gives exactly the
// parameters set last. The instrument's noise floor keeps every block it renders from being
// all zeros, so such a block is one it was kept from rendering.
TEST_F(MorvaBundle, StateCallsWhilePlayingCostTheAudioNothing)
{
    // 512 frames at 48 kHz last about 10.7 ms, which is the time the audio thread has for each
    // block.
    constexpr int32 kRealtimeBlock = 512;
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start(kRealtimeBlock);
    // Two states to write: the instance's own, and the same with part 1's volume turned down.
    const std::string first = stateOf(instance.component);
    ParameterChanges quieter;
    quieter.add(kRowPartVolume, 40.0 / 127.0);
    processOne(instance, kRealtimeBlock, &quieter, nullptr);
    const std::string second = stateOf(instance.component);
    ASSERT_NE(first, second);
    // The instance goes back to the first state before the threads start, as each read below is
    // compared with it.
    ASSERT_EQ(giveState(instance.component, first), kResultOk);

    struct Block
    {
        // One record per rendered block, judged after the thread has ended: whether all channels
        // were zero, the peak on the first bus where the note plays, the allocations and locks
        // counted inside process, and the time process took.
        bool silent;
        float notePeak;
        size_t allocations;
        size_t locks;
        double seconds;
    };
    std::vector<Block> blocks;
    // Reserved up front so that the recording never reallocates in the audio thread. 8192 blocks
    // last about 87 seconds, and when the space is used up further blocks are simply not recorded.
    // Until the thread is joined only that thread may touch this vector; the main thread reads the
    // rendered counter instead.
    blocks.reserve(8192);
    std::atomic<bool> playing{true};
    std::atomic<size_t> rendered{0};
    std::thread audio(
        [&]
        {
            ProcessBuffers buffers(4, kRealtimeBlock);
            EventList events;
            events.events.reserve(4);
            // The note-on goes out with the first block and the list is then cleared, so one note
            // is held for the whole test.
            events.noteOn(0, 60, 0.8f);
            using Clock = std::chrono::steady_clock;
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(kRealtimeBlock) / 48000.0));
            auto due = Clock::now();
            while (playing.load() || blocks.size() < 8)
            {
                ProcessData& data = buffers.data(kRealtimeBlock);
                data.inputEvents = &events;
                const auto begin = Clock::now();
                size_t allocations = 0;
                size_t locks = 0;
                {
                    // Only process lies inside the scope, since the bookkeeping around it is the
                    // test's own and must not be charged to the instrument.
                    AllocationScope scope;
                    instance.processor->process(data);
                    allocations = scope.count();
                    locks = scope.lockCount();
                }
                const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
                events.events.clear();
                bool silent = true;
                for (const auto& channel : buffers.samples)
                    silent = silent &&
                             std::all_of(channel.begin(), channel.end(), [](float x) { return x == 0.0f; });
                if (blocks.size() < blocks.capacity())
                    blocks.push_back({silent, buffers.peak(0, kRealtimeBlock), allocations, locks, seconds});
                rendered.store(blocks.size(), std::memory_order_release);
                // The next due time is counted from the last due time and not from now, so delays
                // do not add up. After a late block sleep_until returns at once and the thread
                // catches up.
                due += period;
                std::this_thread::sleep_until(due);
            }
        });
    while (rendered.load(std::memory_order_acquire) == 0)
        std::this_thread::yield();
    // The note's attack, then reads only: they leave what sounds alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The two readings of the counter bound the blocks rendered while the state was being read:
    // indexes from readsBegin up to, but not including, readsEnd.
    const size_t readsBegin = rendered.load(std::memory_order_acquire);
    constexpr int kReads = 200;
    int differingReads = 0;
    for (int n = 0; n < kReads; ++n)
    {
        // Nothing changes a parameter during this phase, so every read must equal the first state
        // byte for byte.
        differingReads += stateOf(instance.component) != first;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const size_t readsEnd = rendered.load(std::memory_order_acquire);
    // Then writes, each read back at once.
    constexpr int kWrites = 100;
    int differingWrites = 0;
    for (int n = 0; n < kWrites; ++n)
    {
        // Even turns write the first state and odd ones the quieter one, so every write after the
        // first changes something. With about a millisecond between turns several of them fall
        // within one block, so the state read back must be the new one even before the audio
        // thread has run again.
        const std::string& given = n % 2 ? second : first;
        EXPECT_EQ(giveState(instance.component, given), kResultOk);
        differingWrites += stateOf(instance.component) != given;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The join has to come before the vector is read below; it also makes the thread's last
    // records visible here.
    playing = false;
    audio.join();

    EXPECT_EQ(differingReads, 0) << "of " << kReads << " reads";
    EXPECT_EQ(differingWrites, 0) << "of " << kWrites << " writes read back";
    // 200 reads with at least 1 ms of sleep each take 200 ms or more, time for some 18 blocks. If
    // fewer than 9 were rendered, the test would say little about reads and audio running
    // together.
    ASSERT_GT(readsEnd - readsBegin, 8u) << "the reads overlapped blocks";
    size_t silent = 0;
    size_t quietDuringReads = 0;
    size_t late = 0;
    double longest = 0.0;
    for (size_t k = 0; k < blocks.size(); ++k)
    {
        silent += blocks[k].silent;
        // The level of the note is asked for only while the state is read. Once states are
        // written, a block only has to be other than all zeros.
        if (k >= readsBegin && k < readsEnd)
            quietDuringReads += blocks[k].notePeak < 1e-3f;
        EXPECT_EQ(blocks[k].allocations, 0u) << "block " << k;
        EXPECT_EQ(blocks[k].locks, 0u) << "block " << k;
        late += blocks[k].seconds > double(kRealtimeBlock) / 48000.0;
        longest = std::max(longest, blocks[k].seconds);
    }
    EXPECT_EQ(silent, 0u) << "of " << blocks.size() << " blocks, " << kReads << " reads and " << kWrites
                          << " writes";
    EXPECT_EQ(quietDuringReads, 0u) << "of " << readsEnd - readsBegin << " blocks while the state was read";
    // A busy machine can hold up any block, so the timings go into the test report and are not
    // asserted.
    RecordProperty("blocks", static_cast<int>(blocks.size()));
    RecordProperty("late_blocks", static_cast<int>(late));
    RecordProperty("longest_block_us", static_cast<int>(longest * 1e6));
}

namespace
{
// A host whose preset loader holds its own lock through setState and whose answer to a
// restart waits for that same lock, as one DAW's does: a restart asked for inside would hang.
class LockingHandler : public RecordingComponentHandler
{
public:
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        // Counts the call where a real host would wait for its own lock, so a fault shows as a
        // failed expectation and not as a test that hangs.
        if (loaderHoldsItsLock)
            ++restartsThatWouldHang;
        return RecordingComponentHandler::restartComponent(flags);
    }
    bool loaderHoldsItsLock = false;
    int restartsThatWouldHang = 0;
};
} // namespace

TEST_F(MorvaBundle, LoadingAStateAsksTheHostForNothingInsideSetState)
{
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    LockingHandler host;
    instance.controller->setComponentHandler(&host);
    instance.start();
    const std::string first = stateOf(instance.component);
    // The state of another program, as a user preset holds it.
    const uint8 change[] = {0xC0, 5};
    EventList events;
    events.data(change, sizeof change);
    processOne(instance, kBlock, nullptr, &events);
    const std::string other = stateOf(instance.component);
    ASSERT_NE(first, other);

    for (const std::string* preset : {&first, &other})
    {
        MemoryStream stream(const_cast<char*>(preset->data()), static_cast<TSize>(preset->size()));
        // The flag covers both halves of a preset load as a VST 3 host does it: the component gets
        // the stream, then the controller gets the same stream from the start, hence the seek
        // between them.
        host.loaderHoldsItsLock = true;
        EXPECT_EQ(instance.component->setState(&stream), kResultOk);
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        instance.controller->setComponentState(&stream);
        host.loaderHoldsItsLock = false;
        EXPECT_EQ(host.restartsThatWouldHang, 0);
        EXPECT_EQ(programValuesOf(stateOf(instance.component)), programValuesOf(*preset));
    }
    // The local handler is declared after the instance and so is destroyed before it. The
    // controller has to be given back the instance's own handler first, or it would keep a pointer
    // to an object that is gone.
    instance.controller->setComponentHandler(&instance.handler);
}

// A fresh instance: the host's view of each value starts from the parameter's declared
// default and takes the instrument's own changes from the first block, as hosts keep it.
// That view is then what the instrument loaded (its factory bank, as the VST 2.4 module shows
// it), with no edit and no restart sent.
TEST_F(MorvaBundle, AFreshInstanceTellsTheHostTheValuesItLoaded)
{
    std::vector<float> loaded;
    {
        Vst2Host vst2;
        ASSERT_TRUE(vst2.load(MORVA_MODULE_PATH)) << vst2.getError();
        // These values are read after start, once the bank is loaded, unlike the fresh values of
        // readVst2Face, which are read before it.
        vst2.start(48000.0f, kBlock);
        AEffect* effect = vst2.getEffect();
        for (VstInt32 index = 0; index < effect->numParams; ++index)
            loaded.push_back(effect->getParameter(effect, index));
        vst2.stop();
    }
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start();
    std::vector<double> shown;
    for (size_t index = 0; index < loaded.size(); ++index)
    {
        ParameterInfo info{};
        ASSERT_EQ(instance.controller->getParameterInfo(static_cast<int32>(index), info), kResultTrue);
        shown.push_back(info.defaultNormalizedValue);
    }
    ParameterChanges output;
    processOne(instance, kBlock, nullptr, nullptr, &output);
    // Applies the first block's output as a host would: the last point of a queue is the value
    // that stays. Identifiers below shown.size() are the object's parameters, whose identifier
    // equals their index; those of the MIDI controllers are larger and skipped.
    for (const auto& queue : output.queues)
        if (queue->getParameterId() < shown.size() && !queue->points.empty())
            shown[queue->getParameterId()] = queue->points.back().second;
    int wrong = 0;
    for (size_t index = 0; index < loaded.size(); ++index)
    {
        EXPECT_EQ(instance.controller->getParamNormalized(static_cast<ParamID>(index)), double(loaded[index]))
            << index;
        // Every mismatch is counted, but only the first 8 are printed, so a fault that touches all
        // parameters does not flood the log.
        if (shown[index] != double(loaded[index]) && ++wrong <= 8)
            ADD_FAILURE() << "parameter " << index << ": the host shows " << shown[index] << ", it is "
                          << loaded[index];
    }
    EXPECT_EQ(wrong, 0);
    // The factory bank's first program plays every part.
    for (int32 part = 1; part < 4; ++part)
        EXPECT_EQ(shown[static_cast<size_t>(part * kNumPartParameters + kRowPartActive)], 1.0)
            << "Part Active of part " << part + 1;
    // Edits sent through the handler count as the user's own, so a host could record them as
    // automation. Values that were merely loaded have to arrive through the output queues alone.
    EXPECT_EQ(instance.handler.performCount, 0u);
    EXPECT_TRUE(instance.handler.calls.empty());
}

// Where a host shows a value it shows the one the instrument keeps: a stepped parameter set to
// 0.4321 reads as its step before a reload and after it, and the host's setting is not echoed
// back to it.
TEST_F(MorvaBundle, ValueTextsShowTheStepTheInstrumentKeeps)
{
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start();
    struct Case
    {
        ParamID id;
        double value;
        const char* text;
    };
    constexpr ParamID kVolume = kRowPartVolume;                          // 0-127
    constexpr ParamID kActive2 = kNumPartParameters + kRowPartActive;    // part 2's, off or on
    constexpr ParamID kCategory = kRowCategory;                         // 96 character codes
    // A value goes to the nearest step and is shown as that step. For the volume 0.4321 * 127 =
    // 54.88, so step 55, and 55 / 127 shows as 0.4331. For the category 96 codes make 95 steps:
    // 0.4321 * 95 = 41.05, so step 41, and 41 / 95 shows as 0.4316. The switch turns 0.4321 into 0
    // and 0.6 into 1.
    const Case cases[] = {
        {kVolume, 0.4321, "0.4331"}, // 55
        {kVolume, 55.0 / 127.0, "0.4331"},
        {kVolume, 1.0, "1.0000"},
        {kVolume, 0.0, "0.0000"},
        {kActive2, 0.4321, "0.0000"},
        {kActive2, 0.6, "1.0000"},
        {kCategory, 0.4321, "0.4316"},
        {11150 + 7, 0.4321, "0.4321"}, // a controller of the MIDI map has no steps
    };
    for (const Case& c : cases)
    {
        String128 text{};
        ASSERT_EQ(instance.controller->getParamStringByValue(c.id, c.value, text), kResultTrue) << c.id;
        EXPECT_EQ(narrow(text), c.text) << c.id << " at " << c.value;
    }

    // The host sets part 1's volume to 0.4321, as automation does.
    ParameterChanges output;
    // The first block sends out the values the instance loaded. Rendering it here and clearing the
    // output leaves only what the host's own change causes.
    processOne(instance, kBlock, nullptr, nullptr, &output);
    output.clear();
    instance.handler.calls.clear();
    // A host tells both sides of a change: the controller through this call and the processor
    // through the queue of the next block. The test does the same, so an echo from either side
    // would be seen.
    instance.controller->setParamNormalized(kVolume, 0.4321);
    ParameterChanges changes;
    changes.add(kVolume, 0.4321);
    processOne(instance, kBlock, &changes, nullptr, &output);
    EXPECT_EQ(output.last(kVolume), nullptr) << "the host's own setting is not echoed";
    EXPECT_TRUE(instance.handler.calls.empty());
    auto shownText = [&]
    {
        String128 text{};
        instance.controller->getParamStringByValue(kVolume, instance.controller->getParamNormalized(kVolume),
                                                   text);
        return narrow(text);
    };
    EXPECT_EQ(shownText(), "0.4331");
    // Saving and loading its own state makes the controller take the value the instrument kept, 55
    // / 127, in place of the raw 0.4321 the host had set. The text is the same before and after.
    ASSERT_EQ(giveState(instance.component, stateOf(instance.component)), kResultOk);
    EXPECT_NEAR(instance.controller->getParamNormalized(kVolume), 55.0 / 127.0, 1e-6) << "after a reload";
    EXPECT_EQ(shownText(), "0.4331");
}

// What a host's user types comes back as a value of 0..1 or as a refusal, alike on a comma
// locale; a value outside 0..1 shows as the one kept.
TEST_F(MorvaBundle, TypedValuesAreReadWholeWhateverTheLocale)
{
    // setlocale returns a pointer into storage that the next call may overwrite, so the name is
    // copied before the locale is changed.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    // In this locale the decimal sign is a comma, so a parser that follows the locale would stop
    // at the point in "0.25" and accept "0,5", the reverse of what the table asks.
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where it exists; the cases hold in any locale
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    constexpr ParamID kWheel = 11150 + 1; // a controller of the MIDI map: no steps
    struct Typed
    {
        const char* text;
        bool read;
        double value;
    };
    // Spaces around a number, a plus sign and an exponent are read, and numbers outside 0 to 1 are
    // brought to the nearer end: 5 becomes 1 and -0.5 becomes 0. Text with anything left over,
    // hexadecimal floats, "nan" and an empty text are refused, though C's own number parsing would
    // take the first three at least in part.
    const Typed typed[] = {
        {"0.25", true, 0.25}, {" 0.5\t", true, 0.5}, {"+0.75", true, 0.75}, {"1e-3", true, 0.001},
        {"5", true, 1.0},     {"-0.5", true, 0.0},    {"0,5", false, 0.0},   {"0.5abc", false, 0.0},
        {"0x1p-1", false, 0.0}, {"nan", false, 0.0}, {"", false, 0.0},
    };
    for (const Typed& t : typed)
    {
        String128 text{};
        for (size_t i = 0; t.text[i]; ++i)
            text[i] = static_cast<char16>(t.text[i]);
        // Starts outside 0 to 1, so a call that reports success without writing a value fails the
        // comparison.
        ParamValue value = -1.0;
        EXPECT_EQ(instance.controller->getParamValueByString(kWheel, text, value) == kResultTrue, t.read)
            << "'" << t.text << "'";
        if (t.read)
        {
            EXPECT_DOUBLE_EQ(value, t.value) << "'" << t.text << "'";
        }
    }
    struct Shown
    {
        double value;
        const char* text; // null: refused
    };
    // Negative zero must show without its sign, and NaN, which cannot be brought into the range,
    // must be refused.
    const Shown shown[] = {{0.5, "0.5000"}, {2.0, "1.0000"}, {-1.0, "0.0000"}, {-0.0, "0.0000"},
                           {std::nan(""), nullptr}};
    for (const Shown& s : shown)
    {
        String128 text{};
        const tresult result = instance.controller->getParamStringByValue(kWheel, s.value, text);
        EXPECT_EQ(result == kResultTrue, s.text != nullptr) << s.value;
        if (s.text)
        {
            EXPECT_EQ(narrow(text), s.text) << s.value;
        }
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one in the same program.
    std::setlocale(LC_ALL, locale.c_str());
}

namespace
{
// The size of one program in a bank: 60 bytes ahead of the values, then four bytes for each
// parameter. The name is a field of 28 bytes starting at byte 28 of those 60.
constexpr size_t kProgramBlock = 60 + 4 * size_t(kNumProgramParameters);

// The values of program `number` in a bank chunk, or nothing when the data is no bank.
std::vector<uint8_t> bankValues(const std::vector<uint8_t>& bank, size_t number)
{
    // Program 2, for example, has its values at 2 * kProgramBlock + 60, and they run to the end of
    // its block. A bank too short to hold the whole block gives an empty vector, which is also
    // what a chunk with a single program gives, as it has no 60 bytes in front.
    const size_t begin = number * kProgramBlock + 60;
    if (bank.size() < (number + 1) * kProgramBlock)
        return {};
    return std::vector<uint8_t>(bank.begin() + std::ptrdiff_t(begin), bank.begin() + std::ptrdiff_t(begin + kProgramBlock - 60));
}

std::string bankName(const std::vector<uint8_t>& bank, size_t number)
{
    const size_t begin = number * kProgramBlock + 28;
    if (bank.size() < begin + 28)
        return {};
    // The length is bounded by the 28 bytes of the field, so a name that fills it without a
    // closing zero does not run on into the bytes behind.
    return std::string(reinterpret_cast<const char*>(bank.data() + begin), strnlen(reinterpret_cast<const char*>(bank.data() + begin), 28));
}

std::vector<uint8_t> stateData(const std::string& state)
{
    MemoryStream stream(const_cast<char*>(state.data()), static_cast<TSize>(state.size()));
    std::vector<uint8_t> data;
    dictionaryOf(stream).getData("data", data);
    return data;
}

std::string stateName(const std::string& state)
{
    MemoryStream stream(const_cast<char*>(state.data()), static_cast<TSize>(state.size()));
    std::string name;
    dictionaryOf(stream).getString("name", name);
    return name;
}

// Sends a program change on channel 1 and renders one block, after which the program is current.
// The number counts from 0 and must stay below 128, the range of a MIDI data byte.
void selectProgram(Instance& instance, uint8 number)
{
    EventList events;
    const uint8 change[] = {0xC0, number};
    events.data(change, sizeof change);
    processOne(instance, kBlock, nullptr, &events);
}
} // namespace

// A session keeps the musician's work on every slot: the state of an instance on program 40,
// with edits made in slots 10 and 20, comes back whole in a fresh instance, program number
// and all.
TEST_F(MorvaBundle, TheStateKeepsTheWholeBankAndTheProgramNumber)
{
    std::string saved;
    {
        Instance instance(factory, cid);
        ASSERT_TRUE(instance.ok());
        instance.start();
        for (uint8 slot : {uint8(10), uint8(20)})
        {
            // The selection gets a block of its own before the edit, so the edit surely lands in
            // the chosen slot. Each slot gets its own number as volume, 10 / 127 and 20 / 127, so
            // mixed-up slots would be noticed.
            selectProgram(instance, slot);
            ParameterChanges edit;
            edit.add(kRowPartVolume, slot / 127.0);
            processOne(instance, kBlock, &edit, nullptr);
        }
        selectProgram(instance, 40);
        saved = stateOf(instance.component);
    }
    const std::vector<uint8_t> bank = stateData(saved);
    ASSERT_FALSE(bank.empty());
    EXPECT_EQ(bank.back(), 40);
    EXPECT_EQ(stateName(saved), bankName(bank, 40));

    Instance fresh(factory, cid);
    ASSERT_TRUE(fresh.ok());
    fresh.start();
    const std::vector<uint8_t> factoryBank = stateData(stateOf(fresh.component));
    // Program 40 was current when the state was saved, so finding the edits in slots 10 and 20
    // shows that the bank keeps work on programs left behind. The comparison needs the factory
    // bank of an instance nobody has edited.
    for (size_t slot : {size_t(10), size_t(20)})
        ASSERT_NE(bankValues(factoryBank, slot), bankValues(bank, slot)) << "slot " << slot << " was edited";
    EXPECT_EQ(bankValues(factoryBank, 30), bankValues(bank, 30)) << "slot 30 was not";
    for (size_t slot : {size_t(10), size_t(20)})
    {
        const std::vector<uint8_t> values = bankValues(bank, slot);
        ASSERT_FALSE(values.empty());
        const uint8_t* bytes = values.data() + 4 * kRowPartVolume;
        // Values are stored as 32-bit floats with the highest byte first. The bytes are put
        // together by shifts and the bits copied into a float, which gives the same result
        // whatever the byte order of the machine.
        const uint32_t bits = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
        float volume = 0.0f;
        std::memcpy(&volume, &bits, sizeof volume);
        EXPECT_NEAR(volume, slot / 127.0, 1e-6) << "slot " << slot;
    }
    ASSERT_EQ(giveState(fresh.component, saved), kResultOk);
    EXPECT_EQ(stateOf(fresh.component), saved);
}

// A state written by the earlier form, one program's chunk, still restores into the current
// program with its name.
TEST_F(MorvaBundle, AnEarlierProgramStateStillRestores)
{
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    MemoryStream current;
    ASSERT_EQ(instance.component->getState(&current), kResultOk);
    PropertyList earlier = dictionaryOf(current);
    std::vector<uint8_t> bank;
    ASSERT_TRUE(earlier.getData("data", bank));
    // The earlier form is made from the values of slot 77 followed by one byte with the program
    // number, and goes into an otherwise current state under a new name.
    std::vector<uint8_t> program = bankValues(bank, 77);
    ASSERT_EQ(program.size(), 4 * size_t(kNumProgramParameters));
    program.push_back(77);
    ASSERT_TRUE(earlier.setData("data", program.data(), program.size()));
    ASSERT_TRUE(earlier.setString("name", "Earlier Form"));
    MemoryStream stream;
    writeState(stream, earlier);
    ASSERT_EQ(instance.component->setState(&stream), kResultOk);

    const std::string after = stateOf(instance.component);
    const std::vector<uint8_t> restored = stateData(after);
    ASSERT_FALSE(restored.empty());
    // The values have to land in the program that is current, not in slot 77 they were taken from,
    // so the slot to look at is read from the last byte of the state after the restore.
    const size_t selected = restored.back();
    EXPECT_EQ(bankValues(restored, selected), bankValues(bank, 77));
    EXPECT_EQ(bankName(restored, selected), "Earlier Form");
    EXPECT_EQ(stateName(after), "Earlier Form");
    // A write to a wrong slot, or a reset of the whole bank, would show here: each of the other
    // 127 programs must be as it was.
    for (size_t slot = 0; slot < 128; ++slot)
    {
        if (slot == selected)
            continue;
        ASSERT_EQ(bankValues(restored, slot), bankValues(bank, slot)) << "slot " << slot << " is left alone";
    }
}

// An autosave beside the window: two threads read the state while a note plays; every copy is
// what a single reader got, names its own program, and no block goes silent.
TEST_F(MorvaBundle, TwoThreadsReadTheStateWhileItPlays)
{
    constexpr int32 kRealtimeBlock = 512;
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    instance.start(kRealtimeBlock);
    // Taken before any thread runs. No reader changes anything and the note is not part of the
    // state, so every later copy must equal this one.
    const std::string single = stateOf(instance.component);
    std::atomic<bool> playing{true};
    std::atomic<bool> stopping{false};
    std::atomic<size_t> silent{0};
    std::atomic<size_t> blocks{0};
    std::thread audio(
        [&]
        {
            ProcessBuffers buffers(4, kRealtimeBlock);
            EventList events;
            events.noteOn(0, 60, 0.8f);
            using Clock = std::chrono::steady_clock;
            const auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(kRealtimeBlock) / 48000.0));
            auto due = Clock::now();
            while (playing.load())
            {
                ProcessData& data = buffers.data(kRealtimeBlock);
                data.inputEvents = &events;
                instance.processor->process(data);
                events.events.clear();
                bool quiet = true;
                for (const auto& channel : buffers.samples)
                    quiet = quiet && std::all_of(channel.begin(), channel.end(), [](float x) { return x == 0.0f; });
                silent += quiet;
                ++blocks;
                due += period;
                std::this_thread::sleep_until(due);
            }
        });
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 2; ++reader)
        readers.emplace_back(
            [&]
            {
                // For a second, and at least twice each, so the two overlap.
                for (int own = 0; !stopping.load() || own < 2; ++own)
                {
                    // Each reader has a stream of its own, so getState is the only thing the two
                    // share. Results are counted in atomics and judged after the joins.
                    MemoryStream stream;
                    const bool read = instance.component->getState(&stream) == kResultOk;
                    wrong += !read || bytesOf(stream) != single;
                    ++reads;
                }
            });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The readers are stopped and joined first, while the audio still runs, so that even their
    // last reads fall beside a playing instrument.
    stopping = true;
    for (std::thread& reader : readers)
        reader.join();
    playing = false;
    audio.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_EQ(silent.load(), 0u) << "of " << blocks.load() << " blocks";
}

namespace
{
// A stream that carries a host's mark of what the state is for.
class MarkedStream : public MemoryStream, public IStreamAttributes
{
public:
    explicit MarkedStream(const char* stateType)
    {
        String128 wide{};
        // Stops at 127 characters, leaving the last unit of the zeroed array as the terminator.
        for (size_t i = 0; stateType[i] && i < 127; ++i)
            wide[i] = static_cast<char16>(stateType[i]);
        attributes->setString("StateType", wide);
    }
    // Only the attribute interface is answered here; everything else goes on to MemoryStream. No
    // reference is added, in line with the fixed counts below.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IStreamAttributes::iid))
        {
            *obj = static_cast<IStreamAttributes*>(this);
            return kResultOk;
        }
        return MemoryStream::queryInterface(iid, obj);
    }
    // The stream lives on the test's stack, so the count is fixed at 1 and a release by the
    // plug-in can never delete it. Overriding both methods here also settles them for both base
    // classes.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API getFileName(String128) override { return kNotImplemented; }
    IAttributeList* PLUGIN_API getAttributes() override { return attributes; }

private:
    // The new list starts with one reference; owned takes that one over without adding another, so
    // the list is freed together with the stream.
    IPtr<HostAttributeList> attributes = owned(new HostAttributeList());
};
} // namespace

// A state the host marks as a preset holds the current program; one for a project or a track
// preset holds the bank.
TEST_F(MorvaBundle, AStateMarkedAsAPresetHoldsTheCurrentProgram)
{
    Instance instance(factory, cid);
    ASSERT_TRUE(instance.ok());
    // A program's chunk is its values and one byte for the program number. The bank's chunk is 128
    // program blocks, then 60 bytes and three values of four bytes, and the number at the end. The
    // two sizes are far apart, so the size alone tells which form was written.
    constexpr size_t kProgramChunk = 4 * size_t(kNumProgramParameters) + 1;
    constexpr size_t kBankChunk = 128 * kProgramBlock + 60 + 4 * 3 + 1;
    struct Case
    {
        const char* stateType;
        size_t size;
    };
    for (const Case& c : {Case{"Default", kProgramChunk}, Case{"Project", kBankChunk}, Case{"TrackPreset", kBankChunk}})
    {
        MarkedStream stream(c.stateType);
        ASSERT_EQ(instance.component->getState(&stream), kResultOk) << c.stateType;
        std::vector<uint8_t> data;
        EXPECT_TRUE(dictionaryOf(stream).getData("data", data)) << c.stateType;
        EXPECT_EQ(data.size(), c.size) << c.stateType;
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        // What was written under a mark must also load from the same stream, so setState has to
        // take both the program form and the bank form.
        EXPECT_EQ(instance.component->setState(&stream), kResultOk) << c.stateType;
    }
}
