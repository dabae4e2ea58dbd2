// .fxp and .fxb files and the state of hosted plug-ins: the published layout byte by byte,
// round trips, older size fields, and files that lie or are cut short.

#include "cvst2host.h"
#include "hostfixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<uint8_t>;

// Appends the value with its highest byte first, as the file format wants, whatever the machine's
// own order: 0x10203 becomes 00 01 02 03.
void put32(Bytes& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends text in a field of fixed width, filled up with zeros. A text as long as the field, such
// as "CcnK" in 4 bytes, gets no closing zero. The text must not be longer than the field, since
// only that much room is made.
void putText(Bytes& bytes, const char* text, size_t field)
{
    const size_t start = bytes.size();
    bytes.resize(start + field, 0);
    std::copy(text, text + std::strlen(text), bytes.begin() + static_cast<long>(start));
}

// A preset of the fixture's program p, laid out by hand as the published format has it.
Bytes handLaidPreset(int p, uint32_t sizeField = 96 - 8)
{
    // The fields lie at these offsets: magic 0, size 4, fx magic 8, format version 12, identifier
    // 16, plug-in version 20, parameter count 24, name 28 to 55, parameters from 56. Ten floats of
    // 4 bytes end the image at 96. The size field leaves out the magic and itself, hence 96 - 8.
    Bytes bytes;
    putText(bytes, "CcnK", 4);
    put32(bytes, sizeField);
    putText(bytes, "FxCk", 4);
    put32(bytes, 1);
    putText(bytes, "hFix", 4);
    put32(bytes, 0x10203);
    put32(bytes, 10);
    putText(bytes, ("Program " + std::to_string(p)).c_str(), 28);
    // Each value tells its program and parameter: program 3, parameter 9 gives 0.39. The float's
    // bits are written as a 32-bit number, so they get the same byte order as the other fields.
    for (int i = 0; i < 10; ++i)
        put32(bytes, std::bit_cast<uint32_t>(static_cast<float>(p * 10 + i) / 100.0f));
    return bytes;
}

// A file that cannot be opened gives an empty vector, so callers compare the size or the whole
// contents.
Bytes readAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The stream is a temporary that is closed at the end of the statement, so the bytes are in the
// file before a plug-in reads it.
void writeAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// One host holds two plug-ins: plugin stores its programs as plain parameters, chunked as opaque
// data. No buffer size or rate is set, so saving and reading must work on plug-ins that are loaded
// but not initialized.
class HostedPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("morva-presets-" + std::to_string(getpid()));
        fs::create_directories(folder);
        plugin = host.LoadPlugin(HOST_FIXTURE_NORMAL_PATH);
        chunked = host.LoadPlugin(HOST_FIXTURE_CHUNKS_PATH);
        ASSERT_TRUE(plugin && chunked);
    }
    // GoogleTest calls this even when SetUp or the test failed, so the folder does not stay behind
    // for the next test, which uses the same name.
    void TearDown() override { fs::remove_all(folder); }
    std::string file(const char* name) const { return (folder / name).string(); }

    fs::path folder;
    CVst2Host host;
    CVst2Plugin* plugin = nullptr;
    CVst2Plugin* chunked = nullptr;
};
} // namespace

TEST_F(HostedPresets, SizesOfImagesWithAndWithoutChunks)
{
    // A preset is 56 header bytes plus ten floats, 96 in all. A bank is 156 header bytes plus four
    // whole preset images, 156 + 384 = 540.
    EXPECT_EQ(plugin->GetPresetHeaderSize(), 56);
    EXPECT_EQ(plugin->GetBankHeaderSize(), 156);
    EXPECT_EQ(plugin->GetPresetSize(), 96);
    EXPECT_EQ(plugin->GetBankSize(), 156 + 4 * 96);
    EXPECT_FALSE(plugin->GotChunk());

    EXPECT_TRUE(chunked->GotChunk());
    // With chunks both headers grow by 4 bytes, which hold the chunk's size: 56 becomes 60 and 156
    // becomes 160.
    EXPECT_EQ(chunked->GetPresetHeaderSize(), 60);
    EXPECT_EQ(chunked->GetBankHeaderSize(), 160);
    // The chunk of one program takes 76 bytes and that of the bank 4 + 4 * 72 = 292, so the files
    // come to 136 and 452 bytes.
    const long programChunk = 4 + 72;
    EXPECT_EQ(chunked->GetPresetSize(), 60 + programChunk);
    EXPECT_EQ(chunked->GetChunkSize(), 4 + 4 * 72);
    EXPECT_EQ(chunked->GetBankSize(), 160 + 4 + 4 * 72);
}

