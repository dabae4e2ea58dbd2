/*
 * Runs preset and bank files through the codecs and checks both the return value of decode, which
 * is 0 on refusal, and what became of the target. Registry builds a manager with three codecs in a
 * fixed order, and libraryfixture.h supplies the plug-in, a folder for files and the byte images.
 * A typical test writes an image to disk, decodes it into a fresh program or the plug-in, and
 * reads parameter 9 back. Refusals are checked the same way: the value, and often the name, must
 * be as before.
 */
#include "aubankcodec.h"
#include "aupresetcodec.h"
#include "aupresetfiles.h"
#include "codecmanager.h"
#include "fxbcodec.h"
#include "libraryfixture.h"

namespace
{
// The registry as the plug-in fills it.
struct Registry
{
    Registry()
    {
        // Tests fetch codecs by this position: 0 is FXP, 1 the audio-unit preset, 2 FXB. Two tests
        // cast the result to the concrete class, so a new order breaks those casts.
        CodecBase* codecs[] = {new FXPCodec(kPlugInUniqueID), new AUPresetCodec(),
                               new FXBCodec(kPlugInUniqueID)};
        const bool makeDefault[] = {false, true, true};
        for (int i = 0; i < 3; ++i)
        {
            manager.addCodec(codecs[i], makeDefault[i]);
            // Drops the reference from new; the manager keeps its own, so the codecs live as long
            // as it needs them.
            codecs[i]->forget();
        }
    }
    CodecManager manager;
};

std::vector<std::string> extensions(const std::vector<CFileType>& types)
{
    std::vector<std::string> answer;
    for (const CFileType& type : types)
        answer.push_back(type.extension);
    return answer;
}

const float kNoValue = 0.0f;
} // namespace

class Codecs : public LibraryFixture
{
protected:
    float currentValue() { return plugIn->getCurrentProgram()->getValueReal(9); }
    // Program 3 is where the value given to bankImage shows up once a bank has loaded.
    float bankValue() { return plugIn->getProgramWithNumber(3)->getValueReal(9); }
    Registry registry;
};

TEST(CodecRegistry, FileTypesBySelectionAndAbility)
{
    Registry registry;
    const struct
    {
        // A row needs a kind and an ability bit together. 1 picks the program types, 2 the bank
        // type and 4 both; 4 alone and 0x100 alone list nothing.
        int32_t flags;
        std::vector<std::string> extensions;
    } rows[] = {
        {1 | 0x100, {"fxp", "aupreset"}},
        {2 | 0x100, {"fxb"}},
        {4, {}},
        {4 | 0x100, {"fxp", "aupreset", "fxb"}},
        {1 | 0x200, {"fxp", "aupreset"}},
        {0x100, {}},
    };
    for (const auto& row : rows)
    {
        std::vector<CFileType> types;
        registry.manager.getAllFileTypes(row.flags, types);
        EXPECT_EQ(extensions(types), row.extensions) << row.flags;
    }
    std::vector<CFileType> types{{"Other", "txt", ""}};
    registry.manager.getAllFileTypes(2 | 0x100, types);
    EXPECT_EQ(extensions(types), (std::vector<std::string>{"txt", "fxb"})) << "the list is appended to";
    EXPECT_EQ(types[1].name, "Bank");

    CodecBase* fxp = registry.manager.getCodec(0);
    for (const char* extension : {"fxp", "FXP", "Fxp"})
        EXPECT_TRUE(fxp->canDecodeFileType(extension)) << extension;
    // Case is ignored, but the whole extension has to match: fxpx is refused.
    EXPECT_FALSE(fxp->canDecodeFileType("fxpx"));
    EXPECT_FALSE(fxp->canDecodeFileType(""));
    EXPECT_EQ(registry.manager.getCodec(3), nullptr);
    EXPECT_EQ(registry.manager.getCodec(-1), nullptr);
    EXPECT_EQ(registry.manager.getDefaultPresetCodec(), registry.manager.getCodec(1));
    EXPECT_EQ(registry.manager.getDefaultBankCodec(), registry.manager.getCodec(2));
}

TEST_F(Codecs, AProgramFileLoadsIntoAProgramNotIntoThePlugIn)
{
    writeBytes(files / "Soft.fxp", presetImage(5.0f));
    const FileRef ref = refOf(files / "Soft.fxp");
    // The plug-in as target refuses a single program even though the file is intact; the program
    // handler below takes the same file.
    EXPECT_EQ(registry.manager.decode(static_cast<LibraryTarget*>(plugIn.get()), &ref, "Soft.fxp"), 0);
    EXPECT_EQ(currentValue(), kNoValue);

    std::unique_ptr<ParameterHandler> program(createProgram());
    EXPECT_NE(registry.manager.decode(program.get(), &ref, "Soft.fxp"), 0);
    EXPECT_EQ(program->getValueReal(9), 5.0f);
    EXPECT_EQ(program->getName(), "Soft");
}

