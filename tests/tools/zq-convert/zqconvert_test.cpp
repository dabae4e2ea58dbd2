// The converter command from outside: a MIDI file of dumps in, bank files of the instrument
// out, written only where it is told and never over a file unless asked.

#include "../../product/zqcnv/zqfixture.h"

#include "morva.h"
#include "parameterhandler.h"
#include "vstpluginmain.h"
#include "vstpresetfiles.h"
#include "zqrows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace zqfixture;

namespace
{
// The instrument is created without a real host: the version query gets 2400, every other opcode
// gets zero.
VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The XDG variables are set in the test's own process, so they reach both the command, which
// inherits them, and the instrument created inside the test. Lookups through them stay within the
// temporary root.
class ZqConvertCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-zqconvert-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "out");
        setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(root);
    }

    void write(const std::string& name, const Bytes& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before a command reads them.
        std::ofstream(root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Output is thrown away, so tests judge by exit code and by the files left. The arguments go
    // to the shell unquoted: paths with spaces would be split.
    int run(const std::string& arguments)
    {
        const std::string command = std::string(MORVA_ZQ_CONVERT_PATH) + " " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Only joins the path, so it also serves for the output folder and for names that must not
    // exist.
    std::string in(const std::string& name) const { return (root / name).string(); }

    std::filesystem::path root;
};
} // namespace

TEST_F(ZqConvertCommand, ConvertedSoundsOpenInTheInstrumentWithTheirValuesInTheirRows)
{
    Bytes track;
    // Each pair is a position in the dump and its value: 77 at 6 + 5 is expected back as 77 in row
    // 5.
    sysex(track, dump("Warm Pad", {{6 + 5, 77}, {14, 3}, {134, 4}, {64, 0x31}, {7, 3}}));
    sysex(track, dump("Second"));
    endOfTrack(track);
    write("sounds.mid", midiFile({track}));
    ASSERT_EQ(run(in("sounds.mid") + " " + in("out")), 0);
    const std::filesystem::path bank = root / "out" / "sounds converted Bank A.fxb";
    ASSERT_TRUE(std::filesystem::exists(bank));
    // Two sounds make one bank file and nothing else beside it; the empty braces stand for the end
    // iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "out"), {}), 1);

    std::unique_ptr<Morva> morva(static_cast<Morva*>(createEffectInstance(silentHost)));
    ASSERT_TRUE(loadVSTFile(morva.get(), bank.string(), false, nullptr));
    ParameterHandler* first = morva->getProgramWithNumber(0);
    // Names come back padded with spaces to sixteen characters, and the comparison includes the
    // padding.
    EXPECT_EQ(first->getName(), "Warm Pad        ");
    EXPECT_FLOAT_EQ(first->getValueReal(5), 77.0f);
    EXPECT_FLOAT_EQ(first->getValueReal(kZqRowOsc1Shape), 2.0f);
    EXPECT_FLOAT_EQ(first->getValueReal(kZqRowNoiseColour), 64.0f);
    EXPECT_FLOAT_EQ(first->getValueReal(kZqRowFX1Type), 3.0f);
    EXPECT_FLOAT_EQ(first->getValueReal(kZqRowAllocation), 1.0f);
    EXPECT_FLOAT_EQ(first->getValueReal(kZqRowUnisonoVoices), 3.0f);
    // Adding kNumPartParameters moves from the first part's rows to the same row of the second
    // part, which must be off.
    EXPECT_FLOAT_EQ(first->getValueReal(kNumPartParameters + kZqRowPartActive), 0.0f);
    EXPECT_EQ(morva->getProgramWithNumber(1)->getName(), "Second          ");
    EXPECT_EQ(morva->getProgramWithNumber(2)->getName(), "unused");
}

TEST_F(ZqConvertCommand, AnExistingBankIsReplacedOnlyWhenAskedAndBadInputWritesNothing)
{
    write("sounds.mid", dumpFile(2));
    const std::filesystem::path bank = root / "out" / "sounds converted Bank A.fxb";
    // Four bytes stand in for an existing bank, so a size of 4 afterwards shows it was not
    // replaced.
    std::ofstream(bank) << "kept";
    EXPECT_EQ(run(in("sounds.mid") + " " + in("out")), 1);
    EXPECT_EQ(std::filesystem::file_size(bank), 4u);
    EXPECT_EQ(run("--force " + in("sounds.mid") + " " + in("out")), 0);
    EXPECT_GT(std::filesystem::file_size(bank), 4u);
    // Removed so that the emptiness check at the end speaks for the failing runs alone.
    std::filesystem::remove(bank);

    Bytes cut = dumpFile(2);
    cut.resize(cut.size() - 300);
    write("cut.mid", cut);
    EXPECT_EQ(run(in("cut.mid") + " " + in("out")), 1);
    EXPECT_EQ(run(in("missing.mid") + " " + in("out")), 1);
    EXPECT_EQ(run(in("sounds.mid") + " " + in("no-such-folder")), 1);
    // A missing output argument is a usage error with code 2, apart from code 1 for files and
    // folders that cannot be used.
    EXPECT_EQ(run(in("sounds.mid")), 2);
    EXPECT_TRUE(std::filesystem::is_empty(root / "out"));
    EXPECT_FALSE(std::filesystem::exists(root / "no-such-folder"));
}
