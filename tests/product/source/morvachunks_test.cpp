#include "byteorder.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The framework's chunk handling over the instrument's own programs and bank.
struct Instrument : PlugIn
{
    Instrument() : PlugIn(host, 128, static_cast<VstInt32>(kNumProgramParameters)) {}
};

class InstrumentChunks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-chunks-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        setenv("XDG_DATA_DIRS", root.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_DIRS");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

std::vector<uint8_t> chunkOf(PlugIn& plugIn, bool isPreset)
{
    void* data = nullptr;
    const VstInt32 size = plugIn.getChunk(&data, isPreset);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}
} // namespace

TEST_F(InstrumentChunks, TheBankRoundTripsAndOldProgramsMigrate)
{
    Instrument source;
    source.getProgramWithNumber(7)->setName("Seven");
    source.getProgramWithNumber(7)->setValueReal(kRowPartVolume, 99.0f);
    source.setProgram(7);
    std::vector<uint8_t> bank = chunkOf(source, false);
    ASSERT_EQ(bank.size(), 1036873u);

    Instrument target;
    target.setChunk(bank.data(), static_cast<VstInt32>(bank.size()), false);
    EXPECT_EQ(target.getProgram(), 7);
    EXPECT_FLOAT_EQ(target.getProgramWithNumber(7)->getValueReal(kRowPartVolume), 99.0f);
    EXPECT_EQ(chunkOf(target, false), bank);

    // A program chunk of format version 5 arrives with every part's LFO3 steps at 15.
    std::vector<uint8_t> program = chunkOf(source, true);
    ASSERT_EQ(program.size(), 8041u);
    writeBigEndianFloat(&program[4 * 1], 5.0f / 127.0f);
    for (int64_t part = 0; part < kNumParts; ++part)
        writeBigEndianFloat(&program[4 * (part * kNumPartParameters + kRowLFO3StepCount)], 0.0f);
    target.setChunk(program.data(), static_cast<VstInt32>(program.size()), true);
    for (int64_t part = 0; part < kNumParts; ++part)
        EXPECT_FLOAT_EQ(
            target.getCurrentProgram()->getValueReal(part * kNumPartParameters + kRowLFO3StepCount), 15.0f)
            << part;
    EXPECT_FLOAT_EQ(target.getCurrentProgram()->getValueReal(kRowFormatVersion), 9.0f);
}