// A program file cut short, as a copy broken off or a disk filled up leaves it, changes no
// value nor the name of the program it was opened into.
TEST_F(Codecs, ACutProgramFileChangesNothing)
{
    std::vector<uint8_t> cut = presetImage(5.0f);
    cut.resize(cut.size() / 2);
    writeBytes(files / "Cut.fxp", cut);
    const FileRef ref = refOf(files / "Cut.fxp");
    std::unique_ptr<ParameterHandler> program(createProgram());
    // A name set beforehand makes an unwanted rename visible, not just a changed value.
    program->setName("Kept");
    EXPECT_EQ(registry.manager.decode(program.get(), &ref, "Cut.fxp"), 0);
    EXPECT_EQ(program->getValueReal(9), kNoValue);
    EXPECT_EQ(program->getName(), "Kept");
}

TEST_F(Codecs, AProgramOfAnotherPlugInIsListedButNeverLoaded)
{
    writeBytes(files / "Other.fxp", presetImage(5.0f, 0x4F746872));
    const FileRef ref = refOf(files / "Other.fxp");
    FXPCodec* fxp = static_cast<FXPCodec*>(registry.manager.getCodec(0));
    CodecBase::Buffer buffer;
    uint64_t size = 0;
    // scan fills buffer and size, which canDecodeBuffer then judges: the foreign program gets a
    // leaf for the listing although its contents are refused.
    std::unique_ptr<CNode> leaf(fxp->scan(&ref, "Other.fxp", buffer, size));
    EXPECT_NE(leaf, nullptr);
    EXPECT_FALSE(fxp->canDecodeBuffer(buffer.get(), size));

    std::unique_ptr<ParameterHandler> program(createProgram());
    program->setName("Mine");
    EXPECT_EQ(registry.manager.decode(program.get(), &ref, "Other.fxp"), 0);
    EXPECT_EQ(program->getValueReal(9), 0.0f);
    EXPECT_EQ(program->getName(), "Mine");
}

TEST_F(Codecs, ABankFileLoadsIntoThePlugInOnlyWhenItIsOurs)
{
    writeBytes(files / "Ours.fxb", bankImage(7.0f));
    writeBytes(files / "Theirs.fxb", bankImage(7.0f, 0x4F746872));
    FXBCodec* fxb = static_cast<FXBCodec*>(registry.manager.getCodec(2));

    const FileRef theirs = refOf(files / "Theirs.fxb");
    CodecBase::Buffer buffer;
    uint64_t size = 0;
    EXPECT_EQ(fxb->scan(&theirs, "Theirs.fxb", buffer, size), nullptr)
        << "no leaf for another plug-in's bank";
    EXPECT_EQ(registry.manager.decode(static_cast<LibraryTarget*>(plugIn.get()), &theirs, "Theirs.fxb"), 0);
    EXPECT_EQ(bankValue(), 0.0f);

    const FileRef ours = refOf(files / "Ours.fxb");
    std::unique_ptr<ParameterHandler> program(createProgram());
    // The target decides as well: the plug-in's own bank is refused by a program and accepted by
    // the plug-in right after.
    EXPECT_EQ(registry.manager.decode(program.get(), &ours, "Ours.fxb"), 0) << "a bank is no program";
    EXPECT_NE(registry.manager.decode(static_cast<LibraryTarget*>(plugIn.get()), &ours, "Ours.fxb"), 0);
    EXPECT_EQ(bankValue(), 7.0f);
}

// The property-list files the plug-in writes come back through the library's codecs: a
// program's into a program, a bank's into the bank.
TEST_F(Codecs, AudioUnitPresetFilesDecodeByTheirImage)
{
    plugIn->getCurrentProgram()->setValueReal(9, 6.0f);
    plugIn->getCurrentProgram()->setName("Warm");
    ASSERT_TRUE(saveAUFile(plugIn.get(), (files / "Warm.aupreset").string(), true));
    plugIn->getProgramWithNumber(3)->setValueReal(9, 8.0f);
    ASSERT_TRUE(saveAUFile(plugIn.get(), (files / "All.aupreset").string(), false));
    // Back to 0 after saving, so the 8 checked at the end can only have come from the file.
    plugIn->getProgramWithNumber(3)->setValueReal(9, 0.0f);

    std::unique_ptr<ParameterHandler> program(createProgram());
    const FileRef warm = refOf(files / "Warm.aupreset");
    ASSERT_NE(registry.manager.decode(program.get(), &warm, "Warm.aupreset"), 0);
    EXPECT_EQ(program->getValueReal(9), 6.0f);
    EXPECT_EQ(program->getName(), "Warm");

    uint64_t size = 0;
    EXPECT_NE(registry.manager.getDefaultPresetCodec()->code(program.get(), size), nullptr);
    EXPECT_GT(size, 8000u);

    // This codec is not in the registry, so the test calls it directly; there the aupreset
    // extension belongs to AUPresetCodec, a program codec.
    AUBankCodec bank;
    const FileRef all = refOf(files / "All.aupreset");
    CodecBase::Buffer buffer;
    uint64_t read = 0;
    EXPECT_NE(
        bank.decode(nullptr, static_cast<LibraryTarget*>(plugIn.get()), &all, "All.aupreset", buffer, read),
        0);
    EXPECT_EQ(bankValue(), 8.0f);
}

