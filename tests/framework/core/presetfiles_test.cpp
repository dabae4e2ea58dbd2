/*
 * Checks that programs and banks survive saving and loading as .fxp, .fxb and .aupreset files, and
 * that data which is cut, foreign or inconsistent is refused. Blocks are built by hand at fixed
 * offsets with big-endian numbers, or written by a Python script that also reads the saved files,
 * so the plug-in's code is not its only judge. The loading tests compare bankChunk images of the
 * whole bank, taken before and after a step or from two instances. The last tests cover preset
 * dictionaries, file extensions and bundled resources without any instance.
 */
#include "aupresetfiles.h"
#include "bundleresources.h"
#include "byteorder.h"
#include "pluginidentity.h"
#include "plugintestsupport.h"
#include "vstpresetfiles.h"
#include "vstpresetheader.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes readAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeAll(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// `false` asks for the whole bank rather than the current program. The bytes are copied, as `data`
// points at memory this function does not own and a comparison needs two images side by side.
Bytes bankChunk(PlugIn& plugIn)
{
    void* data = nullptr;
    const VstInt32 size = plugIn.getChunk(&data, false);
    return Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A small parameter bank: `count` programs of four values, each named and valued by its number.
Bytes parameterBank(uint32_t count, uint32_t version, uint32_t current)
{
    // Unwritten header fields stay zero. The size field at offset 4 counts what follows the first
    // 8 bytes and is written last, when all programs are in: three programs give 156 + 3 * 72 =
    // 372 bytes and a size of 364.
    Bytes bank(BankBlock::kHeaderSize);
    writeBigEndian32(bank.data(), ProgramBlock::kChunkMagic);
    writeBigEndian32(bank.data() + 8, BankBlock::kParameterMagic);
    writeBigEndian32(bank.data() + 12, version);
    writeBigEndian32(bank.data() + 16, static_cast<uint32_t>(kPlugInUniqueID));
    writeBigEndian32(bank.data() + 24, count);
    writeBigEndian32(bank.data() + 28, current);
    for (uint32_t n = 0; n < count; ++n)
    {
        Bytes program(ProgramBlock::kShortHeaderSize + 16);
        writeBigEndian32(program.data(), ProgramBlock::kChunkMagic);
        writeBigEndian32(program.data() + 4, static_cast<uint32_t>(program.size() - 8));
        writeBigEndian32(program.data() + 8, ProgramBlock::kShortHeaderMagic);
        writeBigEndian32(program.data() + 16, static_cast<uint32_t>(kPlugInUniqueID));
        writeBigEndian32(program.data() + 24, 4);
        std::memcpy(program.data() + 28, "Small", 5);
        // Completes the name after the five letters at 28 to 32, for example "Small2"; it is a
        // single digit, so it suits counts up to ten.
        program[33] = static_cast<uint8_t>('0' + n);
        // Values are stored as fractions of the range. Value 3 of program 2 is 23 / 127 in the
        // file and reads as 23 in a row that runs from 0 to 127.
        for (int k = 0; k < 4; ++k)
            writeBigEndianFloat(program.data() + 56 + 4 * k, static_cast<float>(10 * n + k) / 127.0f);
        bank.insert(bank.end(), program.begin(), program.end());
    }
    writeBigEndian32(bank.data() + 4, static_cast<uint32_t>(bank.size() - 8));
    return bank;
}

// The preset files need the programs as chunks, as the instrument has them.
struct ChunkInstance : FullInstance
{
    ChunkInstance() { programsAreChunks(true); }
};

class PresetFiles : public FullInstanceTest
{
protected:
    void SetUp() override
    {
        FullInstanceTest::SetUp();
        std::filesystem::create_directories(root / "files");
    }
    std::filesystem::path file(const std::string& name) const { return root / "files" / name; }
};
} // namespace

