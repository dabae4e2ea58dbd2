/*
 * Exercises the XML helper functions: getters that turn attributes and child elements into
 * numbers, lists, colours, rectangles and fonts, setters that write them back, and the opening,
 * descrambling and writing of whole documents. A test typically builds a small tree with parse or
 * withValue, holds it in a Tree that frees it, and compares results with a table of cases. Element
 * pointers taken from a Tree are borrowed and end with it, while trees from XMLOpenDoc and
 * XMLLoadFromArray are freed by hand. The compiled-in documents in kTestXMLNameLookup are shared,
 * and opening one changes its entry for the rest of the process.
 */
#include "xmlhelpers.h"

#include "calculate.h"
#include "filecontents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

extern XMLNameLookup kTestXMLNameLookup[];

// The module's own table belongs to the product; this program's holds no document.
XMLNameLookup kXMLNameLookup[] = {{nullptr, 0, nullptr, {false}, {}}};

namespace
{
using VSTGUI::kNormalFace;
using Tree = std::unique_ptr<ezxml, void (*)(ezxml_t)>;

Tree parse(const std::string& text)
{
    return Tree(ezxml_parse_str(text.data(), text.size()), XMLFree);
}

// An element with one attribute "v" holding `text`.
Tree withValue(const std::string& text)
{
    Tree tree(ezxml_new_d("E"), XMLFree);
    ezxml_set_attr_d(tree.get(), "v", text.c_str());
    return tree;
}

// Turns a missing attribute into a visible marker, since building a std::string from a null
// pointer is undefined and an empty result would look like an empty attribute.
std::string attributeText(ezxml_t element, const char* name)
{
    const char* text = ezxml_attr(element, name);
    return text ? text : "<absent>";
}

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array. If it
        // fails, the path stays empty and the destructor removes nothing, so a test checks the
        // path before relying on it.
        char pattern[] = "/tmp/morva-xml-test-XXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
    }
    ~TemporaryFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// inf - inf: the one way an expression gives no number.
constexpr const char* kNotANumber = "1e300*1e300-1e300*1e300";

