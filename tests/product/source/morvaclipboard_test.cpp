#include "aupresetfiles.h"
#include "clipboard.h"
#include "commandtables.h"
#include "fileselector.h"
#include "internalparameters.h"
#include "morvatestsupport.h"

#include <algorithm>

namespace
{
namespace fs = std::filesystem;

struct FolderSelector : FileSelector
{
    std::vector<std::string> run(const FileSelectorRequest&) override { return answer; }
    std::vector<std::string> answer;
};

class MorvaClipboardTest : public MorvaTest
{
protected:
    void SetUp() override
    {
        MorvaTest::SetUp();
        Clipboard(false).clear();
        setFileSelector(selector);
    }
    void TearDown() override
    {
        setFileSelector(nullptr);
        Clipboard(false).clear();
        MorvaTest::TearDown();
    }
    std::shared_ptr<FolderSelector> selector = std::make_shared<FolderSelector>();
};
} // namespace

TEST_F(MorvaClipboardTest, ProgramsCopiedInOneInstrumentPasteIntoAnother)
{
    start();
    for (int32_t n : {3, 7})
    {
        morva->setProgram(n);
        morva->getProgramWithNumber(n)->setName("Copied " + std::to_string(n));
        morva->setParameter(VstInt32(kRowPartVolume), float(n * 10) / 127.0f);
    }
    std::vector<int32_t> copied{3, 7};
    morva->executeEdit(0, kInternalProgramList, copied, kCommandCopy);

    // The instrument's effect memory is too large for a stack.
    auto owned = std::make_unique<Morva>(canDoHostCallback);
    Morva& other = *owned;
    other.dispatcher(effOpen, 0, 0, nullptr, 0.0f);
    other.setProgram(11);
    std::vector<int32_t> at{10};
    other.executeEdit(0, kInternalProgramList, at, kCommandPaste);
    EXPECT_EQ(at, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(other.getProgramWithNumber(10)->getName(), "Copied 3");
    EXPECT_EQ(other.getProgramWithNumber(11)->getName(), "Copied 7");
    // The current program was written, so the engine hears it.
    EXPECT_FLOAT_EQ(other.getSound(0)[kRowPartVolume], 70.0f / 128.0f);

    // An exchanging paste in the first instrument swaps 3 and 8.
    const std::string eight = morva->getProgramWithNumber(8)->getName();
    std::vector<int32_t> three{3};
    morva->executeEdit(0, kInternalProgramList, three, kCommandCopy);
    std::vector<int32_t> target{8};
    morva->executeEdit(0, kInternalProgramList, target, 3);
    EXPECT_EQ(morva->getProgramWithNumber(8)->getName(), "Copied 3");
    EXPECT_EQ(morva->getProgramWithNumber(3)->getName(), eight);
}

TEST_F(MorvaClipboardTest, ADraggedPresetLandsAsThatProgram)
{
    start();
    morva->setProgram(5);
    morva->getProgramWithNumber(5)->setName("Dragged");
    morva->setParameter(VstInt32(kRowPartVolume), 33.0f / 127.0f);
    const std::string path = (root / "dragged.aupreset").string();
    ASSERT_TRUE(saveAUFile(morva.get(), path, true));

    // The instrument's effect memory is too large for a stack.
    auto owned = std::make_unique<Morva>(canDoHostCallback);
    Morva& other = *owned;
    other.dispatcher(effOpen, 0, 0, nullptr, 0.0f);
    Clipboard drag(true);
    drag.addFile(0, CFile(path, kFileFind));
    std::vector<int32_t> at{20};
    ASSERT_TRUE(other.pasteFromDrag(0, kInternalProgramList, at, &drag, 3));
    EXPECT_EQ(other.getProgramWithNumber(20)->getName(), "Dragged");
    EXPECT_NEAR(other.getProgramWithNumber(20)->getValueReal(kRowPartVolume), 33.0f, 0.5f);
}

TEST_F(MorvaClipboardTest, SaveAllNamesFilesByCategoryAndNameInsideTheFolder)
{
    start();
    const fs::path folder = root / "saved";
    fs::create_directories(folder);
    selector->answer = {folder.string()};
    morva->getProgramWithNumber(0)->setName("../../evil");
    morva->getProgramWithNumber(1)->setName("Pad/Warm");
    morva->getProgramWithNumber(2)->setName("Pad/Warm");
    for (int32_t n = 0; n < 3; ++n)
        morva->setProgramCategoryName(n, "Lead");
    char category[64] = {};
    ASSERT_TRUE(morva->getProgramCategoryName(0, category));
    const std::string prefix = std::string(category) + " - ";
    ASSERT_TRUE(morva->saveAllSoundsIntoFolderWithDialog({0, 1, 2}, false));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{prefix + ".._.._evil.fxp", prefix + "Pad_Warm 1.fxp",
                                      prefix + "Pad_Warm.fxp"};
    for (std::string& name : expected)
        name = CFile::createValidFileName(name.substr(0, name.size() - 4)) + ".fxp";
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(root))
        top.push_back(entry.path().filename().string());
    EXPECT_EQ(std::count(top.begin(), top.end(), "evil.fxp"), 0);
    EXPECT_EQ(morva->getProgram(), 2);
}
