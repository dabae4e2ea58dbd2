/*
 * Tests the plug-in object from construction to destruction: what it is without a host, how it
 * identifies itself, and which parameters, library roots, codecs and editor it sets up. Most of
 * this is decided in the constructor, so a test arranges the environment, the folders or the
 * shared testProduct switches first, then makes an Instance and inspects it. Some checks go
 * through the AEffect dispatcher and function pointers as a host would, others call the object
 * directly. The counters in testProduct and the instance count show what was made and released.
 */
#include "fakepassword.h"
#include "internalparameters.h"
#include "libraryfolders.h"
#include "plugin.h"
#include "pluginidentity.h"
#include "privatehome.h"
#include "testproduct.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

namespace
{
VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

using PlugInTest = PrivateHomeTest;

struct Instance : PlugIn
{
    // 128 programs unless a test asks for another count. The using declaration makes isSynth
    // callable from a test, and internal() lends a pointer that the plug-in goes on owning.
    explicit Instance(audioMasterCallback host, VstInt32 numPrograms = 128) : PlugIn(host, numPrograms, 0) {}
    using PlugIn::isSynth;
    ParameterHandler* internal() { return internalHandler.get(); }
};
} // namespace

TEST_F(PlugInTest, WithoutAHostTheObjectIsInert)
{
    // Counts are compared with a starting value rather than with zero, so instances alive
    // elsewhere do not matter.
    const int64_t before = PlugIn::getInstanceCount();
    {
        Instance instance(nullptr);
        EXPECT_EQ(instance.getBank(), nullptr);
        EXPECT_EQ(instance.internal(), nullptr);
        EXPECT_EQ(instance.getFolderScanThread(), nullptr);
        EXPECT_EQ(instance.getEditor(), nullptr);
        EXPECT_NE(instance.getAeffect()->uniqueID, kPlugInUniqueID) << "no identity without a host";
        EXPECT_FALSE(instance.getAeffect()->flags & effFlagsIsSynth);
        // An object without a host is left out of the count, so neither its construction nor its
        // destruction may move the number.
        EXPECT_EQ(PlugIn::getInstanceCount(), before);
    }
    EXPECT_EQ(PlugIn::getInstanceCount(), before);
    EXPECT_EQ(testProduct.preferencesMade, 0);
}