TEST(XMLHelpersTest, IntegerGetters)
{
    struct Case
    {
        std::string text;
        bool found;
        int64_t longValue;
        uint8_t byteValue;
    };
    // Fractions are cut toward zero (-7.9 gives -7), and results outside the type stop at its
    // limits: 300 becomes 255 as a byte, and an infinite product becomes the largest int64_t. A
    // division by zero counts as 0 and is still found. Only the expression without a numeric
    // result is refused.
    const Case cases[] = {
        {"10*4+2", true, 42, 42},
        {"300", true, 300, 255},
        {"-5", true, -5, 0},
        {"7.9", true, 7, 7},
        {"-7.9", true, -7, 0},
        {"1/0", true, 0, 0},
        {"1e30", true, std::numeric_limits<int64_t>::max(), 255},
        {"-1e30", true, std::numeric_limits<int64_t>::min(), 0},
        {"1e300*1e300", true, std::numeric_limits<int64_t>::max(), 255},
        {kNotANumber, false, 99, 99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Tree tree = withValue(c.text);
        // Both outputs start at 99, the value the refused case expects, so a getter that answers
        // false but writes anyway is caught.
        int64_t longValue = 99;
        uint8_t byteValue = 99;
        EXPECT_EQ(XMLGetLongProp(tree.get(), "v", longValue), c.found);
        EXPECT_EQ(XMLGetByteProp(tree.get(), "v", byteValue), c.found);
        EXPECT_EQ(longValue, c.longValue);
        EXPECT_EQ(byteValue, c.byteValue);
    }
}

TEST(XMLHelpersTest, FloatingGettersAndMissingAttributes)
{
    Tree tree = parse("<E half='10/4' huge='1e300*1e300' yes='Yes' two='2' on='ON' one='1' t='a b'/>");
    float f = 0;
    double d = 0;
    EXPECT_TRUE(XMLGetFloatProp(tree.get(), "half", f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(XMLGetFloatProp(tree.get(), "huge", f));
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(XMLGetDoubleProp(tree.get(), "huge", d));
    EXPECT_EQ(d, kInfinity);

    struct BoolCase
    {
        const char* name;
        bool value;
    };
    // The answer says whether the attribute is there, not whether its text makes sense: '2' and 'a
    // b' are found and read as false. 'Yes' and 'ON' show that letter case does not matter.
    for (const BoolCase& c :
         {BoolCase{"yes", true}, {"two", false}, {"on", true}, {"one", true}, {"t", false}})
    {
        // Starting from the opposite of the expected value makes a getter that writes nothing
        // fail.
        bool value = !c.value;
        EXPECT_TRUE(XMLGetBoolProp(tree.get(), c.name, value)) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }

    // A missing attribute answers false and leaves every kind of output alone.
    bool flag = true;
    int64_t number = 5;
    std::string text = "kept";
    std::vector<int64_t> list = {1};
    CRect rect{1, 2, 3, 4};
    CPoint point{1, 2};
    EXPECT_FALSE(XMLGetBoolProp(tree.get(), "missing", flag));
    EXPECT_FALSE(XMLGetLongProp(tree.get(), "missing", number));
    EXPECT_FALSE(XMLGetStringProp(tree.get(), "missing", text));
    EXPECT_FALSE(XMLGetLongVectorProp(tree.get(), "missing", list));
    EXPECT_FALSE(XMLGetRectProp(tree.get(), "missing", rect));
    EXPECT_FALSE(XMLGetPointProp(tree.get(), "missing", point));
    EXPECT_FALSE(XMLGetLongProp(nullptr, "v", number));
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(list, std::vector<int64_t>{1});
    EXPECT_EQ(rect, (CRect{1, 2, 3, 4}));
    EXPECT_EQ(point, (CPoint{1, 2}));
}

TEST(XMLHelpersTest, ListGetters)
{
    struct Case
    {
        std::string text;
        std::vector<int64_t> longs;
        std::vector<uint8_t> bytes;
        std::vector<double> doubles;
    };
    // The three readings differ on purpose. Longs and doubles drop items they cannot take whole,
    // such as x3, while bytes keep a place for each unquoted item and use its leading digits, so
    // 1.5 gives 1 and x3 gives 0. Bytes also wrap instead of stopping at a limit: 300 - 256 = 44,
    // and -1 gives 255. A leading 0 means octal for longs and bytes, so 010 is 8 and 08 is 0, but
    // doubles read 10 and 8.
    const Case cases[] = {
        {"1, 2, x3, 0x10", {1, 2}, {1, 2, 0, 16}, {1, 2}},
        {"1 0x10", {1}, {1, 16}, {1}},
        {"300 010 -1 08", {300, 8, -1, 0}, {44, 8, 255, 0}, {300, 10, -1, 8}},
        {"1.5,-2e1:.25 +3", {3}, {1, 254, 0, 3}, {1.5, -20, 0.25, 3}},
        // Line ends and tabs in the attribute separate items like spaces.
        {"1\n2\t3", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {"1e400 -1e400 1e-400 +-1 99999999999999999999",
         {0, std::numeric_limits<int64_t>::max()},
         {1, 255, 1, 0, 255},
         {kInfinity, -kInfinity, 0, 0, 1e20}},
        {"\"1 2\" 3", {3}, {1, 3}, {3}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Tree tree = parse("<E v=\"" + c.text + "\"/>");
        // A text with a double quote in it cannot stand inside the quoted attribute above. When
        // the parser gives no tree for it, the attribute is set directly.
        if (!tree)
            tree = withValue(c.text);
        // Each list starts with a 7 that no case expects, so a getter that appends instead of
        // replacing fails, also for the empty text, which must give an empty list and still answer
        // true.
        std::vector<int64_t> longs = {7};
        std::vector<uint8_t> bytes = {7};
        std::vector<double> doubles = {7};
        std::vector<float> floats = {7};
        EXPECT_TRUE(XMLGetLongVectorProp(tree.get(), "v", longs));
        EXPECT_TRUE(XMLGetByteVectorProp(tree.get(), "v", bytes));
        EXPECT_TRUE(XMLGetDoubleVectorProp(tree.get(), "v", doubles));
        EXPECT_TRUE(XMLGetFloatVectorProp(tree.get(), "v", floats));
        EXPECT_EQ(longs, c.longs);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(doubles, c.doubles);
        ASSERT_EQ(floats.size(), c.doubles.size());
        // The floats have no column of their own: they must equal the expected doubles narrowed to
        // float. The size check before this keeps the index inside both lists.
        for (size_t i = 0; i < floats.size(); ++i)
            EXPECT_EQ(floats[i], float(c.doubles[i])) << i;
    }
}

TEST(XMLHelpersTest, CompoundGetters)
{
    Tree tree = parse("<E colour='255,128,0,255' three='255 128 0' rect='10 20 -5 30' abs='5 5 1 1'>"
                      "<c red='10' blue='300'/><r left='1' top='2' width='3'/><a right='10'/><p x='3*2'/>"
                      "</E>");
    ASSERT_NE(tree, nullptr);
    ezxml_t e = tree.get();

    CColor colour{1, 2, 3, 4};
    EXPECT_TRUE(XMLGetColorProp(e, "colour", colour));
    EXPECT_EQ(colour, (CColor{255, 128, 0, 255}));
    EXPECT_TRUE(XMLGetColorProp(e, "three", colour));
    EXPECT_EQ(colour, (CColor{255, 128, 0, 255}));
    // Unlike the other getters, the colour getter answers true even when nothing of that name
    // exists; only a null element makes it answer false.
    EXPECT_TRUE(XMLGetColorProp(e, "missing", colour));
    EXPECT_FALSE(XMLGetColorProp(nullptr, "colour", colour));
    // Known components are put back here because the child element names only red and blue: green
    // 2 and alpha 4 must survive, and blue 300 is limited to 255.
    colour = CColor{1, 2, 3, 4};
    EXPECT_TRUE(XMLGetColorProp(e, "c", colour));
    EXPECT_EQ(colour, (CColor{10, 2, 255, 4}));

    CRect rect;
    EXPECT_TRUE(XMLGetRectProp(e, "rect", rect));
    // The text holds left, top, width and height. Left 10 with width -5 spans 10 to 5, and the
    // edges come back in order as 5 and 10; the bottom is 20 + 30 = 50.
    EXPECT_EQ(rect, (CRect{5, 20, 10, 50}));
    EXPECT_TRUE(XMLGetRectProp(e, "r", rect));
    // The child has no height, which counts as 0, so the bottom equals the top at 2 and nothing
    // remains of the rectangle read before.
    EXPECT_EQ(rect, (CRect{1, 2, 4, 2}));
    EXPECT_FALSE(XMLGetRectProp(e, "three", rect));

    CAbsRect abs;
    EXPECT_TRUE(XMLGetAbsRectProp(e, "abs", abs));
    // An absolute rectangle takes its four edges as written and does not sort them, so right 1 may
    // lie left of left 5.
    EXPECT_EQ(abs, (CAbsRect{5, 5, 1, 1}));
    EXPECT_TRUE(XMLGetAbsRectProp(e, "a", abs));
    EXPECT_EQ(abs, (CAbsRect{0, 0, 10, 0}));

    CPoint point;
    EXPECT_TRUE(XMLGetPointProp(e, "p", point));
    EXPECT_EQ(point, (CPoint{6, 0}));
    EXPECT_FALSE(XMLGetPointProp(e, "rect", point));
}

// Whole numbers between single spaces or commas take a shorter road than other rectangles and
// colours; the same numbers between colons take the tokenizer's, and all must give the same
// result, the sign of a zero included (colours read a leading 0 as octal).
TEST(XMLHelpersTest, PlainRectanglesAndColoursReadAsTheTokensDo)
{
    // Reads each text twice from one element. Only the spaces are exchanged, so "10 20,-5 30"
    // becomes "10:20,-5:30" in the colon form and keeps its own comma in both forms.
    const auto bothWays = [](const std::string& text, auto read)
    {
        for (const char separator : {' ', ','})
        {
            SCOPED_TRACE(text + " separated by '" + separator + "'");
            std::string plain = text, colons = text;
            std::replace(plain.begin(), plain.end(), ' ', separator);
            std::replace(colons.begin(), colons.end(), ' ', ':');
            Tree tree = parse("<E plain='" + plain + "' colons='" + colons + "'/>");
            ASSERT_NE(tree, nullptr);
            read(tree.get());
        }
    };
    // Next to plain cases these hold near misses that the shorter road must hand over or judge
    // alike: ten digits, too few or too many numbers, doubled or trailing spaces, a plus sign and
    // a fraction.
    for (const std::string text :
         {"10 20 -5 30", "10 20,-5 30", "-0 0 -3 -0", "123456789 1 2 3", "1234567890 1 2 3", "1 2 3",
          "1 2 3 4 5", "1  2 3 4", "1 2 3 4 ", "+1 2 3 4", "1 2 3 4.5", "-1 -2 -3 -4"})
        bothWays(text,
                 [](ezxml_t e)
                 {
                     // Both rectangles start out the same, so they also match when both reads fail
                     // and leave them untouched.
                     CRect plain{7, 7, 7, 7};
                     CRect tokens{7, 7, 7, 7};
                     EXPECT_EQ(XMLGetRectProp(e, "plain", plain), XMLGetRectProp(e, "colons", tokens));
                     // Comparing bytes tells -0 from 0, which == would treat as equal.
                     EXPECT_EQ(std::memcmp(&plain, &tokens, sizeof plain), 0)
                         << plain.left << " " << plain.top;
                 });
    for (const std::string text :
         {"255 128 0 255", "255,128 0,255", "1 ,2 3 4", "0 0 0 0", "9 8 7 255", "010 1 2 3", "256 1 2 3",
          "1 2 3", "1 2 3 4 5", "1  2 3 4", "1 2 3 4 ", "-1 2 3 4", "1000 2 3 4", "0x1 2 3 4"})
        bothWays(text,
                 [](ezxml_t e)
                 {
                     CColor plain{1, 2, 3, 4};
                     CColor tokens{1, 2, 3, 4};
                     EXPECT_EQ(XMLGetColorProp(e, "plain", plain), XMLGetColorProp(e, "colons", tokens));
                     EXPECT_EQ(plain, tokens);
                 });
}

TEST(XMLHelpersTest, Fonts)
{
    struct Case
    {
        const char* text;
        bool found;
        FontDescription font;
        CColor colour;
    };
    const FontDescription before{"before", 1, 1};
    const CColor grey{9, 9, 9, 9};
    // Without a Font child nothing is touched; with one, a missing name or size falls back to
    // DejaVu Sans and 12. A stock name brings its own size, so kNormalFontBig stays at 14 despite
    // Size='30', while any other name is kept as the face name and takes the Size expression, 8+1
    // = 9. A Color child that gives only red leaves the other components at 9.
    const Case cases[] = {
        {"<E/>", false, before, grey},
        {"<E><Font/></E>", true, {"DejaVu Sans", 12, kNormalFace}, grey},
        {"<E><Font Name='kNormalFontBig' Size='30'/></E>", true, {"DejaVu Sans", 14, kNormalFace}, grey},
        {"<E><Font Name='kSymbolFont'/></E>", true, {"Symbol", 12, kNormalFace}, grey},
        // Stock names are matched exactly.
        {"<E><Font Name='knormalfont' Size='8+1' Color='1 2 3 4'/></E>",
         true,
         {"knormalfont", 9, kNormalFace},
         {1, 2, 3, 4}},
        {"<E><Font Name='Mono'><Color red='200'/></Font></E>",
         true,
         {"Mono", 12, kNormalFace},
         {200, 9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Tree tree = parse(c.text);
        FontDescription font = before;
        CColor colour = grey;
        EXPECT_EQ(XMLGetFont(tree.get(), font, colour), c.found);
        EXPECT_EQ(font, c.font);
        EXPECT_EQ(colour, c.colour);
    }
    size_t count = 0;
    // The font table ends at an entry with a null name, so a new font has to go before that entry.
    while (kStandardFont[count].name)
        ++count;
    EXPECT_EQ(count, 8u);
    EXPECT_STREQ(kStandardFont[3].name, "kNormalFont");
}

TEST(XMLHelpersTest, Setters)
{
    Tree tree(ezxml_new_d("E"), XMLFree);
    ezxml_t e = tree.get();
    struct Case
    {
        void (*set)(ezxml_t);
        const char* expected;
    };
    // The cases share one element and one attribute and run in order, because those that must
    // write nothing expect the text left by the case before them. Single numbers are rounded to
    // eight decimals and lose their trailing zeros: 0.1f is written as 0.1, and 1e-9 as 0.
    const Case cases[] = {
        {[](ezxml_t x) { XMLSetFloatProp(x, "v", 0.1f); }, "0.1"},
        {[](ezxml_t x) { XMLSetFloatProp(x, "v", 100.0f); }, "100"},
        {[](ezxml_t x) { XMLSetFloatProp(x, "v", 2.5f); }, "2.5"},
        {[](ezxml_t x) { XMLSetFloatProp(x, "v", 3.0f); }, "3"},
        {[](ezxml_t x) { XMLSetFloatProp(x, "v", -0.25f); }, "-0.25"},
        {[](ezxml_t x) { XMLSetDoubleProp(x, "v", 1e-9); }, "0"},
        {[](ezxml_t x) { XMLSetDoubleProp(x, "v", 1234567.125); }, "1234567.125"},
        {[](ezxml_t x) { XMLSetCoordProp(x, "v", 0.123456789); }, "0.12345679"},
        {[](ezxml_t x) { XMLSetByteProp(x, "v", 200); }, "200"},
        {[](ezxml_t x) { XMLSetLongProp(x, "v", std::numeric_limits<int64_t>::min()); },
         "-9223372036854775808"},
        {[](ezxml_t x) { XMLSetBoolProp(x, "v", true); }, "true"},
        {[](ezxml_t x) { XMLSetBoolProp(x, "v", false); }, "false"},
        {[](ezxml_t x) { XMLSetStringProp(x, "v", "text"); }, "text"},
        // An empty text is not written: the last text stays.
        {[](ezxml_t x) { XMLSetStringProp(x, "v", ""); }, "text"},
        {[](ezxml_t x) {
             XMLSetByteVectorProp(x, "v", {1, 16});
         },
         "1 16"},
        {[](ezxml_t x) {
             // The second number does not fit in 32 bits, so a narrowing on the way to the text
             // would show.
             XMLSetLongVectorProp(x, "v", {-1, 20000000000});
         },
         "-1 20000000000"},
        {[](ezxml_t x) {
             // Lists keep all eight decimals, unlike the single-number setters.
             XMLSetFloatVectorProp(x, "v", {0.5f, 2});
         },
         "0.50000000 2.00000000"},
        {[](ezxml_t x) { XMLSetDoubleVectorProp(x, "v", {-1.25}); }, "-1.25000000"},
        {[](ezxml_t x) { XMLSetCoordVectorProp(x, "v", {}); }, "-1.25000000"},
    };
    for (const Case& c : cases)
    {
        c.set(e);
        EXPECT_EQ(attributeText(e, "v"), c.expected);
    }
    // An attribute that does not exist yet is not created by an empty text either.
    XMLSetStringProp(e, "never", "");
    EXPECT_EQ(attributeText(e, "never"), "<absent>");
}

TEST(XMLHelpersTest, CompoundSettersReadBack)
{
    Tree tree(ezxml_new_d("E"), XMLFree);
    ezxml_t e = tree.get();
    XMLSetColorProp(e, "Color", CColor{1, 2, 3, 4});
    XMLSetRectProp(e, "Rect", CRect{5, 20, 10, 50.5});
    XMLSetAbsRectProp(e, "Abs", CAbsRect{5, 5, 1, 1});
    XMLSetPointProp(e, "Point", CPoint{-3, 0.25});
    // Setting again writes into the same child.
    XMLSetPointProp(e, "Point", CPoint{-3, 0.5});
    XMLSetPointProp(nullptr, "Point", CPoint{});

    // The rectangle is stored as position and size, not as edges: the width is 10 - 5 = 5 and the
    // height 50.5 - 20 = 30.5.
    EXPECT_EQ(attributeText(XMLGetChild(e, "Rect"), "width"), "5");
    EXPECT_EQ(attributeText(XMLGetChild(e, "Rect"), "height"), "30.5");
    CColor colour;
    CRect rect;
    CAbsRect abs;
    CPoint point;
    EXPECT_TRUE(XMLGetColorProp(e, "Color", colour));
    EXPECT_TRUE(XMLGetRectProp(e, "Rect", rect));
    EXPECT_TRUE(XMLGetAbsRectProp(e, "Abs", abs));
    EXPECT_TRUE(XMLGetPointProp(e, "Point", point));
    EXPECT_EQ(colour, (CColor{1, 2, 3, 4}));
    EXPECT_EQ(rect, (CRect{5, 20, 10, 50.5}));
    EXPECT_EQ(abs, (CAbsRect{5, 5, 1, 1}));
    EXPECT_EQ(point, (CPoint{-3, 0.5}));

    // XMLNodeCompareName ignores letter case, so "POINT" counts each child named Point. A second
    // one would mean that the repeated setter had added a child instead of reusing the first.
    int points = 0;
    for (ezxml_t child = XMLGetFirstChild(e); child; child = XMLGetNextChild(child))
        points += XMLNodeCompareName(child, "POINT") ? 1 : 0;
    EXPECT_EQ(points, 1);
}

TEST(XMLHelpersTest, TreeAccess)
{
    Tree tree = parse("<R><A/><b/><A n='2'/></R>");
    ezxml_t root = tree.get();
    ezxml_t first = XMLGetFirstChild(root);
    EXPECT_STREQ(ezxml_name(first), "A");
    // The walk follows document order across different names: from A to b and on to the second A.
    EXPECT_STREQ(ezxml_name(XMLGetNextChild(first)), "b");
    EXPECT_EQ(attributeText(XMLGetNextChild(XMLGetNextChild(first)), "n"), "2");
    EXPECT_EQ(XMLGetParent(first), root);
    EXPECT_TRUE(XMLNodeCompareName(XMLGetNextChild(first), "B"));
    EXPECT_FALSE(XMLNodeCompareName(first, "B"));
    EXPECT_EQ(XMLGetChild(root, "A"), first);
    // XMLSetChild returns the existing child of that name and creates one only when there is none,
    // whereas XMLAddChild below makes another each time.
    EXPECT_EQ(XMLSetChild(root, "A"), first);
    ezxml_t added = XMLSetChild(root, "C");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(XMLGetParent(added), root);
    EXPECT_NE(XMLAddChild(root, "C"), added);
    EXPECT_EQ(XMLSetChild(nullptr, "C"), nullptr);
}

// Every conversion that reads or writes a number, for comparing two locales.
struct NumberResults
{
    std::vector<double> read;
    std::vector<std::string> written;
    bool operator==(const NumberResults&) const = default;
};

NumberResults numberResults()
{
    NumberResults results;
    Tree tree = parse("<E a='3.5' b='1.5,2.25' c='7/2+0.25'/>");
    double d = 0;
    float f = 0;
    std::vector<double> list;
    std::vector<float> floats;
    XMLGetDoubleProp(tree.get(), "a", d);
    XMLGetFloatProp(tree.get(), "c", f);
    XMLGetDoubleVectorProp(tree.get(), "b", list);
    XMLGetFloatVectorProp(tree.get(), "b", floats);
    // Getter answers are not checked here: a failed read leaves a 0 or a shorter list, which then
    // differs from the expected values. The order is the two attributes, the calculation, the
    // doubles and last the floats.
    results.read = {d, f, calculate("10/4")};
    results.read.insert(results.read.end(), list.begin(), list.end());
    results.read.insert(results.read.end(), floats.begin(), floats.end());
    XMLSetFloatProp(tree.get(), "w", 2.5f);
    XMLSetDoubleVectorProp(tree.get(), "x", {0.5, 1.25});
    results.written = {attributeText(tree.get(), "w"), attributeText(tree.get(), "x")};
    return results;
}

TEST(XMLHelpersTest, ADecimalCommaLocaleChangesNothing)
{
    // Taken before the locale changes, while the point is still the decimal sign, and checked
    // against fixed values so that two equally wrong results cannot pass as equal.
    const NumberResults classic = numberResults();
    EXPECT_EQ(classic.read, (std::vector<double>{3.5, 3.75, 2.5, 1.5, 2.25, 1.5, 2.25}));
    EXPECT_EQ(classic.written, (std::vector<std::string>{"2.5", "0.50000000 1.25000000"}));
    // setlocale returns null and leaves the locale as it was when the system lacks this one, so
    // skipping needs no reset.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const NumberResults comma = numberResults();
    // The locale belongs to the whole process, so it is put back before anything is compared and
    // before later tests run.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(comma, classic);
}

TEST(XMLHelpersTest, DocumentPaths)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* path;
    };
    // Only the root folder takes the name directly; other folders get "/tmp/" in between, even
    // after a trailing slash, which leaves a double one. A missing folder or name gives an empty
    // path rather than a path from the root.
    const Case cases[] = {
        {"/", "a.xml", "/a.xml"}, {"/x", "a.xml", "/x/tmp/a.xml"}, {"/x/", "a.xml", "/x//tmp/a.xml"},
        {"", "a.xml", ""},        {nullptr, "a.xml", ""},          {"/x", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMLDocumentPath(c.folder, c.name), c.path) << (c.folder ? c.folder : "null");
}

TEST(XMLHelpersTest, AnUnknownFolderNeverReadsAFileFromTmp)
{
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // The random part of the folder's name makes this file name unique too, so planting it in the
    // shared /tmp does not disturb other files.
    const std::string name = folder.path.filename().string() + ".xml";
    // Planted where an empty folder would once have led: "/tmp/" + name.
    const std::filesystem::path planted = std::filesystem::path("/tmp") / name;
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // anything opens it.
    std::ofstream(planted) << "<Planted/>";
    std::filesystem::create_directory(folder.path / "tmp");
    std::ofstream(folder.path / "tmp" / name) << "<Own/>";

    ezxml_t fromEmpty = XMLOpenDoc("", name.c_str());
    ezxml_t fromNull = XMLOpenDoc(nullptr, name.c_str());
    ezxml_t own = XMLOpenDoc(folder.path.c_str(), name.c_str());
    // The planted file lies outside the temporary folder, whose destructor will not remove it, so
    // it goes before an assertion can end the test early.
    std::filesystem::remove(planted);

    EXPECT_EQ(fromEmpty, nullptr);
    EXPECT_EQ(fromNull, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(ezxml_name(own), "Own");
    XMLFree(own);
}

TEST(XMLHelpersTest, ScrambleIsUndoneByDescramble)
{
    std::mt19937 random(7);
    for (size_t size : {0u, 1u, 15u, 4096u})
    {
        std::vector<uint8_t> original(size);
        for (uint8_t& byte : original)
            byte = static_cast<uint8_t>(random());
        std::vector<uint8_t> bytes = original;
        XMLScramble(bytes.data(), bytes.size());
        // An empty buffer cannot change, and nothing is demanded of a single byte beyond the round
        // trip.
        if (size >= 15)
        {
            EXPECT_NE(bytes, original);
        }
        XMLDescramble(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, original);
    }
}

// Returns the entry itself, not a copy, so that a test can watch its flag and its bytes change
// when the document is opened.
XMLNameLookup* findEntry(const char* name)
{
    for (XMLNameLookup* entry = kTestXMLNameLookup; entry->name; ++entry)
    {
        if (std::string(entry->name) == name)
            return entry;
    }
    return nullptr;
}

std::vector<uint8_t> sourceDocument()
{
    std::vector<uint8_t> bytes;
    readFileContents(MORVA_TEST_XML_DOCUMENT, bytes);
    return bytes;
}

TEST(XMLHelpersTest, ACompiledInDocumentIsDescrambledOnceAndParsedEachTime)
{
    XMLNameLookup* entry = findEntry("test.xml");
    ASSERT_NE(entry, nullptr);
    const std::vector<uint8_t> source = sourceDocument();
    ASSERT_EQ(entry->length, source.size());
    // The flag is set by the first open and is not cleared here, so this test must be the first in
    // the process to open this entry. The thread test uses an entry of its own for the same
    // reason.
    ASSERT_FALSE(entry->unscrambled);
    EXPECT_NE(std::vector<uint8_t>(entry->data, entry->data + entry->length), source);

    // A file of the same name in the folder does not win over the compiled-in document.
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path / "tmp");
    std::ofstream(folder.path / "tmp" / "test.xml") << "<FromFile/>";

    ezxml_t first = XMLOpenDoc(kTestXMLNameLookup, folder.path.c_str(), "test.xml");
    ezxml_t second = XMLLoadFromArray(kTestXMLNameLookup, "test.xml");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(entry->unscrambled);
    // After two opens the bytes equal the source, so the second neither descrambled them again nor
    // changed them while parsing.
    EXPECT_EQ(std::vector<uint8_t>(entry->data, entry->data + entry->length), source);
    EXPECT_STREQ(ezxml_name(first), "Doc");
    int64_t value = 0;
    EXPECT_TRUE(XMLGetLongProp(XMLGetChild(second, "Item"), "Value", value));
    EXPECT_EQ(value, 42);
    XMLFree(first);
    XMLFree(second);

    // The lookup is exact, letter case included, although XMLNodeCompareName ignores case.
    EXPECT_EQ(XMLLoadFromArray(kTestXMLNameLookup, "TEST.XML"), nullptr);
    EXPECT_EQ(XMLLoadFromArray(kTestXMLNameLookup, "missing.xml"), nullptr);
    EXPECT_EQ(XMLLoadFromArray(nullptr), nullptr);
    // The module's own table is another one.
    EXPECT_EQ(XMLLoadFromArray("test.xml"), nullptr);
}

TEST(XMLHelpersTest, FirstOpensOnSeveralThreadsDescrambleOnce)
{
    XMLNameLookup* entry = findEntry("threads.xml");
    ASSERT_NE(entry, nullptr);
    ASSERT_FALSE(entry->unscrambled);
    std::vector<std::thread> threads;
    // Each thread writes its own element without a lock, which is sound for int; a
    // std::vector<bool> packs several elements into one byte, and the writes would race.
    std::vector<int> parsed(8, 0);
    for (size_t t = 0; t < parsed.size(); ++t)
    {
        // The index is captured by value because the loop goes on changing it, while the results
        // are shared by reference and outlive the threads, which are joined below.
        threads.emplace_back(
            [t, &parsed]
            {
                ezxml_t tree = XMLLoadFromArray(kTestXMLNameLookup, "threads.xml");
                parsed[t] = tree && std::string(ezxml_name(tree)) == "Doc";
                XMLFree(tree);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(parsed, std::vector<int>(8, 1));
    // Two threads descrambling the same bytes would leave something other than the source, even if
    // each had parsed a tree.
    EXPECT_EQ(std::vector<uint8_t>(entry->data, entry->data + entry->length), sourceDocument());
}

TEST(XMLHelpersTest, WriteReplacesTheFileAndSaysWhenItCannot)
{
    TemporaryFolder folder;
    Tree tree = parse("<Doc><Item Name='a &amp; b' Value='1.5'/></Doc>");
    const std::string path = (folder.path / "out.xml").string();
    // If the file were overwritten without being cut to length, the tail of this longer text would
    // follow the new document and make it malformed.
    std::ofstream(path) << "old contents that are longer than the new ones, to see them go";
    ASSERT_TRUE(XMLWrite(tree.get(), path));
    // xmllint judges the file independently of the parser under test. It has to be installed,
    // since a command that cannot be run also gives a nonzero result.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readFileContents(path, bytes));
    Tree back = parse(std::string(bytes.begin(), bytes.end()));
    ASSERT_NE(back, nullptr);
    // The entity was decoded when the source was parsed, so the writer has to escape the ampersand
    // again for it to read back.
    EXPECT_EQ(attributeText(XMLGetChild(back.get(), "Item"), "Name"), "a & b");
    EXPECT_EQ(ezxml_toxml(back.get()), ezxml_toxml(tree.get()));

    EXPECT_FALSE(XMLWrite(tree.get(), (folder.path / "no" / "such" / "folder.xml").string()));
    EXPECT_FALSE(XMLWrite(nullptr, path));
}
} // namespace
