/*
 * Wraps each test in a throwaway folder tree and a redirected environment. SetUp makes the folder,
 * saves the old variables and then changes them; TearDown puts them back and deletes the tree. The
 * helpers take names relative to root, so they are of use only once SetUp has filled it in.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// A temporary folder that is also HOME, with the XDG folders inside it, so nothing a
// test does reaches the real account.
class FileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morva-files-XXXXXX";
        // mkdtemp writes the unique name over the X's, so it needs the string's own buffer and not
        // a constant.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // With TMPDIR as /tmp/ the pattern holds a double slash. Tests compare whole paths as
        // text, so root must be in normal form.
        root = std::filesystem::path(pattern).lexically_normal().string();
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_RUNTIME_DIR"})
        {
            const char* value = std::getenv(variable);
            // An unset variable is kept apart from an empty one, since TearDown must unset it
            // again.
            saved[variable] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        setenv("HOME", path("home").c_str(), 1);
        setenv("XDG_DATA_HOME", path("home/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", path("home/.config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (path("system") + ":/usr/share").c_str(), 1);
        makeFolder("home/.local/share");
        makeFolder("home/.config");
        makeFolder("system");
        makeFolder("runtime");
        chmod(path("runtime").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", path("runtime").c_str(), 1);
    }

    void TearDown() override
    {
        for (const auto& [variable, value] : saved)
            value ? setenv(variable.c_str(), value->c_str(), 1) : unsetenv(variable.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string path(const std::string& relative) const { return root + "/" + relative; }

    void put(const std::string& relative, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << text;
    }

    // A missing file gives the same empty text as an empty one; use present to tell them apart.
    std::string contents(const std::string& relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void makeFolder(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

    // lstat looks at the name itself, so a link whose target is gone still counts.
    bool present(const std::string& relative) const
    {
        struct stat info = {};
        return lstat(path(relative).c_str(), &info) == 0;
    }

    std::string root;

private:
    std::map<std::string, std::optional<std::string>> saved;
};