TEST_F(HostedPresets, WritesThePublishedPresetLayout)
{
    ASSERT_EQ(plugin->SavePreset(file("p.fxp").c_str()), 96);
    EXPECT_EQ(readAll(folder / "p.fxp"), handLaidPreset(0));

    // A null path makes SavePreset write to the buffer. It needs all 96 bytes: at 95 it answers -1
    // and does not write a part.
    Bytes buffer(96);
    EXPECT_EQ(plugin->SavePreset(nullptr, buffer.data(), 95), -1) << "a buffer too small is not written past";
    EXPECT_EQ(plugin->SavePreset(nullptr, buffer.data(), long(buffer.size())), 96);
    EXPECT_EQ(buffer, handLaidPreset(0));
    EXPECT_EQ(plugin->SavePreset((folder / "no" / "such" / "p.fxp").c_str()), -1);

    // A name filling its whole field comes in, and goes out cut to leave the field's last zero.
    Bytes full = handLaidPreset(0);
    // Bytes 28 to 55 are the name field, now without a closing zero. The reader has to end the
    // text itself, or it would run on into the parameters at 56.
    std::fill(full.begin() + 28, full.begin() + 56, 'N');
    ASSERT_TRUE(plugin->ReadPreset(nullptr, full.data(), long(full.size())));
    EXPECT_EQ(std::string(plugin->GetProgramNameByIndex(0)), std::string(28, 'N'));
    ASSERT_EQ(plugin->SavePreset(nullptr, buffer.data(), long(buffer.size())), 96);
    // The writer keeps 27 characters and puts a zero at offset 55; this is the only byte that may
    // differ from what was read.
    full[55] = 0;
    EXPECT_EQ(buffer, full) << "the parameters after the name are untouched";
}

TEST_F(HostedPresets, ReadsPresetsOfThePublishedAndTheOlderSizeField)
{
    // The published size field leaves out 8 bytes and the older one 16, so both 88 and 80 must be
    // accepted for a file of 96 bytes.
    for (uint32_t sizeField : {96u - 8u, 96u - 16u})
    {
        // Program 1 is current and its first parameter is set to 0.9, so the values seen
        // afterwards can only come from the file. The preset made from program 3 lands in program
        // 1, and the current program does not move.
        plugin->SetProgram(1);
        plugin->SetParameter(0, 0.9f);
        writeAll(folder / "in.fxp", handLaidPreset(3, sizeField));
        ASSERT_TRUE(plugin->ReadPreset(file("in.fxp").c_str())) << sizeField;
        EXPECT_FLOAT_EQ(plugin->GetParameter(0), 0.30f);
        EXPECT_FLOAT_EQ(plugin->GetParameter(9), 0.39f);
        EXPECT_STREQ(plugin->GetProgramNameByIndex(1), "Program 3");
        EXPECT_EQ(plugin->GetProgram(), 1);
    }
}

