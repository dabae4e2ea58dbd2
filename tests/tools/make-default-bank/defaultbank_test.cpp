// The factory bank's build step refuses a source that would not give the written sound, or a
// program that leaves the bank's loudness, peak and width, and says where.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
// What one run of the tool left behind; errors holds its standard output as well as its error
// output.
struct Outcome
{
    int status = -1;
    std::string errors;
};

// Gives each test a temporary folder of its own for sources, bank and table, and runs the tool as
// a separate process, the way a build would.
class DefaultBankTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-bank-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    Outcome make(const std::string& source)
    {
        const std::filesystem::path path = folder / "source.txt";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the tool opens it.
        std::ofstream(path) << source;
        return run("'" + (folder / "bank.fxb").string() + "' '" + path.string() + "'");
    }

    Outcome run(const std::string& arguments)
    {
        // The XDG variables point into the test's folder, which keeps the user's own settings out
        // of the result. popen reads standard output only, hence the 2>&1.
        const std::string command = "XDG_CONFIG_HOME='" + folder.string() + "' XDG_DATA_HOME='" + folder.string() +
                                    "' '" MORVA_MAKE_DEFAULT_BANK_PATH "' " + arguments + " 2>&1";
        Outcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        // Lines longer than the buffer arrive in pieces and are joined again by the append.
        // Reading to the end before pclose lets the tool finish its writing.
        while (pipe && fgets(buffer, sizeof buffer, pipe))
            outcome.errors += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        // A pipe that did not open or a tool ended by a signal gives -1, which matches neither
        // status the tests expect.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    std::filesystem::path folder;
};

std::string readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number keeps the names distinct, as a repeated name is refused, and the modulo keeps the
// cutoff within the row's range of 0 to 127.
std::string programs(int count)
{
    std::string text;
    for (int n = 0; n < count; ++n)
        text += "program \"Sound " + std::to_string(n) + "\" Lead\nF1 Cutoff: " + std::to_string(n % 128) + "\n";
    return text;
}
} // namespace

TEST_F(DefaultBankTool, RefusesWhatWouldNotSoundAsWritten)
{
    struct Case
    {
        const char* source;
        const char* message;
    };
    // Messages are matched as substrings, some with file and line to pin the reported place. The
    // long name has 28 bytes against the limit of 23.
    const Case cases[] = {
        {"program \"A\" Lead\nF1 Cutof: 20\n", "source.txt:2: program \"A\", row \"F1 Cutof\": there is no such row"},
        {"program \"A\" Lead\nF1 Cutoff: 128\n", "row \"F1 Cutoff\": value 128 is outside the row's range 0 to 127"},
        {"program \"A\" Lead\nF1 Cutoff: 20.5\n", "row \"F1 Cutoff\": value 20.5 is outside"},
        {"program \"A\" Lead\nOsc 3 Shape: Wobble\n", "\"Wobble\" is none of the row's values (Pulse, Saw, Triangle, Sine)"},
        {"program \"A\" Lead\nPart Active: maybe\n", "row \"Part Active\": \"maybe\" is none"},
        {"program \"A\" Leads\n", "program \"A\": \"Leads\" is not a category"},
        {"program \"A\" Lead\nprogram \"A\" Pad\n", "source.txt:2: program \"A\": the name is used twice"},
        {"program \"A name much longer than this\" Lead\n", "the name is longer than 23 bytes"},
        {"program \"B\" Lead like \"A\"\n", "is like \"A\", which comes nowhere before it"},
        {"F1 Cutoff: 20\n", "source.txt:1: a row before the first program"},
        {"program \"A\" Lead\npart 5\n", "a part is numbered 1 to 4"},
        {"program \"A\" Lead\nF1 Cutoff 20\n", "expected \"<row name>: <value>\""},
        {"program \"A\" Lead\nquiet loud\n", "source.txt:2: quiet takes the LU the program sits below the bank"},
        {"program \"A\" Lead\nquiet 0\n", "quiet takes the LU"},
        {"program \"A\" Perc\npercussive sharp\n", "source.txt:2: percussive takes the attack in dB the program keeps"},
        {"program \"A\" Lead\nmulti\nNumber of Voices: 300\n", "row \"Number of Voices\": value 300 is outside"},
        {"program \"A\" Lead\n", "the sources hold 1 programs; the bank needs 128"},
    };
    for (const Case& c : cases)
    {
        const Outcome run = make(c.source);
        // Each source also falls short of 128 programs and would fail for that alone, so the
        // message has to show that the intended fault was found.
        EXPECT_EQ(run.status, 1) << c.source;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.source << "said: " << run.errors;
        // The cases share one folder, so a bank written by one would show up in those after it as
        // well.
        EXPECT_FALSE(std::filesystem::exists(folder / "bank.fxb")) << c.source;
    }
}

