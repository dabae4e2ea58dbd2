/*
 * Helpers for splitting, searching and replacing text, printing numbers, taking paths apart and
 * making names fit to show. Letter case is changed for ASCII letters only, which leaves the bytes
 * of UTF-8 sequences alone. Most work on bytes, not characters; plainName() and cutName() are the
 * ones that look at where a UTF-8 sequence begins and ends. The functions share no state.
 */
#include "stringutilities.h"

#include "filenames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace
{
// On unsigned char: tolower() of a negative char is undefined, and in 8-bit locales it
// would alter bytes of UTF-8 sequences.
char asciiLower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<char>(u - 'A' + 'a') : c;
}

char asciiUpper(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<char>(u - 'a' + 'A') : c;
}

bool contains(const std::string& set, char c)
{
    return set.find(c) != std::string::npos;
}

// Looks for the rightmost match that ends at or before index last, where 0 stands for the whole
// text. In "abcabc" the part "bc" is found at 4 with last 0 and at 1 with last 4. The start of the
// text is the answer both for a match there and for no match, so a caller who must tell them apart
// has to compare the text itself.
template <typename Equal>
const char* findRight(const std::string& text, const std::string& part, int last, Equal equal)
{
    const char* start = text.c_str();
    const int64_t lastIndex = static_cast<int64_t>(text.size()) - 1;
    const int64_t end = last == 0 ? lastIndex : std::min<int64_t>(last, lastIndex);
    if (end <= 0 || part.empty())
        return start;

    const int64_t partLength = static_cast<int64_t>(part.size());
    // Signed indexes let a part longer than the text end the loop at once instead of wrapping.
    for (int64_t e = end; e - partLength + 1 >= 0; --e)
    {
        int64_t i = partLength - 1;
        int64_t t = e;
        while (i >= 0 && equal(text[t], part[i]))
        {
            --i;
            --t;
        }
        if (i < 0)
            return start + t + 1;
    }
    return start;
}
} // namespace

// The tests run in the order escape, quote, delimiter, kept delimiter, so a character in several
// sets acts as the first. With "," as delimiter and the double quote as quote, a,"b,c" gives a and
// b,c. Empty tokens are dropped, quoted ones too. The text must not be an element of tokens, which
// is cleared first.
void tokenize(const std::string& text, std::vector<std::string>& tokens, const std::string& delimiters,
              const std::string& keptDelimiters, const std::string& quotes, const std::string& escapes)
{
    tokens.clear();
    std::string token;
    bool quoted = false;
    char openQuote = 0;

    auto flush = [&]
    {
        if (!token.empty())
        {
            tokens.push_back(token);
            token.clear();
        }
    };

    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (contains(escapes, c))
        {
            // Works inside quotes as well; an escape at the very end of the text is dropped.
            if (i + 1 < text.size())
                token += text[++i];
        }
        else if (contains(quotes, c) && (!quoted || c == openQuote))
        {
            // Only the quote that opened a stretch closes it; another quote character inside is
            // kept as text.
            quoted = !quoted;
            openQuote = c;
        }
        else if (!quoted && contains(delimiters, c))
        {
            flush();
        }
        else if (!quoted && contains(keptDelimiters, c))
        {
            flush();
            // A kept delimiter becomes a token of its own: a=b with "=" kept gives a, = and b.
            tokens.emplace_back(1, c);
        }
        else
        {
            token += c;
        }
    }
    flush();
}

void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    // Restarting at the beginning would find the inserted `what` again, forever.
    const bool continueAfter = with.find(what) != std::string::npos;
    size_t position = text.find(what);
    while (position != std::string::npos)
    {
        text.replace(position, what.size(), with);
        // Starting over catches matches formed by the replacement: removing "ab" from "aabb"
        // leaves "ab" first and then nothing.
        position = text.find(what, continueAfter ? position + with.size() : 0);
    }
}

std::string lowercase(const std::string& text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

std::string uppercase(const std::string& text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(), asciiUpper);
    return result;
}

// The sign gives the order. A missing character counts as 0, so "Ab" comes before "abc", and bytes
// from 0x80 up sort behind ASCII because they are compared unsigned.
int stringCaseCompare(const std::string& a, const std::string& b)
{
    const size_t length = std::max(a.size(), b.size());
    for (size_t i = 0; i < length; ++i)
    {
        const int ca = i < a.size() ? static_cast<unsigned char>(asciiLower(a[i])) : 0;
        const int cb = i < b.size() ? static_cast<unsigned char>(asciiLower(b[i])) : 0;
        if (ca != cb)
            return ca - cb;
    }
    return 0;
}

// Answers the index of the first match or −1; an empty part is found at 0, even in an empty text.
int stringCaseString(const std::string& text, const std::string& part)
{
    if (part.size() > text.size())
        return -1;
    for (size_t position = 0; position + part.size() <= text.size(); ++position)
    {
        size_t i = 0;
        while (i < part.size() && asciiLower(text[position + i]) == asciiLower(part[i]))
            ++i;
        if (i == part.size())
            return static_cast<int>(position);
    }
    return -1;
}