TEST_F(HostedPresets, RefusesPresetsThatLieOrAreCutAndChangesNothing)
{
    const Bytes good = handLaidPreset(3);
    std::vector<std::pair<Bytes, std::string>> cases;
    // The lengths are an empty file, a cut inside the fx magic, one byte short of the header, a
    // header without parameters, and one byte short of the whole.
    for (size_t length : {size_t(0), size_t(11), size_t(55), size_t(56), size_t(95)})
        cases.emplace_back(Bytes(good.begin(), good.begin() + long(length)), "cut to " + std::to_string(length));
    // Changes one byte in a fresh copy of the good preset, so each case has a single reason to be
    // refused.
    auto changed = [&](size_t at, uint8_t value, const char* what)
    {
        Bytes bytes = good;
        bytes[at] = value;
        cases.emplace_back(bytes, what);
    };
    changed(0, 'X', "chunk magic");
    // 92 matches neither accepted size, 88 nor 80.
    changed(7, 96 - 4, "size field");
    changed(8, 'X', "fx magic");
    changed(19, 'X', "another plug-in's identifier");
    // This is the top byte of the parameter count, which becomes 0x7F00000A. Four bytes for each
    // would not fit in 32 bits, so the size check must not wrap round.
    changed(24, 0x7F, "more parameters than the file holds");
    Bytes longer = good;
    longer.push_back(0);
    cases.emplace_back(longer, "a size field that is not the file's");

    plugin->SetProgram(0);
    // The good preset would set this parameter to 0.30 and the name to "Program 3", so 0.9 and
    // "Program 0" show that no part of a refused preset was applied.
    plugin->SetParameter(0, 0.9f);
    for (const auto& [bytes, what] : cases)
    {
        writeAll(folder / "bad.fxp", bytes);
        EXPECT_FALSE(plugin->ReadPreset(file("bad.fxp").c_str())) << what;
        EXPECT_FALSE(plugin->ReadPreset(nullptr, bytes.data(), long(bytes.size()))) << what;
        EXPECT_FLOAT_EQ(plugin->GetParameter(0), 0.9f) << what;
        EXPECT_STREQ(plugin->GetProgramNameByIndex(0), "Program 0") << what;
    }
    EXPECT_FALSE(plugin->ReadPreset(file("missing.fxp").c_str()));
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so a reader that did not check the file's kind would hang the test.
    ASSERT_EQ(mkfifo(file("pipe.fxp").c_str(), 0600), 0);
    EXPECT_FALSE(plugin->ReadPreset(file("pipe.fxp").c_str())) << "a pipe is refused, not waited on";
    EXPECT_FALSE(chunked->ReadPreset(nullptr, good.data(), long(good.size()))) << "a preset without a chunk";
}

TEST_F(HostedPresets, WritesThePublishedBankLayoutAndReadsItBack)
{
    // Writing a bank has to take in all four programs, so a current program other than 0 shows
    // that it is put back afterwards.
    plugin->SetProgram(2);
    ASSERT_TRUE(plugin->WriteBank(file("b.fxb").c_str()));
    EXPECT_EQ(plugin->GetProgram(), 2) << "the current program is restored";

    Bytes expected;
    putText(expected, "CcnK", 4);
    put32(expected, 540 - 8);
    putText(expected, "FxBk", 4);
    put32(expected, 2);
    putText(expected, "hFix", 4);
    put32(expected, 0x10203);
    put32(expected, 4);
    // The second 2 is the current program; the 4 before it is the number of programs.
    put32(expected, 2);
    // The eight fields take 32 bytes, and zeros fill the header up to 156.
    expected.resize(156, 0);
    // Each program is stored as a full preset image with its own header, not as bare parameters.
    for (int p = 0; p < 4; ++p)
    {
        const Bytes preset = handLaidPreset(p);
        expected.insert(expected.end(), preset.begin(), preset.end());
    }
    const Bytes written = readAll(folder / "b.fxb");
    ASSERT_EQ(written.size(), 540u);
    EXPECT_EQ(written, expected);

    // Parameter 5 is cleared in every program. Without this the check after ReadBank would also
    // pass if nothing had been read.
    for (long p = 0; p < 4; ++p)
    {
        plugin->SetProgram(p);
        plugin->SetParameter(5, 0.0f);
    }
    // The file names program 2 as current, but after reading it the plug-in stays on program 1.
    plugin->SetProgram(1);
    ASSERT_TRUE(plugin->ReadBank(file("b.fxb").c_str()));
    EXPECT_EQ(plugin->GetProgram(), 1);
    for (long p = 0; p < 4; ++p)
    {
        plugin->SetProgram(p);
        EXPECT_FLOAT_EQ(plugin->GetParameter(5), float(p * 10 + 5) / 100.0f) << p;
    }

    Bytes older = expected;
    // 540 - 8 is 0x0214 and 540 - 16 is 0x020C. The high byte is the same, so changing byte 7 is
    // enough.
    older[7] = static_cast<uint8_t>(540 - 16);
    writeAll(folder / "older.fxb", older);
    EXPECT_TRUE(plugin->ReadBank(file("older.fxb").c_str())) << "the older size field";
    EXPECT_FALSE(plugin->WriteBank((folder / "no" / "b.fxb").c_str())) << "a write that fails says so";
}