TEST_F(Codecs, ShortEmptyAndHostileFilesAreRefused)
{
    const std::vector<uint8_t> preset = presetImage(5.0f);
    const std::vector<uint8_t> bank = bankImage(7.0f);
    struct Case
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty.fxp", {}},
        {"empty.fxb", {}},
        {"ten.fxp", std::vector<uint8_t>(preset.begin(), preset.begin() + 10)},
        {"header.fxp", std::vector<uint8_t>(preset.begin(), preset.begin() + 60)},
        {"ten.fxb", std::vector<uint8_t>(bank.begin(), bank.begin() + 10)},
        {"header.fxb", std::vector<uint8_t>(bank.begin(), bank.begin() + 160)},
        {"half.fxb", std::vector<uint8_t>(bank.begin(), bank.begin() + bank.size() / 2)},
        {"noise.fxb", std::vector<uint8_t>(4096, 0xFF)},
    };
    // A bank header that claims a chunk far past the file's end: listed on its header, never loaded.
    std::vector<uint8_t> lying = bank;
    // The file is set to 400 bytes while bytes 156 to 159 all become 0x7F. Read as a size that is
    // 0x7F7F7F7F, about 2.1 billion bytes, in either byte order.
    lying.resize(400);
    for (int i = 0; i < 4; ++i)
        lying[156 + i] = 0x7F;
    cases.push_back({"lying.fxb", lying});

    for (const Case& c : cases)
    {
        writeBytes(files / c.name, c.bytes);
        const FileRef ref = refOf(files / c.name);
        for (int i = 0; i < registry.manager.getCodecCount(); ++i)
        {
            CodecBase* codec = registry.manager.getCodec(i);
            if (!codec->canDecodeFile(&ref))
                continue;
            CodecBase::Buffer buffer;
            uint64_t size = 0;
            // Only these three groups must yield no leaf. Files with a whole header, such as
            // header.fxb or lying.fxb, may be listed; for them only the decode below has to fail.
            if (c.name.starts_with("empty") || c.name.starts_with("ten") || c.name.starts_with("noise"))
            {
                // The temporary unique_ptr deletes a leaf that comes back against expectation.
                EXPECT_EQ(std::unique_ptr<CNode>(codec->scan(&ref, c.name, buffer, size)), nullptr) << c.name;
            }
        }
        EXPECT_EQ(registry.manager.decode(static_cast<LibraryTarget*>(plugIn.get()), &ref, c.name), 0)
            << c.name;
    }
    // Checked once after the loop, so a value left behind by one of the cases would show here.
    EXPECT_EQ(bankValue(), 0.0f);
    EXPECT_EQ(currentValue(), kNoValue);
}

TEST_F(Codecs, ProgramsLeaveInTheDefaultCodecsForm)
{
    std::unique_ptr<ParameterHandler> program(createProgram());
    program->setName("Round");
    uint64_t size = 0;
    // The default preset codec writes an audio-unit preset: a property list around the block.
    auto plist = registry.manager.codePresetWithDefaultCodec(program.get(), size);
    ASSERT_NE(plist, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plist.get()), 6), "bplist");
    size_t blockSize = 0;
    std::string name;
    auto block = readAUFormatFromBuffer(plist.get(), size_t(size), nullptr, blockSize, name);
    ASSERT_NE(block, nullptr);
    // A null buffer makes writeBuffer report the size it needs; the block inside the property list
    // is exactly that long.
    EXPECT_EQ(blockSize, program->writeBuffer(nullptr, 0, true));
    EXPECT_EQ(name, "Round");

    CodecManager onlyPrograms;
    CodecBase* fxp = new FXPCodec(kPlugInUniqueID);
    onlyPrograms.addCodec(fxp, false);
    fxp->forget();
    auto image = onlyPrograms.codePresetWithDefaultCodec(program.get(), size);
    ASSERT_NE(image, nullptr) << "without a default the first preset codec writes";
    // The fxp file is the bare block, so its size equals that of writeBuffer with no wrapper
    // around it.
    EXPECT_EQ(size, program->writeBuffer(nullptr, 0, true));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.get()), 4), "CcnK");

    // With no codec at all there is nothing to fall back on, and null comes back.
    CodecManager none;
    EXPECT_EQ(none.codePresetWithDefaultCodec(program.get(), size), nullptr);
}
