/*
 * Runs tables of sample names and paths through the file name functions and compares the text or
 * verdict that comes back. No test makes a file, so the paths need not exist. A failing row prints
 * its input, and the rows after it still run.
 */
#include "filenames.h"

#include <gtest/gtest.h>

TEST(FileNames, SplitPathAndExtension)
{
    const struct
    {
        const char* path;
        const char* rest;
        const char* extension;
    } cases[] = {
        {"/x/c.fxp", "/x/c", "fxp"},     {"/x/a.b/c", "/x/a.b/c", ""}, {"a.", "a.", ""},
        {".a", ".a", ""},                {"a/.b", "a/", "b"},          {"Pad", "Pad", ""},
        {"Pad.tar.gz", "Pad.tar", "gz"}, {"", "", ""},
    };
    for (const auto& c : cases)
    {
        // Starts with old text so that a row without an extension proves the output is cleared.
        std::string extension = "stale";
        EXPECT_EQ(splitPathAndExtension(c.path, extension), c.rest) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

// Leading dots and blanks at the ends go, while separators and reserved characters become
// underscores one for one: "..a<b>:c?. " loses two dots and the last blank but keeps the dot
// before it.
TEST(FileNames, CreateValidFileName)
{
    const struct
    {
        const char* name;
        const char* valid;
    } cases[] = {
        {"..a<b>:c?. ", "a_b__c_."}, {"...", ""},      {"   ", ""},          {"a/../b", "a_.._b"},
        {"Pad \"Soft\"", "Pad _Soft_"}, {"x\\y|z*", "x_y_z_"}, {"Lead.fxp", "Lead.fxp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(createValidFileName(c.name), c.valid) << c.name;
}

TEST(FileNames, NumberedAndValidNames)
{
    EXPECT_EQ(numberedFileName("Pad.fxp", 2), "Pad 2.fxp");
    EXPECT_EQ(numberedFileName("Pad", 1), "Pad 1");

    const struct
    {
        // A std::string carries its length; as a plain C string the row with a zero byte would end
        // at "a".
        std::string name;
        bool valid;
    } cases[] = {
        {"Pad.fxp", true},   {"Flöte", true},        {"", false},
        {".", false},        {"..", false},          {"a/b", false},
        {std::string("a\0b", 3), false},             {"\xff\xfe", false},
        {"\xc0\xaf", false}, {std::string(255, 'a'), true}, {std::string(256, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidFileName(c.name), c.valid) << c.name;
}

TEST(FileNames, NormalizeAndEncodePaths)
{
    const struct
    {
        const char* path;
        const char* normal;
    } cases[] = {
        {"/a/./b/", "/a/b"}, {"/a/../../b", "/b"}, {"//a//b", "/a/b"}, {"/", "/"}, {"a/b", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeAbsolutePath(c.path), c.normal) << c.path;

    EXPECT_TRUE(isSameOrInside("/a/b/c", "/a/b"));
    EXPECT_TRUE(isSameOrInside("/a/b", "/a/b"));
    // A shared text prefix is not enough: the match must end at a slash or at the end of the path.
    EXPECT_FALSE(isSameOrInside("/a/bc", "/a/b"));
    EXPECT_EQ(percentEncodePath("/My Presets/Flöte%.fxp"), "/My%20Presets/Fl%C3%B6te%25.fxp");
}
