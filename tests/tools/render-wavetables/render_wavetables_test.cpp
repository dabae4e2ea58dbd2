// render-wavetables from outside: where it writes and what it refuses.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace
{
// Commands run with the fresh folder as their working directory, so relative arguments such as
// "tables" land inside it and the expected messages can be fixed text without the folder's random
// name.
class RenderWavetables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the six X's, so this must be a writable array.
        char pattern[] = "/tmp/render-wavetables-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs a command in the test's folder; answers its exit code.
    int shell(const std::string& line)
    {
        // The line is pasted unquoted, so it may hold several words. Both captures are truncated
        // by the redirections, so output and errors describe the latest command only.
        const std::string command = "cd '" + folder.string() + "' && " + line + " >'" +
                                    (folder / "stdout").string() + "' 2>'" + (folder / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        output = read("stdout");
        errors = read("stderr");
        // A command ended by a signal has no exit code; -1 matches none of the expected ones.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int run(const std::string& arguments) { return shell("'" MORVA_RENDER_WAVETABLES_PATH "' " + arguments); }

    std::string read(const std::string& name) const
    {
        std::ifstream file(folder / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::string output;
    std::string errors;
};
} // namespace

TEST_F(RenderWavetables, MakesTheLastFolderOnlyAndRefusesWhatItCannotUse)
{
    std::ofstream(folder / "file") << "x";
    const struct
    {
        const char* arguments;
        int code;
        const char* message;
    } refused[] = {
        {"no/such/tables", 1, "cannot write into no/such/tables: there is no folder no/such\n"},
        {"file", 1, "cannot write into file: it is not a folder\n"},
        {"", 2, "no folder given\nTry 'render-wavetables --help' for more information.\n"},
        {"--loud", 2, "unknown option --loud\nTry 'render-wavetables --help' for more information.\n"},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(run(c.arguments), c.code) << c.arguments;
        EXPECT_EQ(errors, std::string("render-wavetables: ") + c.message) << c.arguments;
        EXPECT_EQ(output, "") << c.arguments;
    }
    // The refused "no/such/tables" must not leave its first folder behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "no")) << "nothing made on the way";

    ASSERT_EQ(run("tables"), 0) << errors;
    EXPECT_NE(output.find("made the folder tables"), std::string::npos) << output;
    const std::string first = (folder / "tables" / "00-Alt_1.wav").string();
    ASSERT_TRUE(std::filesystem::exists(first));
    // 44 bytes of header and 4 * 44100 samples of two bytes: 44 + 352800 = 352844.
    EXPECT_EQ(std::filesystem::file_size(first), 44u + 4 * 44100 * 2) << "four seconds of 16-bit mono";
    // Running again into the same folder must succeed, but without claiming to have made it.
    ASSERT_EQ(run("tables"), 0) << errors;
    EXPECT_EQ(output.find("made the folder"), std::string::npos) << "it was there: " << output;

    // sox has nothing to say about the header.
    if (shell("command -v soxi") == 0)
    {
        EXPECT_EQ(shell("soxi -V3 '" + first + "'"), 0) << errors;
        // The warnings are looked for in the text as well, since the exit code alone need not
        // reveal them.
        EXPECT_EQ(errors.find("WARN"), std::string::npos) << errors;
    }

    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(output.find("not its parent folders"), std::string::npos) << output;
}
