/*
 * Reads and writes typed values as attributes and child elements of an ezxml tree, and opens and
 * saves such trees. Single numbers are evaluated by calculate, while lists are split by the
 * tokenizer and read by parsers here that imitate strtol and strtod without the host's locale.
 * Getters answer false for a missing attribute and leave the caller's value alone, so defaults can
 * be set beforehand. Colours and rectangles may be a child element or a list of four numbers, the
 * child being tried first; the setters write the child form. Documents come from a scrambled table
 * in memory or from a file.
 */
#include "xmlhelpers.h"

#include "calculate.h"
#include "filecontents.h"
#include "stringutilities.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

// Eight fonts and an end mark. XMLGetFont searches until the null name, so that entry must stay
// last.
const StandardFont kStandardFont[9] = {
    {"kSystemFont", "DejaVu Sans", 12},
    {"kNormalFontVeryBig", "DejaVu Sans", 18},
    {"kNormalFontBig", "DejaVu Sans", 14},
    {"kNormalFont", "DejaVu Sans", 12},
    {"kNormalFontSmall", "DejaVu Sans", 11},
    {"kNormalFontSmaller", "DejaVu Sans", 10},
    {"kNormalFontVerySmall", "DejaVu Sans", 9},
    {"kSymbolFont", "Symbol", 12},
    {nullptr, nullptr, 0},
};

namespace
{
// The getters reach attributes through here, so a null element or name reads as a missing
// attribute.
const char* attribute(ezxml_t element, const char* name)
{
    return element && name ? ezxml_attr(element, name) : nullptr;
}

void setAttribute(ezxml_t element, const char* name, const std::string& value)
{
    if (element && name)
        ezxml_set_attr_d(element, name, value.c_str());
}

// to_chars ignores the locale, and 32 characters are ample for a 64-bit integer with its sign,
// which takes at most 20.
template <typename Integer> std::string integerText(Integer value)
{
    char buffer[32];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, printed.ptr);
}

