/*
 * Tests the string helpers for splitting, replacing, letter case, searching, printing floats and
 * taking paths apart. The usual shape is a table of inputs and expected results run through one
 * function, with SCOPED_TRACE naming the row that fails. Float printing is also swept against
 * snprintf, checked for writes past the buffer and run under a decimal-comma locale. That last
 * test switches the locale of the whole process and must set it back to C, because the snprintf
 * sweep relies on it.
 */
#include "stringutilities.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Tokens = std::vector<std::string>;

TEST(StringUtilitiesTest, Tokenize)
{
    struct Case
    {
        const char* text;
        const char* delimiters;
        const char* kept;
        const char* quotes;
        const char* escapes;
        Tokens expected;
    };
    // Delimiters are dropped, and empty pieces with them; a kept character becomes a token of its
    // own. Quote marks don't split a token: a"b c"d gathers a, then b c with its blank shielded,
    // then d, giving ab cd. The mark that opened a quoted stretch has to close it, so 'a"b' keeps
    // its double quote. Neither an empty pair of quotes nor a lone escape character yields a
    // token.
    const Case cases[] = {
        {"a, b", " ,", "", "", "", {"a", "b"}},
        {",,a,, b ,", " ,", "", "", "", {"a", "b"}},
        {"", " ", "", "", "", {}},
        {"a+b", " ", "+", "", "", {"a", "+", "b"}},
        {"+a++", "", "+", "", "", {"+", "a", "+", "+"}},
        {"\"x y\" z", " ", "", "\"", "", {"x y", "z"}},
        {"a\"b c\"d", " ", "", "\"", "", {"ab cd"}},
        {"\"a,b+c\"+d", ",", "+", "\"", "", {"a,b+c", "+", "d"}},
        {"x \"\" y", " ", "", "\"", "", {"x", "y"}},
        {"'a\"b' \"c'd\"", " ", "", "\"'", "", {"a\"b", "c'd"}},
        {"\"open ended", " ", "", "\"", "", {"open ended"}},
        {"a\\,b,c", ",", "", "\"", "\\", {"a,b", "c"}},
        {"a\\\"b\\+", " ", "+", "\"", "\\", {"a\"b+"}},
        {"\"q\\\"q\"", " ", "", "\"", "\\", {"q\"q"}},
        {"a\\\\b", "", "", "", "\\", {"a\\b"}},
        {"ab\\", " ", "", "", "\\", {"ab"}},
        {"\\", " ", "", "", "\\", {}},
        {"Folder/Sub/Name", "/", "", "\"", "\\", {"Folder", "Sub", "Name"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The leftovers show that tokenize() replaces what the vector held rather than adding to
        // it.
        Tokens tokens = {"left", "over"};
        tokenize(c.text, tokens, c.delimiters, c.kept, c.quotes, c.escapes);
        EXPECT_EQ(tokens, c.expected);
    }
}

TEST(StringUtilitiesTest, ReplaceAll)
{
    struct Case
    {
        const char* text;
        const char* what;
        const char* with;
        const char* expected;
    };
    // In aab the first replacement leaves ab, which matches again and ends as b; a single forward
    // pass would stop at ab. Where the replacement contains the searched text, aaa must still end
    // at six letters instead of growing without end. An empty search text changes nothing.
    const Case cases[] = {
        {"a/b/c", "/", ":", "a:b:c"},
        {"a--b--c", "-", "", "abc"},
        {"xyz", "q", "r", "xyz"},
        {"", "/", ":", ""},
        // Searching again from the beginning lets a replacement join with what precedes it.
        {"aab", "ab", "b", "b"},
        {"abc", "", "x", "abc"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"a.b.", ".", "...", "a...b..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.what + " / " + c.with);
        std::string text = c.text;
        replaceAll(text, c.what, c.with);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringUtilitiesTest, LetterCaseIsAsciiOnly)
{
    struct Case
    {
        const char* text;
        const char* lower;
        const char* upper;
    };
    // The characters next to the letter ranges in ASCII, such as @ before A and [ after Z, reveal
    // a range that is off by one. Bytes from 0x80 up stay as they are, which keeps UTF-8 sequences
    // whole.
    const Case cases[] = {
        {"AbC xyZ 09_@[`{", "abc xyz 09_@[`{", "ABC XYZ 09_@[`{"},
        {"\xC3\x84rger \xC3\xA4", "\xC3\x84rger \xC3\xA4", "\xC3\x84RGER \xC3\xA4"},
        {"\xC4\xE4\xFF", "\xC4\xE4\xFF", "\xC4\xE4\xFF"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lowercase(c.text), c.lower);
        EXPECT_EQ(uppercase(c.text), c.upper);
    }
}

TEST(StringUtilitiesTest, StringCaseCompare)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // The letter a sorts before B although its byte is larger, 0x61 against 0x42, so case is
    // folded before comparing. The last row needs unsigned bytes: 0x7A is below 0xE4, which would
    // be negative as a signed char.
    const Case cases[] = {
        {"Pad", "pAD", 0}, {"", "", 0},     {"a", "B", -1},       {"B", "a", 1},
        {"ab", "a", 1},    {"a", "ab", -1}, {"\xC4", "\xE4", -1}, {"z", "\xE4", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " <> " + c.b);
        const int result = stringCaseCompare(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST(StringUtilitiesTest, StringCaseString)
{
    struct Case
    {
        const char* text;
        const char* part;
        int expected;
    };
    // Finding AB in aaB takes a fresh start one byte on: the match begun at 0 fails at its second
    // letter, the one at 1 succeeds.
    const Case cases[] = {
        {"Hello World", "WORLD", 6},
        {"Hello World", "planet", -1},
        {"aaB", "AB", 1},
        {"ab", "abc", -1},
        {"abc", "", 0},
        {"", "a", -1},
        {"\xC4x", "\xE4X", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.part);
        EXPECT_EQ(stringCaseString(c.text, c.part), c.expected);
    }
}

TEST(StringUtilitiesTest, FindRightStr)
{
    struct Case
    {
        const char* text;
        const char* part;
        int last;
        bool ignoreCase;
        ptrdiff_t expected; // offset into the text
    };
    // A match has to start before last: in abcabc the bc at 4 is found for 5, but for 4 the result
    // is 1. A last of 0 or one beyond the end sets no limit, and a negative one finds nothing. No
    // match gives the start of the text, offset 0, which is also what a match there gives.
    const Case cases[] = {
        {"abcabc", "bc", 0, false, 4},   {"abcabc", "bc", 5, false, 4}, {"abcabc", "bc", 4, false, 1},
        {"abcabc", "bc", 2, false, 1},   {"abcabc", "bc", 1, false, 0}, {"abcabc", "bc", 1000, false, 4},
        {"abcabc", "bc", -3, false, 0},  {"abcabc", "xy", 0, false, 0}, {"abcabc", "BC", 0, false, 0},
        {"ab", "abc", 0, false, 0},      {"a", "a", 0, false, 0},       {"", "a", 0, false, 0},
        {"ABCabc", "bc", 0, true, 4},    {"ABCabc", "bc", 3, true, 1},  {"ABCabc", "bC", 1000, true, 4},
        {"x\xE4y", "\xC4Y", 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.part + " / " + std::to_string(c.last));
        // The result is a pointer into this string, so the string has to live until the offset is
        // taken.
        const std::string text = c.text;
        const char* found =
            c.ignoreCase ? findRightStrCase(text, c.part, c.last) : findRightStr(text, c.part, c.last);
        EXPECT_EQ(found - text.c_str(), c.expected);
    }
}

std::string printFloat(float value, int digitCount)
{
    char buffer[512];
    sprintFloat(buffer, sizeof buffer, value, digitCount);
    return buffer;
}

TEST(StringUtilitiesTest, SprintFloat)
{
    struct Case
    {
        float value;
        int digitCount;
        const char* expected;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // The field is one wider than the integer digits, or 1 wide for magnitudes below 1, and the
    // decimals get what digitCount leaves over. 123.456 with 5 has width 4 and one decimal; 1000
    // with 4 has width 5 and none, hence the leading blank. 2.5 without decimals rounds to the
    // even 2.
    const Case cases[] = {
        {123.456f, 5, "123.5"},
        {0.25f, 4, "0.250"},
        {1.5f, 4, "1.50"},
        {-0.5f, 3, "-0.50"},
        {-123.456f, 6, "-123.46"},
        {9.99f, 2, "10"},
        {5.0f, 1, " 5"},
        {1000.0f, 4, " 1000"},
        {0.0f, 4, "0.000"},
        {0.1f, 10, "0.100000001"},
        {1e30f, 4, " 1000000015047466219876688855040"},
        {2.5f, -5, " 2"},
        {infinity, 4, ""},
        {-infinity, 4, ""},
        {std::nanf(""), 4, "nan"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " with " + std::to_string(c.digitCount));
        EXPECT_EQ(printFloat(c.value, c.digitCount), c.expected);
    }
}

// The C library's printf in the C locale is the reference for every other value.
TEST(StringUtilitiesTest, SprintFloatMatchesPrintf)
{
    const float values[] = {0.0f,    1e-45f, 1e-10f,  0.001f,   0.0999f,  0.5f,       0.9999f, 1.0f,
                            9.9999f, 10.0f,  99.5f,   255.0f,   65535.0f, 1234567.0f, 1e10f,   1e23f,
                            3.4e38f, -1.0f,  -0.004f, -1234.5f, -1e30f,   22050.0f,   0.3f,    7.77f};
    for (float value : values)
    {
        const double magnitude = std::fabs(value);
        char integerDigits[64];
        // floor() comes first because %.0f rounds: 9.9999 would print as 10 and count two digits,
        // though its integer part has one. With it the count is 1 and the width 2.
        const int width = magnitude < 1.0 ? 1
                                          : 1 + std::snprintf(integerDigits, sizeof integerDigits, "%.0f",
                                                              std::floor(magnitude));
        for (int digitCount : {0, 1, 2, 3, 4, 5, 6, 8, 12, 40, 200})
        {
            SCOPED_TRACE(std::to_string(value) + " with " + std::to_string(digitCount));
            char expected[512];
            std::snprintf(expected, sizeof expected, "%*.*f", width, std::max(digitCount - width, 0),
                          static_cast<double>(value));
            EXPECT_EQ(printFloat(value, digitCount), expected);
        }
    }
}

TEST(StringUtilitiesTest, SprintFloatStaysInsideTheBuffer)
{
    // This prints as a blank and 31 digits, 32 characters. Size 33 is thus the first to hold it
    // with its terminator; 32 loses the last digit, 1 leaves just the terminator, and 0 must write
    // nothing.
    const std::string full = printFloat(1e30f, 4);
    for (size_t size : {0u, 1u, 8u, 32u, 33u})
    {
        SCOPED_TRACE(size);
        char buffer[48];
        std::memset(buffer, 'X', sizeof buffer);
        sprintFloat(buffer, size, 1e30f, 4);
        if (size == 0)
        {
            EXPECT_EQ(buffer[0], 'X');
            continue;
        }
        const size_t length = std::min(full.size(), size - 1);
        EXPECT_EQ(std::string(buffer), full.substr(0, length));
        for (size_t i = size; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'X') << "byte " << i;
    }

    char buffer[16];
    std::memset(buffer, 'X', sizeof buffer);
    sprintFloat(buffer, 8, 0.5f, 1000000);
    EXPECT_STREQ(buffer, "0.50000");
    EXPECT_EQ(buffer[8], 'X');
}

TEST(StringUtilitiesTest, SprintFloatIgnoresADecimalCommaLocale)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8", "de_DE"};
    const char* found = nullptr;
    for (const char* name : names)
    {
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
        {
            found = name;
            break;
        }
    }
    if (!found)
    {
        // The loop may have left a locale in force that is installed but has no decimal comma, so
        // C is set again before skipping.
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    const std::string printed = printFloat(123.456f, 5);
    const std::string small = printFloat(0.25f, 4);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(printed, "123.5") << found;
    EXPECT_EQ(small, "0.250") << found;
}

TEST(StringUtilitiesTest, IsAbsolutePath)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"/", true}, {"/a/b", true}, {"a/b", false}, {"\\a", false}, {"C:/a", false},
    };
    for (const auto& [path, expected] : cases)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(isAbsolutePath(path), expected);
    }
}

TEST(StringUtilitiesTest, MakePlatformPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Users\\x", "/Users/x"},
        {"\\\\?\\C:\\x", "/x"},
        {"a\\b\\c", "a/b/c"},
        {"/home/jo/Pad.fxp", "/home/jo/Pad.fxp"},
        {"C:", ""},
        {"ab:c", "ab:c"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases)
    {
        SCOPED_TRACE(path);
        std::string text = path;
        makePlatformPath(text);
        EXPECT_EQ(text, expected);
    }
}

TEST(StringUtilitiesTest, RemoveLastComponent)
{
    struct Case
    {
        const char* path;
        const char* separators;
        const char* expected;
    };
    // The cut is made at the last separator, whichever of those given it is. One at index 0
    // doesn't count, so /file comes back whole rather than empty. With a dot as separator the same
    // call takes off an extension.
    const Case cases[] = {
        {"dir/file.txt", "/", "dir"}, {"/file", "/", "/file"},    {"file", "/", "file"},
        {"a/b/c", "/", "a/b"},        {"a/", "/", "a"},           {"a\\b/c", "/\\", "a\\b"},
        {"a/b\\c", "/\\", "a/b"},     {"x.tar.gz", ".", "x.tar"}, {"", "/", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(removeLastComponent(c.path, c.separators), c.expected);
    }
}

TEST(StringUtilitiesTest, GetLastComponent)
{
    struct Case
    {
        const char* path;
        const char* separators;
        const char* expected;
    };
    // Here a separator at index 0 does count, unlike in removeLastComponent(): /x gives x. A
    // trailing one leaves an empty name.
    const Case cases[] = {
        {"dir/file.txt", "/", "file.txt"},
        {"file", "/", "file"},
        {"/x", "/", "x"},
        {"a/", "/", ""},
        {"a\\b", "/\\", "b"},
        {"a\\b", "/", "a\\b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(getLastComponent(c.path, c.separators), c.expected);
    }
}

TEST(StringUtilitiesTest, GetFileNameWithoutPathAndExtension)
{
    // A dot in a folder name is no extension: "a.b/c" is the file c, not "a".
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.txt", "c"},          {"a.b/c", "c"},
        {"/home/jo.doe/Pad", "Pad"}, {"C:\\Banks\\Strings.fxb", "Strings"},
        {"x.tar.gz", "x.tar"},       {"dir/.hidden", ".hidden"},
        {"plain", "plain"},          {"", ""},
    };
    for (const auto& [path, expected] : cases)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(getFileNameWithoutPathAndExtension(path), expected);
    }
}
} // namespace