TEST_F(PlugInTest, IdentityIsAnEightOutputInstrument)
{
    const int64_t before = PlugIn::getInstanceCount();
    Instance instance(&silentHost);
    EXPECT_EQ(PlugIn::getInstanceCount(), before + 1);
    AEffect* effect = instance.getAeffect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 8);
    // 0x10800 is 67584 in decimal, the same figure that the vendor version query returns further
    // down.
    EXPECT_EQ(effect->version, 0x10800);
    EXPECT_EQ(effect->uniqueID, kPlugInUniqueID);
    EXPECT_TRUE(effect->flags & effFlagsIsSynth);
    EXPECT_EQ(effect->numPrograms, 128);

    char text[256] = {};
    EXPECT_EQ(effect->dispatcher(effect, effGetEffectName, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "Morva");
    EXPECT_EQ(effect->dispatcher(effect, effGetProductString, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "Morva");
    EXPECT_EQ(effect->dispatcher(effect, effGetVendorString, 0, 0, text, 0), 1);
    EXPECT_STREQ(text, "Corvane");
    EXPECT_EQ(effect->dispatcher(effect, effGetVendorVersion, 0, 0, nullptr, 0), 67584);
    EXPECT_EQ(effect->dispatcher(effect, effGetPlugCategory, 0, 0, nullptr, 0), kPlugCategSynth);
    EXPECT_EQ(testProduct.bankParts, 4);
}

TEST_F(PlugInTest, CanDoAnswersIgnoreLetterCase)
{
    Instance instance(&silentHost);
    // The whole text has to match apart from case: one extra "s" turns receiveVstMidiEvent from 1
    // into -1. Unknown and empty texts get -1, not 0.
    const std::pair<const char*, VstInt32> cases[] = {{"receiveVstMidiEvent", 1},
                                                      {"RECEIVEVSTMIDIEVENT", 1},
                                                      {"midiProgramNames", 1},
                                                      {"receiveVstEvents", 1},
                                                      {"receivevsttimeinfo", 1},
                                                      {"sendVstEvents", -1},
                                                      {"", -1},
                                                      {"receiveVstMidiEvents", -1}};
    for (auto [text, answer] : cases)
        EXPECT_EQ(instance.canDo(const_cast<char*>(text)), answer) << text;

    // Only the MIDI event answer depends on the synth flag; receiveVstEvents stays at 1.
    instance.isSynth(false);
    EXPECT_EQ(instance.canDo(const_cast<char*>("receiveVstMidiEvent")), -1);
    EXPECT_EQ(instance.canDo(const_cast<char*>("receiveVstEvents")), 1);
}

TEST_F(PlugInTest, InternalParametersFollowTheTable)
{
    Instance instance(&silentHost, 128);
    ParameterHandler* internal = instance.internal();
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->getIndexOffset(), 32000u);
    EXPECT_EQ(internal->getNumParameters(), 113u);
    // The last index follows from the count: 32000 + 113 - 1 = 32112, which the loops and range
    // checks below rely on.
    EXPECT_EQ(kNumInternalParameters, 113u);

    struct Row
    {
        int64_t index;
        const char* name;
        float maximum;
    };
    // The maximum that the table gives to parameters without a range of their own.
    const float none = 1e10f;
    // Rows sit mostly at the ends of runs, so a row added or lost in between shifts a later name.
    // Page A to Page P fill 32033 to 32048, sixteen entries, and VU 000 to VU 063 fill 32049 to
    // 32112, sixty-four entries. 32019 and 32028 are entries with empty names that still hold a
    // place.
    const Row rows[] = {{32000, "Internal/Part", 3},
                        {32001, "Internal/Display Parameter", none},
                        {32003, "Internal/Display Controller", none},
                        {32004, "Internal/File", none},
                        {32008, "Internal/All", none},
                        {32009, "Internal/Recall Bank", none},
                        {32010, "Program Name", 0},
                        {32011, "Program", 128},
                        {32012, "Program List", 128},
                        {32013, "Program Category List", none},
                        {32014, "Category List", 0},
                        {32015, "Internal/Version Number", none},
                        {32018, "Internal/About Box", none},
                        {32019, "", none},
                        {32028, "", none},
                        {32029, "Internal/Browser Filter", none},
                        {32030, "Internal/Search Edit", none},
                        {32031, "Internal/Search Recent", 0},
                        {32032, "Internal/Search Clear", 1},
                        {32033, "Internal/Page A", none},
                        {32048, "Internal/Page P", none},
                        {32049, "Internal/VU 000", 1},
                        {32112, "Internal/VU 063", 1}};
    for (const Row& row : rows)
    {
        // Adds the index to a failure message, since the assertions inside the loop do not print
        // it themselves.
        SCOPED_TRACE(row.index);
        ASSERT_TRUE(internal->isIndexInsideRange(row.index));
        ParameterType* type = internal->getParameter(row.index)->getParameterType();
        EXPECT_EQ(type->getName(), row.name);
        EXPECT_FLOAT_EQ(type->getMaxValue(), row.maximum);
    }
    for (int64_t index = 32000; index <= 32112; ++index)
    {
        ParameterType* type = internal->getParameter(index)->getParameterType();
        // The type keeps its index relative to the handler's offset: the parameter at 32059 stores
        // 59.
        EXPECT_EQ(type->getIndex(), index - 32000);
        EXPECT_EQ(type->getPart(), 0);
        EXPECT_FLOAT_EQ(type->getMinValue(), 0.0f);
        EXPECT_FLOAT_EQ(type->getDefaultValue(), 0.0f);
        EXPECT_FLOAT_EQ(type->getStepCount(), 0.0f);
        EXPECT_EQ(type->getRandomizeChance(), 255);
        EXPECT_EQ(type->getControllerNumber(), 0);
    }
    EXPECT_FALSE(internal->isIndexInsideRange(32113));
    // The name lookup returns the plain index with the offset included: 32049 for VU 000 plus 10.
    EXPECT_EQ(internal->getParameterIndex(0, "Internal/VU 010"), 32059);

    // The program maxima follow the count each instance was made with.
    Instance small(&silentHost, 16);
    EXPECT_FLOAT_EQ(small.internal()->getMaxValue(kInternalProgram), 16.0f);
    EXPECT_FLOAT_EQ(internal->getMaxValue(kInternalProgram), 128.0f);
}

TEST_F(PlugInTest, LibraryRootsAreMadePrivateAndAddedPerInstance)
{
    const std::filesystem::path user = root / "user/Corvane/Morva/Presets";
    const std::filesystem::path machine = root / "machine/Corvane/Morva/Presets";
    Instance first(&silentHost);
    Instance second(&silentHost);
    // Both instances are alive at once, so roots gathered in one shared list would show up as four
    // entries instead of two.
    for (Instance* instance : {&first, &second})
    {
        const auto folders = libraryFolders(instance->getFolderScanThread());
        ASSERT_EQ(folders.size(), 2u);
        EXPECT_EQ(folders[0].name, "User Library");
        EXPECT_EQ(folders[0].path, user.string());
        EXPECT_EQ(folders[1].name, "Local Library");
        EXPECT_EQ(folders[1].path, machine.string());
    }
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ(stat(user.c_str(), &info), 0);
    // 0002 is the write bit for others: mode 0755 passes and 0777 fails.
    EXPECT_EQ(info.st_mode & 0002, 0u) << "no folder of the library may be world-writable";
    // The parent counts as well, because write access to it would let other users rename or
    // replace the folders below.
    ASSERT_EQ(stat((root / "user/Corvane").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0002, 0u);
}

TEST_F(PlugInTest, AMissingMachineLibraryIsNeitherMadeNorARoot)
{
    // Has to come before the constructor, which settles the roots. The last check then shows that
    // construction did not bring the folder back.
    std::filesystem::remove_all(root / "machine");
    Instance instance(&silentHost);
    const auto folders = libraryFolders(instance.getFolderScanThread());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].name, "User Library");
    EXPECT_FALSE(std::filesystem::exists(root / "machine"));
}