TEST_F(HostedPresets, RefusesBanksThatLieOrAreCutAndChangesNothing)
{
    ASSERT_TRUE(plugin->WriteBank(file("b.fxb").c_str()));
    const Bytes good = readAll(folder / "b.fxb");
    for (long p = 0; p < 4; ++p)
    {
        plugin->SetProgram(p);
        plugin->SetParameter(5, 0.0f);
    }
    std::vector<std::pair<Bytes, std::string>> cases;
    // 100 and 155 end inside the header, 156 leaves no program at all, 400 ends inside the third
    // image and 539 lacks the last byte.
    for (size_t length : {size_t(100), size_t(155), size_t(156), size_t(400), size_t(539)})
    {
        Bytes cut(good.begin(), good.begin() + long(length));
        // For 539 the field becomes 531, 0x0213, so byte 6 holds 2 and byte 7 holds 0x13. The size
        // check then has nothing to object to, and the refusal must come from the missing
        // contents.
        cut[7] = static_cast<uint8_t>(length - 8); // a size field that agrees with the cut
        cut[6] = static_cast<uint8_t>((length - 8) >> 8);
        cases.emplace_back(cut, "cut to " + std::to_string(length));
    }
    Bytes lastImage = good;
    // This is offset 463, the last identifier byte of the fourth image. The three images before it
    // are good, so a reader that applied each program as it came would change them before it
    // failed.
    lastImage[156 + 3 * 96 + 19] = 'X';
    cases.emplace_back(lastImage, "the last program for another plug-in");
    Bytes magic = good;
    magic[8] = 'X';
    cases.emplace_back(magic, "fx magic");
    for (const auto& [bytes, what] : cases)
    {
        writeAll(folder / "bad.fxb", bytes);
        EXPECT_FALSE(plugin->ReadBank(file("bad.fxb").c_str())) << what;
        // All the programs are checked, not just the current one, because a bank reaches every one
        // of them.
        for (long p = 0; p < 4; ++p)
        {
            plugin->SetProgram(p);
            EXPECT_EQ(plugin->GetParameter(5), 0.0f) << what << ", program " << p;
        }
    }
    EXPECT_FALSE(chunked->ReadBank(file("b.fxb").c_str())) << "a parameter bank for a chunk plug-in";
}

