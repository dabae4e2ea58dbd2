// The command's output compiled into this test: the array holds the input byte for byte.
#include <cstddef>
using Byte = unsigned char;
#include "Logo.cpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives the command's exit code, or -1 if it did not exit by itself. Its messages are discarded,
// since several runs are meant to be refused.
int run(const std::string& arguments)
{
    const std::string command = std::string(MORVA_FILE_TO_ARRAY_PATH) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(GeneratedArray, CompilesToTheInputBytes)
{
    const std::string input = read(MORVA_LOGO_INPUT);
    ASSERT_EQ(input.size(), 256u + 17u);
    // Checked first because the next line reads kLogoSize bytes from the array. The length is
    // passed explicitly as the data starts with a zero byte, where a plain C string would end.
    ASSERT_EQ(kLogoSize, input.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Logo), kLogoSize), input);
}

TEST(GeneratedArray, TheCommandReplacesOrAddsToAnOutputOnlyWhenAsked)
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/morva-array-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string out = " " + folder + "/logo.cpp " + folder + "/logo.h";
    // The runs build on each other's output: create, refuse with 1, replace with equal content,
    // then grow.
    EXPECT_EQ(run(std::string(MORVA_LOGO_INPUT) + out), 0);
    const std::string first = read(folder + "/logo.cpp");
    EXPECT_EQ(run(std::string(MORVA_LOGO_INPUT) + out), 1);
    EXPECT_EQ(read(folder + "/logo.cpp"), first);
    EXPECT_EQ(run("--force " + std::string(MORVA_LOGO_INPUT) + out), 0);
    EXPECT_EQ(read(folder + "/logo.cpp"), first);
    EXPECT_EQ(run("--append " + std::string(MORVA_LOGO_INPUT) + out), 0);
    EXPECT_GT(read(folder + "/logo.cpp").size(), first.size());
    EXPECT_EQ(run(folder + "/missing.bin " + folder + "/x.cpp " + folder + "/x.h"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing.bin"));
    // The two switches contradict each other, which gives 2 rather than the 1 of a refused run.
    EXPECT_EQ(run("--force --append " + std::string(MORVA_LOGO_INPUT) + out), 2);
    // Paths relative to the working folder.
    const std::string relative =
        "cd " + folder + " && " + MORVA_FILE_TO_ARRAY_PATH + " logo.h here.cpp here.h";
    // The logo.h left by the earlier runs serves as input, and the array is named after it, not
    // after here.cpp.
    EXPECT_EQ(std::system(relative.c_str()), 0);
    EXPECT_NE(read(folder + "/here.cpp").find("const Byte logo[klogoSize]"), std::string::npos);
    std::filesystem::remove_all(folder);
}
