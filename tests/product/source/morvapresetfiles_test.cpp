#include "aupresetfiles.h"
#include "morvatestsupport.h"
#include "vstpresetfiles.h"
#include "vstpresetheader.h"

namespace
{
} // namespace

TEST_F(MorvaTest, PresetFilesHaveTheInstrumentsSizes)
{
    start();
    size_t length = 0;
    std::unique_ptr<uint8_t[]> program = saveBuffer(morva.get(), true, length);
    EXPECT_EQ(length, 8101u);
    FxProgramHeader header;
    ASSERT_EQ(loadPresetHeader(program.get(), length, header), 60u);
    EXPECT_EQ(header.fxVersion, 0x10800u);
    EXPECT_EQ(header.name, "Init Sound");
    std::unique_ptr<uint8_t[]> bank = saveBuffer(morva.get(), false, length);
    EXPECT_EQ(length, 1037033u);
}

TEST_F(MorvaTest, LoadingIntoTheCurrentProgramReachesTheEngine)
{
    start();
    morva->setProgram(3);
    morva->setParameter(VstInt32(kRowPartVolume), 40.0f / 127.0f);
    const std::string fxp = (root / "loud.fxp").string();
    const std::string au = (root / "loud.aupreset").string();
    ASSERT_TRUE(saveVSTFile(morva.get(), true, fxp));
    ASSERT_TRUE(saveAUFile(morva.get(), au, true));

    // Processing is resumed: the engine takes the changes at the start of the next block.
    for (const std::string& path : {fxp, au})
    {
        morva->setParameter(VstInt32(kRowPartVolume), 0.0f);
        render(16);
        ASSERT_FLOAT_EQ(morva->getSound(0)[kRowPartVolume], 0.0f);
        ASSERT_TRUE(path == fxp ? loadVSTFile(morva.get(), path, true, nullptr)
                                : loadAUFile(morva.get(), path, true, nullptr));
        EXPECT_EQ(morva->getProgram(), 3);
        render(16);
        EXPECT_FLOAT_EQ(morva->getSound(0)[kRowPartVolume], 40.0f / 128.0f) << path;
    }

    // The default bank as a file is another instance's default bank.
    const std::string fxb = (root / "bank.fxb").string();
    void* chunk = nullptr;
    const VstInt32 size = morva->getChunk(&chunk, false);
    const std::vector<uint8_t> before(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
    ASSERT_TRUE(saveVSTFile(morva.get(), false, fxb));
    const std::string stored = morva->getProgramWithNumber(100)->getName();
    morva->getProgramWithNumber(100)->setName("Edited");
    ASSERT_TRUE(loadVSTFile(morva.get(), fxb, false, nullptr));
    char name[kVstMaxProgNameLen] = {};
    morva->getProgramNameIndexed(0, 100, name);
    EXPECT_EQ(name, stored);
    chunk = nullptr;
    ASSERT_EQ(morva->getChunk(&chunk, false), size);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<uint8_t*>(chunk)))
        << "the bank comes back from its file unchanged";
    EXPECT_EQ(morva->getProgram(), 3);
}