TEST_F(HostedPresets, ChunkPresetsAndBanksGoOutAndComeBack)
{
    chunked->SetProgram(1);
    // The file is 60 header bytes and 76 of chunk. Offset 59 is the low byte of the chunk's size.
    ASSERT_EQ(chunked->SavePreset(file("c.fxp").c_str()), 136);
    const Bytes preset = readAll(folder / "c.fxp");
    ASSERT_EQ(preset.size(), 136u);
    EXPECT_EQ(Bytes(preset.begin() + 8, preset.begin() + 12), (Bytes{'F', 'P', 'C', 'h'}));
    EXPECT_EQ(preset[7], 136 - 8);
    EXPECT_EQ(preset[59], 76) << "the chunk's size before it";

    ASSERT_TRUE(chunked->WriteBank(file("c.fxb").c_str()));
    const Bytes bank = readAll(folder / "c.fxb");
    ASSERT_EQ(bank.size(), 160u + 292u);
    EXPECT_EQ(Bytes(bank.begin() + 8, bank.begin() + 12), (Bytes{'F', 'B', 'C', 'h'}));
    EXPECT_EQ((bank[6] << 8) | bank[7], 452 - 8);
    // 292 is 0x0124, so it takes two bytes, 1 and 0x24.
    EXPECT_EQ((bank[158] << 8) | bank[159], 292);

    // Clearing the parameter makes the 0.12 below, program 1's value for parameter 2, proof that
    // the chunk was read.
    chunked->SetParameter(2, 0.0f);
    ASSERT_TRUE(chunked->ReadPreset(file("c.fxp").c_str()));
    EXPECT_FLOAT_EQ(chunked->GetParameter(2), 0.12f);
    // The bank was written while program 1 was current, yet program 3 gets its 0.32 back, so the
    // chunk carries all the programs.
    chunked->SetProgram(3);
    chunked->SetParameter(2, 0.0f);
    ASSERT_TRUE(chunked->ReadBank(file("c.fxb").c_str()));
    EXPECT_FLOAT_EQ(chunked->GetParameter(2), 0.32f);

    Bytes cut(bank.begin(), bank.end() - 1);
    // The file has 451 bytes, so its size field is 443, 0x01BB, against 0x01BC before; only the
    // low byte changes. What is left to refuse is the chunk's size of 292 when 291 bytes follow.
    cut[7] = static_cast<uint8_t>(cut.size() - 8);
    writeAll(folder / "cut.fxb", cut);
    chunked->SetParameter(2, 0.0f);
    EXPECT_FALSE(chunked->ReadBank(file("cut.fxb").c_str())) << "a chunk longer than the file";
    EXPECT_EQ(chunked->GetParameter(2), 0.0f);
}

TEST_F(HostedPresets, StateGoesToAFileAndComesBack)
{
    long size = 0;
    ASSERT_NE(plugin->GetState(size), nullptr);
    // Without chunks the state is the ten floats of the current program. The file puts one version
    // byte before them, 41 bytes in all.
    EXPECT_EQ(size, 40);
    ASSERT_TRUE(plugin->StateToFile(file("s.bin").c_str()));
    const Bytes stored = readAll(folder / "s.bin");
    ASSERT_EQ(stored.size(), 41u);
    EXPECT_EQ(stored[0], 0) << "a version byte first";

    plugin->SetParameter(7, 0.0f);
    ASSERT_TRUE(plugin->FileToState(file("s.bin").c_str()));
    EXPECT_FLOAT_EQ(plugin->GetParameter(7), 0.07f);

    // Twelve floats are offered to a plug-in with ten parameters: the first ten are taken and the
    // other two ignored.
    const std::vector<float> more(12, 0.5f);
    EXPECT_TRUE(plugin->SetState(more.data(), long(more.size() * sizeof(float)))) << "floats past the count are left";
    EXPECT_FLOAT_EQ(plugin->GetParameter(9), 0.5f);
    // This file has a version byte and no state after it.
    writeAll(folder / "short.bin", Bytes{0});
    EXPECT_FALSE(plugin->FileToState(file("short.bin").c_str()));
    EXPECT_FALSE(plugin->SetState(nullptr, 4));

    ASSERT_NE(chunked->GetState(size), nullptr);
    // With chunks the state is one program's chunk, the same 76 bytes that a preset carries.
    EXPECT_EQ(size, 76);
    // Program 2 holds 0.20 in parameter 0, so reading its state back must replace the 0.9.
    chunked->SetProgram(2);
    ASSERT_TRUE(chunked->StateToFile(file("c2.bin").c_str()));
    chunked->SetParameter(0, 0.9f);
    ASSERT_TRUE(chunked->FileToState(file("c2.bin").c_str()));
    EXPECT_FLOAT_EQ(chunked->GetParameter(0), 0.2f);
}