// Eight decimals, then trailing zeros and a bare point dropped.
std::string trimmedFixed(double value)
{
    // 1.5 prints as "1.50000000" and becomes "1.5"; 2 becomes "2." and then "2". Eight decimals
    // make at least ten characters, so the width of 8 pads no finite number.
    std::string text = formatFixed(value, 8, 8);
    if (text.find('.') != std::string::npos)
    {
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

// Double to integer without undefined conversions: NaN has no value, the rest is
// truncated toward zero and held to the range.
bool toInteger(double number, int64_t& value)
{
    if (std::isnan(number))
        return false;
    // 2^63 is the first double beyond the range; the largest integer is not a double.
    const double limit = std::ldexp(1.0, std::numeric_limits<int64_t>::digits);
    // The test must come before the cast, which is undefined from 2^63 up. The lower end, -2^63,
    // is in range and gets the same value from its branch as a cast would give.
    if (number >= limit)
        value = std::numeric_limits<int64_t>::max();
    else if (number <= -limit)
        value = std::numeric_limits<int64_t>::min();
    else
        value = static_cast<int64_t>(number);
    return true;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// As strtol in base 0 reads the start of `text`, in any locale: decimal, 0x hexadecimal or
// leading-zero octal; no digits give 0; beyond the range the nearest end.
int64_t parseInteger(std::string_view text)
{
    size_t position = 0;
    while (position < text.size() && isAsciiSpace(text[position]))
        ++position;
    bool negative = false;
    // The sign is remembered and applied at the end, so the digits can be read as an unsigned
    // number.
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';

    int base = 10;
    auto isHexDigit = [](char c)
    { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // "0x" counts as a prefix only with a hexadecimal digit behind it: "0x1F" is 31, while "0xg"
    // falls to the octal case and gives 0.
    if (position + 2 < text.size() && text[position] == '0' &&
        (text[position + 1] == 'x' || text[position + 1] == 'X') && isHexDigit(text[position + 2]))
    {
        base = 16;
        position += 2;
    }
    else if (position < text.size() && text[position] == '0')
    {
        // The zero itself is left for the parser, so a lone "0" still has a digit. "010" gives 8,
        // and "08" gives 0 because octal stops at the 8.
        base = 8;
    }

    uint64_t magnitude = 0;
    const char* first = text.data() + position;
    const char* last = text.data() + text.size();
    // Reading into an unsigned type refuses a second sign, so "+-5" has no digits and gives 0.
    const auto parsed = std::from_chars(first, last, magnitude, base);
    if (parsed.ec == std::errc::invalid_argument)
        return 0;
    const bool overflow = parsed.ec == std::errc::result_out_of_range;
    constexpr uint64_t kMaxMagnitude = uint64_t(std::numeric_limits<int64_t>::max());
    // A magnitude of exactly 2^63 also takes the minimum, which is its correct value; negating it
    // as a signed number would not be possible.
    if (negative)
        return overflow || magnitude > kMaxMagnitude ? std::numeric_limits<int64_t>::min()
                                                     : -static_cast<int64_t>(magnitude);
    return overflow || magnitude > kMaxMagnitude ? std::numeric_limits<int64_t>::max()
                                                 : static_cast<int64_t>(magnitude);
}

// Whether a decimal number too large or too small for from_chars is large: the position
// of its first significant digit against the point, plus its exponent.
bool overflows(std::string_view number)
{
    // "1e400" has its digit one place before the point, so 1 + 400 is above 0 and the number is
    // large. "0.001e-400" has order -2, which gives -402, so it is small.
    const size_t exponentAt = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponentAt);
    long long exponent = 0;
    if (exponentAt != std::string_view::npos)
    {
        std::string_view digits = number.substr(exponentAt + 1);
        bool negative = false;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
        {
            negative = digits[0] == '-';
            digits.remove_prefix(1);
        }
        // An exponent with too many digits even for 64 bits. A quarter of the maximum is still far
        // beyond any float and leaves room to add the order without overflow.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec ==
            std::errc::result_out_of_range)
            exponent = std::numeric_limits<long long>::max() / 4;
        if (negative)
            exponent = -exponent;
    }
    // Without a point, the point is taken to stand after the last digit.
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t significant = mantissa.find_first_of("123456789");
    // A mantissa of zeros is zero whatever the exponent says.
    if (significant == std::string_view::npos)
        return false;
    const long long order = significant < point ? static_cast<long long>(point - significant)
                                                : -static_cast<long long>(significant - point - 1);
    return order + exponent > 0;
}

// As strtod or strtof reads the start of `text`, in any locale.
template <typename Floating> Floating parseFloating(std::string_view text)
{
    size_t position = 0;
    while (position < text.size() && isAsciiSpace(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';
    // from_chars would accept a minus here by itself and read "+-5" as -5; strtod finds no number
    // in it.
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        return 0;

    Floating value = 0;
    const char* first = text.data() + position;
    // from_chars takes no leading plus, hence the sign handling above. When out of range it leaves
    // `value` as it was and does not tell which way, so overflows decides between infinity and
    // zero.
    const auto parsed = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (parsed.ec == std::errc::result_out_of_range)
        value = overflows(std::string_view(first, size_t(parsed.ptr - first)))
                    ? std::numeric_limits<Floating>::infinity()
                    : 0;
    else if (parsed.ec != std::errc())
        return 0;
    // Applying the sign last makes "-0" a negative zero and "-1e400" negative infinity.
    return negative ? -value : value;
}

bool onlyOf(const std::string& token, const char* allowed)
{
    return token.find_first_not_of(allowed) == std::string::npos;
}

bool listTokens(ezxml_t element, const char* name, std::vector<std::string>& tokens)
{
    const char* text = attribute(element, name);
    if (!text)
        return false;
    // Spaces, commas and colons separate and are dropped, so "1, 2:3" gives three tokens; a quoted
    // "1 2" stays one token.
    tokenize(text, tokens, " ,:", "", "\"", "\\");
    return true;
}

// `values` is cleared only once the attribute is found. Tokens with a character outside `allowed`
// are dropped rather than read as 0: "1 x 3" gives two numbers, so callers that need a fixed count
// must check the size. A null `allowed` lets every token through.
template <typename Value, typename Convert>
bool getVector(ezxml_t element, const char* name, std::vector<Value>& values, const char* allowed,
               Convert convert)
{
    std::vector<std::string> tokens;
    if (!listTokens(element, name, tokens))
        return false;
    values.clear();
    for (const std::string& token : tokens)
    {
        if (!allowed || onlyOf(token, allowed))
            values.push_back(convert(token));
    }
    return true;
}

// Joins the values with single spaces, which listTokens splits again. An empty vector gives an
// empty text, which XMLSetStringProp does not write.
template <typename Value, typename Format>
void setVector(ezxml_t element, const char* name, const std::vector<Value>& values, Format format)
{
    std::string text;
    for (const Value& value : values)
    {
        if (!text.empty())
            text += ' ';
        text += format(value);
    }
    XMLSetStringProp(element, name, text);
}

// Keeps words such as "inf" and "nan" away from from_chars, which would accept them.
constexpr const char* kFloatCharacters = "+-.Ee0123456789";
// Without "x", hexadecimal tokens are dropped from integer lists, though a leading zero still
// means octal.
constexpr const char* kLongCharacters = "+-0123456789";

// NaN fails both comparisons and is converted as NaN.
float toFloat(double number)
{
    // Out of a float's range the conversion is undefined; infinity is what it would give.
    if (number > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (number < -double(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(number);
}
} // namespace

bool XMLGetDoubleProp(ezxml_t element, const char* name, double& value)
{
    const char* text = attribute(element, name);
    if (!text)
        return false;
    // The other single-number getters build on this one, so they accept whatever calculate does,
    // unlike the list getters, which use the parsers above.
    value = calculate(text);
    return true;
}

bool XMLGetCoordProp(ezxml_t element, const char* name, CCoord& value)
{
    // The reference binds directly, which works only while CCoord is double.
    return XMLGetDoubleProp(element, name, value);
}

bool XMLGetFloatProp(ezxml_t element, const char* name, float& value)
{
    double number = 0;
    if (!XMLGetDoubleProp(element, name, number))
        return false;
    value = toFloat(number);
    return true;
}

bool XMLGetLongProp(ezxml_t element, const char* name, int64_t& value)
{
    double number = 0;
    // 2.9 gives 2 and -2.9 gives -2. NaN answers false and leaves `value` unchanged.
    return XMLGetDoubleProp(element, name, number) && toInteger(number, value);
}

bool XMLGetByteProp(ezxml_t element, const char* name, uint8_t& value)
{
    double number = 0;
    // NaN must be refused first, because clamp would let it through to an undefined conversion.
    if (!XMLGetDoubleProp(element, name, number) || std::isnan(number))
        return false;
    // Held to the range and then truncated: 300 gives 255, -5 gives 0 and 127.9 gives 127.
    value = static_cast<uint8_t>(std::clamp(number, 0.0, 255.0));
    return true;
}

void XMLSetByteProp(ezxml_t element, const char* name, uint8_t value)
{
    setAttribute(element, name, integerText(int(value)));
}

void XMLSetFloatProp(ezxml_t element, const char* name, float value)
{
    setAttribute(element, name, trimmedFixed(value));
}

void XMLSetDoubleProp(ezxml_t element, const char* name, double value)
{
    setAttribute(element, name, trimmedFixed(value));
}

void XMLSetCoordProp(ezxml_t element, const char* name, CCoord value)
{
    XMLSetDoubleProp(element, name, value);
}

void XMLSetLongProp(ezxml_t element, const char* name, int64_t value)
{
    setAttribute(element, name, integerText(value));
}

bool XMLGetStringProp(ezxml_t element, const char* name, std::string& value)
{
    const char* text = attribute(element, name);
    if (!text)
        return false;
    value = text;
    return true;
}

// An empty value writes nothing, so an attribute that is already there keeps its text.
void XMLSetStringProp(ezxml_t element, const char* name, const std::string& value)
{
    if (!value.empty())
        setAttribute(element, name, value);
}

bool XMLGetBoolProp(ezxml_t element, const char* name, bool& value)
{
    const char* text = attribute(element, name);
    if (!text)
        return false;
    const std::string word = lowercase(text);
    // Case does not matter, and any other text counts as false: "Yes" is true, "2" is false. The
    // answer is true in both cases, as the attribute exists.
    value = word == "true" || word == "yes" || word == "on" || word == "1";
    return true;
}

void XMLSetBoolProp(ezxml_t element, const char* name, bool value)
{
    setAttribute(element, name, value ? "true" : "false");
}

// No token is filtered out, so hexadecimal works here and a word gives 0. The cast keeps the low
// eight bits: 256 becomes 0 and -1 becomes 255, where XMLGetByteProp would clamp.
bool XMLGetByteVectorProp(ezxml_t element, const char* name, std::vector<uint8_t>& values)
{
    return getVector(element, name, values, nullptr,
                     [](const std::string& token) { return static_cast<uint8_t>(parseInteger(token)); });
}

bool XMLGetLongVectorProp(ezxml_t element, const char* name, std::vector<int64_t>& values)
{
    return getVector(element, name, values, kLongCharacters, parseInteger);
}

bool XMLGetFloatVectorProp(ezxml_t element, const char* name, std::vector<float>& values)
{
    return getVector(element, name, values, kFloatCharacters, parseFloating<float>);
}

bool XMLGetDoubleVectorProp(ezxml_t element, const char* name, std::vector<double>& values)
{
    return getVector(element, name, values, kFloatCharacters, parseFloating<double>);
}

bool XMLGetCoordVectorProp(ezxml_t element, const char* name, std::vector<CCoord>& values)
{
    return XMLGetDoubleVectorProp(element, name, values);
}

void XMLSetByteVectorProp(ezxml_t element, const char* name, const std::vector<uint8_t>& values)
{
    setVector(element, name, values, [](uint8_t value) { return integerText(int(value)); });
}

void XMLSetLongVectorProp(ezxml_t element, const char* name, const std::vector<int64_t>& values)
{
    setVector(element, name, values, [](int64_t value) { return integerText(value); });
}

void XMLSetFloatVectorProp(ezxml_t element, const char* name, const std::vector<float>& values)
{
    // Lists keep all eight decimals, so 0.5 is written as "0.50000000", not trimmed as a single
    // value is.
    setVector(element, name, values, [](float value) { return formatFixed(value, 8, 8); });
}

void XMLSetDoubleVectorProp(ezxml_t element, const char* name, const std::vector<double>& values)
{
    setVector(element, name, values, [](double value) { return formatFixed(value, 8, 8); });
}

void XMLSetCoordVectorProp(ezxml_t element, const char* name, const std::vector<CCoord>& values)
{
    XMLSetDoubleVectorProp(element, name, values);
}

namespace
{
// Whole numbers between single spaces or commas, as a generated layout writes its rectangles and
// colours: read straight, where a shorter road gives what the tokenizer and the number parsers give.
struct PlainNumber
{
    bool negative;
    uint32_t magnitude;
};

// Succeeds only if the whole text is exactly N numbers. On false the array may be partly filled,
// so callers must then ignore it and take the general road.
template <size_t N>
bool readPlainNumbers(const char* text, bool signs, std::ptrdiff_t mostDigits, bool leadingZeros,
                      PlainNumber (&numbers)[N])
{
    if (!text)
        return false;
    for (PlainNumber& number : numbers)
    {
        if (&number != numbers && *text != ' ' && *text != ',')
            return false;
        // Steps over exactly one separator before each number but the first. A second space then
        // fails the digit test and sends the text to the tokenizer.
        text += &number != numbers;
        number.negative = signs && *text == '-';
        text += number.negative;
        const char* digits = text;
        while (*text >= '0' && *text <= '9')
            ++text;
        // Refuses a number without digits or with too many, and a leading zero where it would
        // change the meaning; "0" alone passes.
        if (text == digits || text - digits > mostDigits ||
            (!leadingZeros && *digits == '0' && text - digits > 1) ||
            std::from_chars(digits, text, number.magnitude).ec != std::errc())
            return false;
    }
    return *text == 0;
}
} // namespace

bool XMLGetColorProp(ezxml_t element, const char* name, CColor& colour)
{
    if (!element)
        return false;
    if (ezxml_t child = XMLGetChild(element, name))
    {
        // A component missing from the child keeps the value the caller's colour had.
        XMLGetByteProp(child, "red", colour.red);
        XMLGetByteProp(child, "green", colour.green);
        XMLGetByteProp(child, "blue", colour.blue);
        XMLGetByteProp(child, "alpha", colour.alpha);
        return true;
    }
    // parseInteger reads a leading 0 as octal, so such bytes take the long road.
    PlainNumber plain[4];
    // Three digits reach 999, so the range is tested too: a value such as 256 must go the long
    // road, where it wraps to 0.
    if (readPlainNumbers(attribute(element, name), false, 3, false, plain) &&
        std::all_of(plain, plain + 4, [](const PlainNumber& byte) { return byte.magnitude <= 255; }))
    {
        colour = CColor{uint8_t(plain[0].magnitude), uint8_t(plain[1].magnitude), uint8_t(plain[2].magnitude),
                        uint8_t(plain[3].magnitude)};
        return true;
    }
    // The colour changes only for exactly four bytes.
    std::vector<uint8_t> bytes;
    if (XMLGetByteVectorProp(element, name, bytes) && bytes.size() == 4)
        colour = CColor{bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

bool XMLGetRectProp(ezxml_t element, const char* name, CRect& rect)
{
    // Coordinates missing from a child element count as 0, not as the rectangle's earlier values.
    CCoord x = 0, y = 0, width = 0, height = 0;
    // Nine digits always fit 32 bits and are exact as a double. Leading zeros are allowed, unlike
    // for colours, because parseFloating reads "010" as 10.
    PlainNumber plain[4];
    if (ezxml_t child = XMLGetChild(element, name))
    {
        XMLGetCoordProp(child, "left", x);
        XMLGetCoordProp(child, "top", y);
        XMLGetCoordProp(child, "width", width);
        XMLGetCoordProp(child, "height", height);
    }
    else if (readPlainNumbers(attribute(element, name), true, 9, true, plain))
    {
        // As parseFloating reads them: the sign applied after, so "-0" is a negative zero.
        CCoord* coordinates[4] = {&x, &y, &width, &height};
        for (size_t k = 0; k < 4; ++k)
            *coordinates[k] = plain[k].negative ? -CCoord(plain[k].magnitude) : CCoord(plain[k].magnitude);
    }
    else
    {
        std::vector<CCoord> numbers;
        // Anything but four numbers leaves the rectangle untouched.
        if (!XMLGetCoordVectorProp(element, name, numbers) || numbers.size() != 4)
            return false;
        x = numbers[0];
        y = numbers[1];
        width = numbers[2];
        height = numbers[3];
    }
    // A negative size extends to the left or upward, so the edges are put in order: x 10 with
    // width -4 gives left 6 and right 10.
    rect.left = std::min(x, x + width);
    rect.right = std::max(x, x + width);
    rect.top = std::min(y, y + height);
    rect.bottom = std::max(y, y + height);
    return true;
}

bool XMLGetAbsRectProp(ezxml_t element, const char* name, CAbsRect& rect)
{
    if (ezxml_t child = XMLGetChild(element, name))
    {
        // Edges missing from the child keep what a new CAbsRect holds, not what the caller's had.
        CAbsRect read;
        XMLGetDoubleProp(child, "left", read.left);
        XMLGetDoubleProp(child, "top", read.top);
        XMLGetDoubleProp(child, "right", read.right);
        XMLGetDoubleProp(child, "bottom", read.bottom);
        rect = read;
        return true;
    }
    std::vector<double> numbers;
    if (!XMLGetDoubleVectorProp(element, name, numbers) || numbers.size() != 4)
        return false;
    // The four numbers are edges, not a position and a size, and are taken in the order given,
    // without sorting.
    rect = CAbsRect{numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

bool XMLGetPointProp(ezxml_t element, const char* name, CPoint& point)
{
    ezxml_t child = XMLGetChild(element, name);
    if (!child)
        return false;
    // Read into a new point, so a missing coordinate does not keep the caller's old one.
    CPoint read;
    XMLGetCoordProp(child, "x", read.x);
    XMLGetCoordProp(child, "y", read.y);
    point = read;
    return true;
}

void XMLSetColorProp(ezxml_t element, const char* name, const CColor& colour)
{
    // An existing child is reused, so writing twice does not add a second one. The getter looks
    // for the child first, so it wins over a list attribute of the same name.
    if (ezxml_t child = XMLSetChild(element, name))
    {
        XMLSetByteProp(child, "red", colour.red);
        XMLSetByteProp(child, "green", colour.green);
        XMLSetByteProp(child, "blue", colour.blue);
        XMLSetByteProp(child, "alpha", colour.alpha);
    }
}

void XMLSetRectProp(ezxml_t element, const char* name, const CRect& rect)
{
    if (ezxml_t child = XMLSetChild(element, name))
    {
        XMLSetCoordProp(child, "left", rect.left);
        XMLSetCoordProp(child, "top", rect.top);
        // Stored as a size, as XMLGetRectProp expects: edges 6 and 10 give left 6 and width 4.
        XMLSetCoordProp(child, "width", rect.right - rect.left);
        XMLSetCoordProp(child, "height", rect.bottom - rect.top);
    }
}

void XMLSetAbsRectProp(ezxml_t element, const char* name, const CAbsRect& rect)
{
    if (ezxml_t child = XMLSetChild(element, name))
    {
        XMLSetDoubleProp(child, "left", rect.left);
        XMLSetDoubleProp(child, "top", rect.top);
        XMLSetDoubleProp(child, "right", rect.right);
        XMLSetDoubleProp(child, "bottom", rect.bottom);
    }
}

void XMLSetPointProp(ezxml_t element, const char* name, const CPoint& point)
{
    if (ezxml_t child = XMLSetChild(element, name))
    {
        XMLSetCoordProp(child, "x", point.x);
        XMLSetCoordProp(child, "y", point.y);
    }
}

bool XMLGetFont(ezxml_t element, FontDescription& font, CColor& colour)
{
    ezxml_t child = XMLGetChild(element, "Font");
    if (!child)
        return false;
    // A Font element without a name gets this stock font.
    std::string name = "kNormalFont";
    XMLGetStringProp(child, "Name", name);
    const StandardFont* stock = kStandardFont;
    while (stock->name && name != stock->name)
        ++stock;
    // A stock name brings its own size, and a Size attribute is then not read. Any other name is
    // used as the family itself, with 12 as the size unless one is given.
    if (stock->name)
    {
        font = FontDescription{stock->family, stock->size, VSTGUI::kNormalFace};
    }
    else
    {
        double size = 12;
        XMLGetDoubleProp(child, "Size", size);
        font = FontDescription{name, size, VSTGUI::kNormalFace};
    }
    XMLGetColorProp(child, "Color", colour);
    return true;
}

ezxml_t XMLGetChild(ezxml_t element, const char* name)
{
    return element && name ? ezxml_child(element, name) : nullptr;
}

// Finds or creates, where XMLAddChild adds another element even if one of that name exists.
ezxml_t XMLSetChild(ezxml_t element, const char* name)
{
    ezxml_t child = XMLGetChild(element, name);
    return child ? child : XMLAddChild(element, name);
}

ezxml_t XMLAddChild(ezxml_t element, const char* name)
{
    return element && name ? ezxml_add_child_d(element, name) : nullptr;
}

ezxml_t XMLGetFirstChild(ezxml_t element)
{
    return ezxml_first_child(element);
}

// Goes on to the next sibling in document order whatever its name, so together with
// XMLGetFirstChild it visits all children.
ezxml_t XMLGetNextChild(ezxml_t element)
{
    return ezxml_ordered(element);
}

ezxml_t XMLGetParent(ezxml_t element)
{
    return ezxml_parent(element);
}

// Letter case is ignored for ASCII letters only, as stringCaseCompare does.
bool XMLNodeCompareName(ezxml_t element, const char* name)
{
    return element && name && stringCaseCompare(ezxml_name(element), name) == 0;
}

void XMLFree(ezxml_t tree)
{
    ezxml_free(tree);
}

ezxml_t XMLLoadFromArray(XMLNameLookup* table, const char* name)
{
    if (!table || !name)
        return nullptr;
    // The table ends at the entry with a null name; if a name occurs twice, the first entry is
    // used.
    for (XMLNameLookup* entry = table; entry->name; ++entry)
    {
        if (std::strcmp(entry->name, name) != 0)
            continue;
        // Descrambling twice would spoil the bytes, so the first caller does it, even if
        // the document then fails to parse, and every other caller waits for it.
        std::call_once(entry->descrambling,
                       [entry]
                       {
                           XMLDescramble(entry->data, entry->length);
                           // The release order lets a thread that reads the flag as true with
                           // acquire order also see the descrambled bytes.
                           entry->unscrambled.store(true, std::memory_order_release);
                       });
        // Parsed anew on each call; only the descrambling is done once.
        return ezxml_parse_str(reinterpret_cast<const char*>(entry->data), entry->length);
    }
    return nullptr;
}

std::string XMLDocumentPath(const char* folder, const char* name)
{
    // A missing or empty part gives an empty path, which XMLOpenDoc treats as no document.
    if (!folder || !*folder || !name || !*name)
        return {};
    const std::string base = folder;
    return base == "/" ? base + name : base + "/tmp/" + name;
}

ezxml_t XMLOpenDoc(XMLNameLookup* table, const char* folder, const char* name)
{
    // The table comes first; the file is tried when the name is not in it, when its document does
    // not parse, or when there is no table.
    if (ezxml_t compiled = XMLLoadFromArray(table, name))
        return compiled;
    const std::string path = XMLDocumentPath(folder, name);
    std::vector<uint8_t> bytes;
    if (path.empty() || !readFileContents(path, bytes))
        return nullptr;
    return ezxml_parse_str(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool XMLWrite(ezxml_t tree, const std::string& path)
{
    if (!tree || path.empty())
        return false;
    // The whole text is built in memory before the file is written.
    const std::string text = ezxml_toxml(tree);
    return writeFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