// The pointer leads into the text's own buffer, so it must not outlive the string or a change to
// it.
const char* findRightStr(const std::string& text, const std::string& part, int last)
{
    return findRight(text, part, last, [](char a, char b) { return a == b; });
}

const char* findRightStrCase(const std::string& text, const std::string& part, int last)
{
    return findRight(text, part, last, [](char a, char b) { return asciiUpper(a) == asciiUpper(b); });
}

std::string formatFixed(double value, int width, int precision)
{
    precision = std::max(precision, 0);
    // A float has at most 149 binary fraction digits, so every decimal beyond the
    // 149th is zero; printing those separately keeps the work buffer small.
    constexpr int kExactDecimals = 149;
    const int exact = std::min(precision, kExactDecimals);
    char digits[512];
    // Even the largest double fits: a sign, 309 digits, the point and 149 decimals make 460
    // characters. The result does not depend on the locale.
    const auto printed = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, exact);
    std::string text(digits, printed.ec == std::errc() ? printed.ptr : digits);
    // Infinity and NaN come out as words, to which no zeros may be added.
    if (std::isfinite(value))
        text.append(static_cast<size_t>(precision - exact), '0');
    // Width is a minimum, filled with spaces on the left: 2.5 with width 6 and precision 2 gives
    // two spaces and 2.50. Longer text is not cut.
    if (text.size() < static_cast<size_t>(std::max(width, 0)))
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

// Shares digitCount between whole digits, point and decimals. For 12.345 and 6, the width is 1 + 2
// = 3, which leaves 3 decimals: 12.345. A minus sign comes on top. Infinity gives an empty string,
// and a size of 0 writes nothing, not even the ending zero.
void sprintFloat(char* buffer, size_t size, float value, int digitCount)
{
    if (size == 0)
        return;
    buffer[0] = 0;
    if (std::isinf(value))
        return;

    const double magnitude = std::fabs(static_cast<double>(value));
    int width = 1;
    if (magnitude >= 1.0)
    {
        char digits[64];
        // Rounded down first, or 9.99 printed without decimals would become 10 and count as two
        // digits.
        const auto printed =
            std::to_chars(digits, digits + sizeof digits, std::floor(magnitude), std::chars_format::fixed, 0);
        width += static_cast<int>(printed.ptr - digits);
    }
    const std::string text = formatFixed(value, width, std::max(digitCount - width, 0));
    // Text too long for the buffer is cut to leave room for the ending zero.
    const size_t length = std::min(text.size(), size - 1);
    text.copy(buffer, length);
    buffer[length] = 0;
}

bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

void makePlatformPath(std::string& path)
{
    replaceAll(path, "\\\\?\\", "");
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':')
        path.erase(0, 2);
}

// Each character of separators counts as one. A path whose only separator is its first character
// comes back whole, so "/a" stays "/a" while "/a/b" gives "/a".
std::string removeLastComponent(const std::string& path, const std::string& separators)
{
    const size_t position = path.find_last_of(separators);
    if (position == std::string::npos || position == 0)
        return path;
    return path.substr(0, position);
}

// A path that ends in a separator has an empty last component.
std::string getLastComponent(const std::string& path, const std::string& separators)
{
    const size_t position = path.find_last_of(separators);
    if (position == std::string::npos)
        return path;
    return path.substr(position + 1);
}

// Only the last extension goes: "/x/c.tar.gz" gives "c.tar". A name such as ".profile" stays
// whole, because its one dot comes first.
std::string getFileNameWithoutPathAndExtension(const std::string& path)
{
    // The extension is cut from the last component only: a dot in a folder name is not one.
    return removeLastComponent(getLastComponent(path, "/\\"), ".");
}

namespace
{
size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // Continuation bytes and bytes that can begin no valid sequence, such as 0xC0 or 0xF5.
    return 0;
}
} // namespace

std::string plainName(const std::string& name)
{
    std::string text;
    for (char c : name)
        text += static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' ? ' ' : c;
    // A character split at the end by the cut goes.
    size_t start = text.size();
    // Steps back over continuation bytes, so that text[start - 1] is the last lead or ASCII byte.
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    // After "ab" followed by E2 82, start is 3 and the sequence needs 3 bytes: 3 + 3 - 1 = 5
    // exceeds the size 4, so E2 82 is erased.
    if (start > 0 &&
        start + utf8SequenceLength(static_cast<unsigned char>(text[start - 1])) - 1 > text.size())
        text.erase(start - 1);
    if (isValidUtf8(text))
        return text;
    // Text that is not valid UTF-8 is taken as Latin-1 throughout: each byte from 0x80 up becomes
    // two, E9 for example C3 A9.
    std::string latin;
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            latin += c;
        else
        {
            latin += static_cast<char>(0xC0 | (byte >> 6));
            latin += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return latin;
}

std::string cutName(const std::string& name, size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    // The byte at the cut decides: while it continues a sequence, the cut moves back to that
    // sequence's lead byte. Cutting 61 C3 A9 to 2 bytes leaves 61 alone, so the result may be
    // shorter than asked but not longer.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}