TEST_F(PresetFiles, SavedFilesHaveTheChunkLayout)
{
    ChunkInstance plugIn;
    plugIn.setProgram(3);
    plugIn.getCurrentProgram()->setName("Saved Program");
    size_t length = 0;
    std::unique_ptr<uint8_t[]> program = saveBuffer(&plugIn, true, length);
    // 60 bytes of header and 8041 of chunk make 8101; the size field leaves out the first 8 bytes
    // and so says 8093.
    ASSERT_EQ(length, 8101u);
    FxProgramHeader header;
    ASSERT_EQ(loadPresetHeader(program.get(), length, header), 60u);
    EXPECT_EQ(header.byteSize, 8093u);
    EXPECT_EQ(header.fxMagic, ProgramBlock::kOpaqueMagic);
    EXPECT_EQ(header.numParams, 2010u);
    EXPECT_EQ(header.chunkSize, 8041u);
    EXPECT_EQ(header.name, "Saved Program");

    std::unique_ptr<uint8_t[]> bank = saveBuffer(&plugIn, false, length);
    ASSERT_EQ(length, 1037033u);
    FxBankHeader bankHeader;
    ASSERT_EQ(loadBankHeader(bank.get(), length, bankHeader), 160u);
    EXPECT_EQ(bankHeader.version, 2u);
    EXPECT_EQ(bankHeader.numPrograms, 128u);
    EXPECT_EQ(bankHeader.currentProgram, 3u);
    EXPECT_EQ(bankHeader.chunkSize, 1036873u);
    EXPECT_EQ(std::memcmp(bank.get() + 160, bankChunk(plugIn).data(), 1036873), 0);

    // Python reads the three files from the published layouts.
    ASSERT_TRUE(saveVSTFile(&plugIn, true, file("saved.fxp")));
    ASSERT_TRUE(saveVSTFile(&plugIn, false, file("saved.fxb")));
    ASSERT_TRUE(saveAUFile(&plugIn, file("saved.aupreset"), true));
    const std::string command = "python3 '" MORVA_PRESET_FILES_SCRIPT "' check '" +
                                file("saved.fxp").string() + "' '" + file("saved.fxb").string() + "' '" +
                                file("saved.aupreset").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;

    // Without chunks there is nothing to save.
    plugIn.programsAreChunks(false);
    EXPECT_EQ(saveBuffer(&plugIn, true, length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(saveVSTFile(&plugIn, true, file("none.fxp")));
    EXPECT_FALSE(std::filesystem::exists(file("none.fxp")));
    EXPECT_EQ(saveBuffer(nullptr, true, length), nullptr);
}

TEST_F(PresetFiles, SavedFilesLoadBackIntoAnotherInstance)
{
    ChunkInstance source;
    source.getProgramWithNumber(6)->setName("Six");
    source.getProgramWithNumber(6)->setValueReal(9, 66.0f);
    source.setProgram(6);
    ASSERT_TRUE(saveVSTFile(&source, false, file("bank.fxb")));
    ASSERT_TRUE(saveVSTFile(&source, true, file("six.fxp")));
    ASSERT_TRUE(saveAUFile(&source, file("six.aupreset"), true));
    ASSERT_TRUE(saveAUFile(&source, file("bank.aupreset"), false));

    ChunkInstance target;
    ASSERT_TRUE(loadVSTFile(&target, file("bank.fxb").string(), false, nullptr));
    EXPECT_EQ(target.getProgram(), 6);
    EXPECT_EQ(bankChunk(target), bankChunk(source));

    // A program goes into the current program, which is selected again.
    for (const char* name : {"six.fxp", "six.aupreset"})
    {
        ChunkInstance other;
        // Program 2 differs from the 6 that was saved, so the checks can tell which program was
        // written. The counter is reset afterwards because this selection counted too.
        other.setProgram(2);
        other.programSelections = 0;
        const bool isAU = std::string(name).find("aupreset") != std::string::npos;
        ASSERT_TRUE(isAU ? loadAUFile(&other, file(name).string(), true, nullptr)
                         : loadVSTFile(&other, file(name).string(), true, nullptr))
            << name;
        EXPECT_EQ(other.getProgram(), 2) << name;
        EXPECT_GE(other.programSelections, 1) << name;
        EXPECT_FLOAT_EQ(other.getProgramWithNumber(2)->getValueReal(9), 66.0f) << name;
        EXPECT_EQ(other.getProgramWithNumber(2)->getName(), "Six") << name;
        EXPECT_EQ(other.getProgramWithNumber(6)->getName(), "") << name;
    }

    // A bank inside a preset file loads as a bank, not as one program's values.
    ChunkInstance fromAU;
    ASSERT_TRUE(loadAUFile(&fromAU, file("bank.aupreset").string(), true, nullptr));
    EXPECT_EQ(bankChunk(fromAU), bankChunk(source));
}

TEST_F(PresetFiles, FilesWrittenByPythonLoadIntoTheirPrograms)
{
    const std::string command =
        "python3 '" MORVA_PRESET_FILES_SCRIPT "' write '" + (root / "files").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ChunkInstance plugIn;
    plugIn.setProgram(5);
    ASSERT_TRUE(loadVSTFile(&plugIn, file("parameters.fxp").string(), true, nullptr));
    ParameterHandler* five = plugIn.getProgramWithNumber(5);
    EXPECT_EQ(five->getName(), "Python Program");
    EXPECT_FLOAT_EQ(five->getValueReal(9), 9.0f);
    // Both rows checked fit the row number modulo 128: 9 stays 9, and 2009 - 1920 gives 89.
    EXPECT_FLOAT_EQ(five->getValueReal(2009), 2009.0f - 15 * 128);
    EXPECT_EQ(plugIn.getProgram(), 5);

    // Only the parameter blocks of a parameter bank load; version 2 selects the stored program.
    ASSERT_TRUE(loadVSTFile(&plugIn, file("mixed.fxb").string(), false, nullptr));
    EXPECT_EQ(plugIn.getProgramWithNumber(0)->getName(), "Bank Zero");
    EXPECT_FLOAT_EQ(plugIn.getProgramWithNumber(0)->getValueReal(100), 20.0f);
    EXPECT_EQ(plugIn.getProgramWithNumber(1)->getName(), "");
    EXPECT_EQ(plugIn.getProgramWithNumber(2)->getName(), "Bank Two");
    EXPECT_FLOAT_EQ(plugIn.getProgramWithNumber(2)->getValueReal(100), 40.0f);
    EXPECT_EQ(plugIn.getProgram(), 2);

    // A version 1 bank keeps the current program.
    plugIn.setProgram(7);
    ASSERT_TRUE(loadVSTFile(&plugIn, file("version1.fxb").string(), false, nullptr));
    EXPECT_EQ(plugIn.getProgramWithNumber(0)->getName(), "Old Zero");
    EXPECT_EQ(plugIn.getProgram(), 7);

    // "Processor State" wins over "data".
    ASSERT_TRUE(loadAUFile(&plugIn, file("both.aupreset").string(), true, nullptr));
    EXPECT_FLOAT_EQ(plugIn.getProgramWithNumber(7)->getValueReal(100), 64.0f);
    EXPECT_EQ(plugIn.getProgramWithNumber(7)->getName(), "Python AU");

    // Another plug-in's files change nothing.
    const Bytes before = bankChunk(plugIn);
    // Besides a foreign identifier, this covers a file of the other format in both directions, a
    // missing file and a directory in place of a file.
    EXPECT_FALSE(loadVSTFile(&plugIn, file("foreign.fxp").string(), true, nullptr));
    EXPECT_FALSE(loadAUFile(&plugIn, file("subtype.aupreset").string(), true, nullptr));
    EXPECT_FALSE(loadVSTFile(&plugIn, file("both.aupreset").string(), true, nullptr));
    EXPECT_FALSE(loadVSTFile(&plugIn, file("missing.fxp").string(), true, nullptr));
    EXPECT_FALSE(loadVSTFile(&plugIn, (root / "files").string(), true, nullptr));
    EXPECT_FALSE(loadAUFile(&plugIn, file("parameters.fxp").string(), true, nullptr));
    EXPECT_EQ(bankChunk(plugIn), before);
    // A listed identifier stands in for the plug-in's own, for banks.
    const std::vector<int32_t> others{fourCharCode('O', 't', 'h', 'r')};
    // The list replaces the plug-in's own identifier rather than adding to it: the bank loaded
    // above without a list is refused with this one, while the .aupreset refused above can be
    // read. readAUFormat only returns the data and the name and has no instance to change.
    EXPECT_FALSE(loadVSTFile(&plugIn, file("mixed.fxb").string(), false, &others));
    size_t size = 0;
    std::string name;
    EXPECT_NE(readAUFormat(file("subtype.aupreset").string(), &others, size, name), nullptr);
    EXPECT_EQ(name, "Python AU");
}

TEST_F(PresetFiles, CutAndHostileDataChangesNothing)
{
    ChunkInstance plugIn;
    plugIn.setProgram(1);
    const Bytes before = bankChunk(plugIn);

    // Every cut of a parameter bank is refused before any program changes.
    const Bytes bank = parameterBank(3, 2, 2);
    // The bank asks for program 2 while 1 is selected, so a selection made too early would show.
    // At 228 bytes the cut falls exactly between the first and second program, and even then the
    // complete first program must not be applied.
    for (size_t cut = 0; cut < bank.size(); ++cut)
    {
        Bytes part(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(loadBuffer(&plugIn, false, part.data(), part.size(), nullptr)) << cut;
    }
    EXPECT_EQ(bankChunk(plugIn), before);
    EXPECT_EQ(plugIn.getProgram(), 1);

    // Counts far beyond the data, and a stored selection outside the bank.
    Bytes claims = bank;
    writeBigEndian32(claims.data() + 24, 0x7FFFFFFF);
    EXPECT_FALSE(loadBuffer(&plugIn, false, claims.data(), claims.size(), nullptr));
    claims = bank;
    // The first program begins at 156, and 24 bytes into it stands its number of values; 5000
    // floats would run far past the 372 bytes there are.
    writeBigEndian32(claims.data() + 156 + 24, 5000);
    EXPECT_FALSE(loadBuffer(&plugIn, false, claims.data(), claims.size(), nullptr));
    EXPECT_EQ(bankChunk(plugIn), before);
    claims = bank;
    // A stored selection of 200 is beyond the 128 programs. The bank still loads, but the
    // selection stays at 1.
    writeBigEndian32(claims.data() + 28, 200);
    EXPECT_TRUE(loadBuffer(&plugIn, false, claims.data(), claims.size(), nullptr));
    EXPECT_EQ(plugIn.getProgram(), 1);
    EXPECT_EQ(plugIn.getProgramWithNumber(2)->getName(), "Small2");
    EXPECT_FLOAT_EQ(plugIn.getProgramWithNumber(2)->getValueReal(3), 23.0f);

    // A program claiming more values than the plug-in has sets only its own parameters.
    Bytes program(ProgramBlock::kShortHeaderSize + 4 * 2100);
    // The size field at offset 4 is left at zero and the program is still expected to load. Its
    // 2100 values run past the program rows, which end at row 2009.
    writeBigEndian32(program.data(), ProgramBlock::kChunkMagic);
    writeBigEndian32(program.data() + 8, ProgramBlock::kShortHeaderMagic);
    writeBigEndian32(program.data() + 16, static_cast<uint32_t>(kPlugInUniqueID));
    writeBigEndian32(program.data() + 24, 2100);
    for (size_t k = 0; k < 2100; ++k)
        writeBigEndianFloat(program.data() + 56 + 4 * k, 1.0f);
    // Row 2010 is the first global row, and so the first that the surplus values would overwrite.
    const float global = plugIn.getParameter(2010);
    EXPECT_TRUE(loadBuffer(&plugIn, true, program.data(), program.size(), nullptr));
    EXPECT_FLOAT_EQ(plugIn.getProgramWithNumber(1)->getValueReal(9), 127.0f);
    EXPECT_FLOAT_EQ(plugIn.getParameter(2010), global);
    // A chunk size beyond the data, a cut program and no data at all.
    Bytes opaque(60 + 8);
    // Only 8 bytes follow the 60 of the header. The wrong chunk size of 9 goes in last, so that
    // neither helper can put a fitting one over it.
    savePresetHeader(opaque.data(), "x", 2010);
    savePresetSize(opaque.data(), opaque.size());
    writeBigEndian32(opaque.data() + 56, 9);
    EXPECT_FALSE(loadBuffer(&plugIn, true, opaque.data(), opaque.size(), nullptr));
    EXPECT_FALSE(loadBuffer(&plugIn, true, program.data(), program.size() - 1, nullptr));
    EXPECT_FALSE(loadBuffer(&plugIn, true, nullptr, 10, nullptr));
    EXPECT_FALSE(loadBuffer(nullptr, true, program.data(), program.size(), nullptr));
}

TEST_F(PresetFiles, AFailedSaveLeavesTheOldFile)
{
    ChunkInstance plugIn;
    const Bytes old(100, 7);
    writeAll(file("kept.fxb"), old);
    writeAll(file("kept.aupreset"), old);
    // A file size limit makes the write fail half way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, exceeding the limit makes the write fail instead of ending the
    // process.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit goes down, so the process may raise it again. 4096 bytes are far too few
    // for a bank of about a megabyte.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The answers are kept and checked later, because the limit holds for the whole process and a
    // test report written meanwhile could fail too.
    const bool fxb = saveVSTFile(&plugIn, false, file("kept.fxb"));
    const bool au = saveAUFile(&plugIn, file("kept.aupreset"), false);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(fxb);
    EXPECT_FALSE(au);
    EXPECT_EQ(readAll(file("kept.fxb")), old);
    EXPECT_EQ(readAll(file("kept.aupreset")), old);
    // The two entries are the two old files, so a failed save may not leave a partial or temporary
    // file beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "files"), {}), 2);
    EXPECT_FALSE(saveVSTFile(&plugIn, true, (root / "no-folder" / "x.fxp").string()));
}

TEST_F(PresetFiles, PresetDictionaries)
{
    const uint8_t image[] = {'C', 'c', 'n', 'K', 1, 2, 3};
    PropertyList dictionary;
    ASSERT_TRUE(saveAUData(&dictionary, image, sizeof image, "Bells"));
    EXPECT_EQ(getNumFromDictionary(dictionary, "version"), 9);
    EXPECT_EQ(getNumFromDictionary(dictionary, "type"), 0x61756D75);
    EXPECT_EQ(getNumFromDictionary(dictionary, "subtype"), kPlugInUniqueID);
    EXPECT_EQ(getNumFromDictionary(dictionary, "manufacturer"), kPlugInManufacturerCode);
    EXPECT_EQ(getNumFromDictionary(dictionary, "absent"), -1);
    EXPECT_FALSE(saveAUData(nullptr, image, sizeof image, "x"));
    EXPECT_FALSE(saveAUData(&dictionary, nullptr, 3, "x"));
    EXPECT_FALSE(saveAUData(&dictionary, image, 0, "x"));

    // Through the binary form and back; a name is cut to 31 bytes between characters.
    size_t size = 0;
    // 30 letters, a two-byte character and a z make 33 bytes. The 31st is the first half of that
    // character, so the cut falls back to 30.
    const std::string longName = std::string(30, 'a') + "\xC3\xA9z";
    std::unique_ptr<uint8_t[]> bytes = writeAUFormatToBuffer(image, sizeof image, longName, size);
    ASSERT_NE(bytes, nullptr);
    size_t imageSize = 0;
    std::string name;
    std::unique_ptr<uint8_t[]> back = readAUFormatFromBuffer(bytes.get(), size, nullptr, imageSize, name);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes(back.get(), back.get() + imageSize), Bytes(image, image + sizeof image));
    EXPECT_EQ(name, std::string(30, 'a'));

    // Names that are no plain UTF-8 (cut inside a character, Latin-1, control characters).
    struct Case
    {
        std::string given;
        std::string stored;
    };
    // A lead byte with nothing after it is dropped as a cut character. \xB0 cannot begin a UTF-8
    // character, so it is taken as Latin-1 and becomes two bytes. A tab is kept, while \x01 turns
    // into a space.
    const Case cases[] = {
        {"Pad \xC3", "Pad "},
        {"Bass 90\xB0", "Bass 90\xC2\xB0"},
        {"Tab\tand\x01", "Tab\tand "},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(saveAUData(&dictionary, image, sizeof image, c.given));
        std::string stored;
        EXPECT_TRUE(dictionary.getString("name", stored));
        EXPECT_EQ(stored, c.stored) << c.given;
    }

    // What must match, and what must be there.
    auto refused = [&](const char* key, int32_t value)
    {
        // `dictionary` holds valid entries from the last case, so each call spoils one key only.
        // The starting values show the contract on refusal: the length is set to 0 and the name is
        // left alone.
        PropertyList changed = dictionary;
        changed.setInt32(key, value);
        size_t length = 1;
        std::string text = "kept";
        return loadAUData(changed, nullptr, length, text) == nullptr && length == 0 && text == "kept";
    };
    EXPECT_TRUE(refused("type", 0x61756678));
    EXPECT_TRUE(refused("subtype", 1));
    EXPECT_TRUE(refused("manufacturer", 1));
    PropertyList wrongKind = dictionary;
    wrongKind.setString("data", "text");
    EXPECT_EQ(loadAUData(wrongKind, nullptr, size, name), nullptr);
    // Now "data" is right and "Processor State" is wrong. The load is still refused, so a wrong
    // first choice does not fall back to "data".
    wrongKind.setString("Processor State", "text");
    wrongKind.setData("data", image, sizeof image);
    EXPECT_EQ(loadAUData(wrongKind, nullptr, size, name), nullptr);
    EXPECT_EQ(readAUFormatFromBuffer(bytes.get(), size / 2, nullptr, size, name), nullptr);
    EXPECT_EQ(readAUFormatFromBuffer(nullptr, 10, nullptr, size, name), nullptr);
}

TEST(PresetPaths, TheExtensionIsReplacedOrAppended)
{
    struct Case
    {
        const char* path;
        const char* result;
    };
    // The last dot counts only if it stands in the file name, is not its first character and has
    // something after it. So the dot in "u.v" is passed over, and "Pad." and ".hidden" get the
    // extension appended.
    const Case cases[] = {
        {"/home/u/Pad.txt", "/home/u/Pad.fxp"},
        {"/home/u/Pad", "/home/u/Pad.fxp"},
        {"/home/u.v/Pad", "/home/u.v/Pad.fxp"},
        {"/home/u/Pad.fxp", "/home/u/Pad.fxp"},
        {"Pad.", "Pad..fxp"},
        {".hidden", ".hidden.fxp"},
    };
    for (const Case& c : cases)
    {
        std::string path = c.path;
        appendExtensionIfNeeded(path, "fxp");
        EXPECT_EQ(path, c.result) << c.path;
    }
}

TEST(BundleResources, ResourcesAreFoundByNameOnly)
{
    // Starts at 99 so that 4 and, further down, 0 are seen to be written.
    size_t size = 99;
    std::unique_ptr<uint8_t[]> data = getResource("test.bin", "anything", size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(data.get(), "CcnK", 4), 0);
    // The third name differs from an existing resource only by its leading path, which must be
    // neither followed nor stripped.
    for (const char* name : {"missing.bin", "", "../test.bin"})
    {
        size = 99;
        EXPECT_EQ(getResource(name, nullptr, size), nullptr) << name;
        EXPECT_EQ(size, 0u);
    }
    EXPECT_EQ(getResource(nullptr, nullptr, size), nullptr);
}