TEST_F(DefaultBankTool, WritesTheBankOfAWholeSource)
{
    const Outcome run = make(programs(128));
    EXPECT_EQ(run.status, 0) << run.errors;
    // An exact size in bytes: a change to the bank's layout that alters its length shows up here.
    EXPECT_EQ(std::filesystem::file_size(folder / "bank.fxb"), 1037033u);
}

// A program whose source leaves the bounds stops the build with its name and its figures, and
// the table still shows every program.
TEST_F(DefaultBankTool, StopsAProgramThatLeavesTheBanksBounds)
{
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(MORVA_FACTORY_BANK_DIR))
        if (entry.path().extension() == ".txt")
            sources.push_back(entry.path());
    // Directory order is unspecified, while the order of the sources counts: a program can only be
    // "like" one that comes before it.
    std::sort(sources.begin(), sources.end());
    ASSERT_EQ(sources.size(), 8u);
    struct Change
    {
        const char* program;
        const char* rows;
        const char* message;
    };
    // One change for each of eight programs, aimed at different bounds. The loudness figures are
    // cut short, as in "loudness -19.", so that small shifts in the decimals do not break the
    // test.
    const Change changes[] = {
        {"Warm Poly", "Part Volume: 127\n", "program \"Warm Poly\" (Poly, on its chord): loudness -19."},
        {"Analog Strings", "FX1 Active: off\nFX2 Active: off\n", "against the mid, narrower than -14.0"},
        {"Marimba", "quiet 7\n", "its source puts it 7.0 LU below the bank, more than it may"},
        {"Kalimba", "AE Decay: 110\n", "program \"Kalimba\" (Perc, on its strikes): "},
        // A pad's slow attack on a sound not marked slow: its struck chords barely sound.
        {"Soft Poly", "AE Attack: 88\n", "program \"Soft Poly\" (Poly, on its chord): loudness -4"},
        {"Multi Funk Unit", "part 2\nPart Volume: 2\n", "part 2 alone"},
        {"Low Grand", "AE Attack: 0\n", "program \"Low Grand\" (Keys, on its chord): a note starts with a step of"},
        // An uneven clip leaves an offset.
        {"Square Lead", "F1 Drive: 127\nF1 Drive Curve: Tube\n", "Hz; an offset of -"},
    };
    std::string arguments =
        "--levels '" + (folder / "levels.txt").string() + "' '" + (folder / "bank.fxb").string() + "'";
    for (const auto& source : sources)
    {
        std::string text = readWhole(source);
        // The text grows with each insertion, so positions are searched anew for every change.
        for (const Change& change : changes)
        {
            // At the program's end, where its rows have the last word.
            const size_t at = text.find(std::string("program \"") + change.program + "\"");
            // A program stands in one of the sources; the others are passed over. A name found in
            // none leaves its change out, and the message check below then fails.
            if (at == std::string::npos)
                continue;
            // The match starts at the line break before the next program, so inserting at next + 1
            // puts the rows on lines of their own above it. The last program of a source has no
            // successor, and its rows go to the end of the text.
            const size_t next = text.find("\nprogram ", at);
            text.insert(next == std::string::npos ? text.size() : next + 1, change.rows);
        }
        const std::filesystem::path copy = folder / source.filename();
        std::ofstream(copy) << text;
        // Appended in sorted order, which carries that order over to the tool.
        arguments += " '" + copy.string() + "'";
    }
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 1) << outcome.errors;
    for (const Change& change : changes)
        EXPECT_NE(outcome.errors.find(change.message), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("attack"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("LUFS on its chords, not within 4 LU of -24.0"), std::string::npos) << outcome.errors;
    // Exactly one line for each changed program: an unchanged one that left the bounds, or any
    // further output, would raise the count.
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 8) << outcome.errors;
    EXPECT_FALSE(std::filesystem::exists(folder / "bank.fxb"));
    // The table has to be written even though the bank is refused.
    const std::string table = readWhole(folder / "levels.txt");
    // A line for every program, below the header and beside a setup's parts.
    std::istringstream lines(table);
    int programLines = 0;
    // The length test comes first and guards line[0]. Lines starting with six spaces belong to
    // single parts and are not counted as programs.
    for (std::string line; std::getline(lines, line);)
        programLines += line.size() > 4 && line[0] != '#' && line.compare(0, 6, "      ") != 0;
    EXPECT_EQ(programLines, 128);
    size_t marked = 0;
    for (size_t at = table.find("out of bounds"); at != std::string::npos; at = table.find("out of bounds", at + 1))
        ++marked;
    EXPECT_EQ(marked, 8u) << table;
}