TEST_F(PlugInTest, NoUserFolderWithoutHome)
{
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    setFakePasswordHome(std::nullopt); // nor a home in the password database
    Instance instance(&silentHost);
    // The fake entry and HOME are put back straight after construction, ahead of any assertion
    // that could leave the test early. The list read afterwards still lacks the user's folder, so
    // the roots were fixed while the home was missing.
    clearFakePasswordHome();
    if (!savedHome.empty())
        setenv("HOME", savedHome.c_str(), 1);
    const auto folders = libraryFolders(instance.getFolderScanThread());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].name, "Local Library");
}

TEST_F(PlugInTest, CodecsAreRegisteredInOrderWithTheirDefaults)
{
    Instance instance(&silentHost);
    FolderScanThread* library = instance.getFolderScanThread();
    // Codecs are fetched by position below, so a wrong count has to stop the test here.
    ASSERT_EQ(library->getCodecCount(), 3);
    EXPECT_EQ(library->getCodec(0)->getDefaultExtension(), "fxp");
    EXPECT_EQ(library->getCodec(1)->getDefaultExtension(), "aupreset");
    EXPECT_EQ(library->getCodec(2)->getDefaultExtension(), "fxb");
    // The defaults are the registered objects themselves, compared by pointer. The preset default
    // is the second codec, aupreset, and not the first in the list.
    EXPECT_EQ(library->getDefaultPresetCodec(), library->getCodec(1));
    EXPECT_EQ(library->getDefaultBankCodec(), library->getCodec(2));
    // The registry holds the only reference once the plug-in has handed them over.
    EXPECT_EQ(library->getCodec(0)->getRefCount(), 1);
}

TEST_F(PlugInTest, TheEditorIsMadeLastAndDeletedFirst)
{
    // The switch is read while an instance is constructed, so it must be set before each one is
    // made.
    testProduct.withEditor = true;
    {
        Instance instance(&silentHost);
        ASSERT_NE(instance.getEditor(), nullptr);
        EXPECT_TRUE(instance.getAeffect()->flags & effFlagsHasEditor);
    }
    // The inner scope has ended, so the destructor has run and must have deleted the editor
    // exactly once.
    EXPECT_EQ(testProduct.editorsDeleted, 1);

    testProduct.withEditor = false;
    Instance without(&silentHost);
    EXPECT_FALSE(without.getAeffect()->flags & effFlagsHasEditor);
}

TEST_F(PlugInTest, AFailedConstructionReleasesWhatItMade)
{
    const int64_t before = PlugIn::getInstanceCount();
    testProduct.failBank = true;
    // When a constructor throws, that object's destructor does not run. Whatever was built by then
    // must be released by its own members, and the instance count must not stay raised.
    EXPECT_THROW(Instance instance(&silentHost), std::bad_alloc);
    EXPECT_EQ(testProduct.preferencesMade, 1); // made, and freed again (ASan checks the freeing)
    EXPECT_EQ(PlugIn::getInstanceCount(), before);
}

TEST_F(PlugInTest, BaseProcessingIsSilent)
{
    Instance instance(&silentHost);
    AEffect* effect = instance.getAeffect();
    // Filled with 0.5 so that a buffer left untouched cannot pass for one that was silenced.
    std::vector<std::vector<float>> buffers(8, std::vector<float>(64, 0.5f));
    // These pointers refer to the storage of buffers, which must not be resized while they are in
    // use.
    std::vector<float*> outputs;
    for (auto& buffer : buffers)
        outputs.push_back(buffer.data());
    outputs[3] = nullptr; // a host that leaves a pair unconnected
    effect->processReplacing(effect, nullptr, outputs.data(), 64);
    for (size_t channel = 0; channel < 8; ++channel)
    {
        if (channel == 3)
            continue;
        for (float sample : buffers[channel])
            ASSERT_EQ(sample, 0.0f);
    }
    // These two calls have no expectation of their own: a null output array and a negative frame
    // count simply have to be survived.
    effect->processReplacing(effect, nullptr, nullptr, 64);
    effect->processReplacing(effect, nullptr, outputs.data(), -5);

    VstEvents events{};
    EXPECT_EQ(effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0), 256);
}

TEST_F(PlugInTest, PlugInPathIsTheModulesFolder)
{
    Instance instance(&silentHost);
    std::string folder;
    // The path comes back through the argument and is meaningful only when the call returns true.
    ASSERT_TRUE(instance.getPlugInPath(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}
