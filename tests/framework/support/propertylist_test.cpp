/*
 * Checks that PropertyList parses, edits and writes property lists without loss, and that it
 * refuses input that is malformed, too deep, too large or not valid text. Helpers build the input
 * as raw bytes: XML from pasted tags, binary lists from hand-made objects, nested trees through
 * libplist. Tests hand those bytes to parse(), or fill a list through its setters, then often send
 * it through write() and parse() again to compare what comes back. The helpers share no state; the
 * one process-wide setting that changes, the locale, is put back to "C" within its test.
 */
#include "binarylist.h"
#include "propertylist.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Type = PropertyList::Type;

// The string's own length decides how much is copied, so NUL bytes inside the text come through;
// the tests that place a NUL in XML depend on it.
Bytes bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// An empty vector may pass a null pointer with size 0; the empty entry of the garbage test takes
// that path.
std::optional<PropertyList> parse(const Bytes& data)
{
    return PropertyList::parse(data.data(), data.size());
}

// The body goes in unescaped and unchecked, so a test can paste mismatched tags or raw bytes. The
// closing plist tag is added regardless: a body that leaves its dict open gives crossed tags, not
// a document that merely stops.
std::string xmlDocument(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

enum class Form
{
    kXml,
    kBinary
};

Bytes write(const PropertyList& list, Form form)
{
    return form == Form::kXml ? list.toXml() : list.toBinary();
}

// A binary list by hand from its objects, with one-byte offsets and references; the
// first object is the root.
Bytes binaryList(const std::vector<Bytes>& objects)
{
    // The magic is eight bytes and offsets count from the start of the data, so the first object
    // sits at offset 8.
    Bytes data = bytes("bplist00");
    Bytes offsets;
    for (const Bytes& object : objects)
    {
        // The offset must be taken before the object is appended. Objects of 3 and 2 bytes get
        // offsets 8 and 11, and the table then starts at 13.
        offsets.push_back(static_cast<uint8_t>(data.size()));
        data.insert(data.end(), object.begin(), object.end());
    }
    // One byte holds the table's position, so the magic and the objects together must stay below
    // 256 bytes. sharedReferences(60) needs 8 + 60 * 3 + 2 = 190.
    const auto table = static_cast<uint8_t>(data.size());
    data.insert(data.end(), offsets.begin(), offsets.end());
    // The trailer is 32 bytes. The two 1s are the widths of an offset and of a reference; three
    // eight-byte big-endian numbers follow: the object count, the root's index 0 and the table's
    // position. For lists this small the last byte of each number is enough.
    const Bytes trailer = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(objects.size()),
                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, table};
    data.insert(data.end(), trailer.begin(), trailer.end());
    return data;
}

// `levels` arrays, each holding the next one twice, down to an integer: small on disk,
// 2^levels nodes once expanded.
Bytes sharedReferences(uint8_t levels)
{
    // Object i is an array whose two references both name object i + 1. With 2 levels, array 0
    // names 1 twice, array 1 names 2 twice, and 2 is the integer: three objects on disk, but 1 + 2
    // + 4 = 7 nodes once expanded.
    std::vector<Bytes> objects;
    for (uint8_t i = 0; i < levels; ++i)
        objects.push_back({0xA2, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 1)});
    // The integer lands at the index equal to levels, which the last array refers to; without it
    // that reference would point past the offset table.
    objects.push_back({0x10, 0x05});
    return binaryList(objects);
}

// Binary nesting through the writer; libplist's own writer recurses, so stay near the bound.
Bytes nestedBinary(size_t depth)
{
    // Built from the inside out. The innermost array already counts as one level, so the loop
    // starts at 1 and a depth of 3 wraps it twice; a depth of 0 would still give one array.
    plist_t inner = plist_new_array();
    for (size_t i = 1; i < depth; ++i)
    {
        plist_t outer = plist_new_array();
        // The outer array takes ownership of the inner one, so just the outermost node is left to
        // free.
        plist_array_append_item(outer, inner);
        inner = outer;
    }
    // The temporary PropertyList adopts the whole tree and frees it after the bytes have been
    // made.
    return PropertyList(inner).toBinary();
}

// The depth counts arrays and leaves out the surrounding plist element, as nestedBinary does. Flat
// loops keep this usable for a million levels, about 15 MB of text.
std::string nestedXml(size_t depth)
{
    std::string body;
    for (size_t i = 0; i < depth; ++i)
        body += "<array>";
    for (size_t i = 0; i < depth; ++i)
        body += "</array>";
    return xmlDocument(body);
}
} // namespace

// Keys are a letter for the kind plus an index into the matching array, so the reading loops can
// rebuild the same names from the same arrays.
TEST(PropertyListTest, EveryKindRoundTripsInBothForms)
{
    Bytes all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    const int32_t integers[] = {0, -5, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max()};
    // These are compared for exact equality, so the XML text must carry enough digits to give back
    // the same double. 0.1 has no exact binary value, 0.1f widened is a different number close to
    // it, and -2.5e-310 is subnormal.
    const double reals[] = {1.0,       0.1,   static_cast<double>(0.1f),
                            -2.5e-310, 1e300, std::numeric_limits<double>::infinity()};
    // Covers the empty string, markup characters that XML must escape, whitespace at the end, and
    // UTF-8 characters of two, three and four bytes. The last kind takes a surrogate pair where a
    // list stores text as UTF-16.
    const std::string strings[] = {"", "Control Mode", "/home/user/音楽/ライブラリ", "<&>\"' \t\n", "é€𝄞"};
    const Bytes data[] = {all, {}};

    PropertyList list;
    ASSERT_TRUE(list.setBool("b0", false));
    ASSERT_TRUE(list.setBool("b1", true));
    for (size_t i = 0; i < std::size(integers); ++i)
        ASSERT_TRUE(list.setInt32("i" + std::to_string(i), integers[i]));
    for (size_t i = 0; i < std::size(reals); ++i)
        ASSERT_TRUE(list.setReal("r" + std::to_string(i), reals[i]));
    for (size_t i = 0; i < std::size(strings); ++i)
        ASSERT_TRUE(list.setString("s" + std::to_string(i), strings[i]));
    for (size_t i = 0; i < std::size(data); ++i)
        ASSERT_TRUE(list.setData("d" + std::to_string(i), data[i].data(), data[i].size()));
    ASSERT_TRUE(list.setString("ключ 鍵", "key text"));

    for (Form form : {Form::kXml, Form::kBinary})
    {
        SCOPED_TRACE(form == Form::kXml ? "XML" : "binary");
        const std::optional<PropertyList> back = parse(write(list, form));
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->isDictionary());
        EXPECT_EQ(back->keys().size(), list.keys().size());
        // Starts as the opposite of the value expected from "b0", so a read that returns true
        // without storing anything is caught. That read leaves it false, which does the same for
        // "b1".
        bool flag = true;
        EXPECT_TRUE(back->getBool("b0", flag) && !flag);
        EXPECT_TRUE(back->getBool("b1", flag) && flag);
        for (size_t i = 0; i < std::size(integers); ++i)
        {
            int32_t value = 1;
            EXPECT_TRUE(back->getInt32("i" + std::to_string(i), value));
            EXPECT_EQ(value, integers[i]);
        }
        for (size_t i = 0; i < std::size(reals); ++i)
        {
            double value = 7;
            EXPECT_TRUE(back->getReal("r" + std::to_string(i), value));
            EXPECT_EQ(value, reals[i]) << i;
        }
        for (size_t i = 0; i < std::size(strings); ++i)
        {
            // The old content must be replaced even when the stored string is empty, the case in
            // which a skipped assignment would go unnoticed without this filler.
            std::string value = "stale";
            EXPECT_TRUE(back->getString("s" + std::to_string(i), value));
            EXPECT_EQ(value, strings[i]);
        }
        for (size_t i = 0; i < std::size(data); ++i)
        {
            Bytes value = bytes("stale");
            EXPECT_TRUE(back->getData("d" + std::to_string(i), value));
            EXPECT_EQ(value, data[i]);
        }
        std::string text;
        EXPECT_TRUE(back->getString("ключ 鍵", text));
    }
}

// Runs all five getters against each key. Just the getter of the value's own kind may succeed, and
// the others must return false and leave their output argument alone.
TEST(PropertyListTest, EachValueReadsOnlyAsItsOwnKind)
{
    const uint8_t blob[] = {1, 2};
    PropertyList list;
    // True, 1, 1.0 and "1" could all be converted into one another, so a getter that converts
    // between kinds would succeed where the table says false.
    list.setBool("bool", true);
    list.setInt32("integer", 1);
    list.setReal("real", 1.0);
    list.setString("string", "1");
    list.setData("data", blob, sizeof blob);
    // getBool, getInt32, getReal, getString, getData
    const struct
    {
        const char* key;
        Type type;
        bool reads[5];
    } cases[] = {
        {"bool", Type::kBool, {true, false, false, false, false}},
        {"integer", Type::kInteger, {false, true, false, false, false}},
        {"real", Type::kReal, {false, false, true, false, false}},
        {"string", Type::kString, {false, false, false, true, false}},
        {"data", Type::kData, {false, false, false, false, true}},
        {"missing", Type::kNone, {false, false, false, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(list.type(c.key), c.type);
        EXPECT_EQ(list.has(c.key), c.type != Type::kNone);
        bool flag = false;
        int32_t integer = 42;
        double real = 42;
        std::string text = "unchanged";
        Bytes data = {9};
        EXPECT_EQ(list.getBool(c.key, flag), c.reads[0]);
        EXPECT_EQ(list.getInt32(c.key, integer), c.reads[1]);
        EXPECT_EQ(list.getReal(c.key, real), c.reads[2]);
        EXPECT_EQ(list.getString(c.key, text), c.reads[3]);
        EXPECT_EQ(list.getData(c.key, data), c.reads[4]);
        // The flag starts false and the stored value is true, so it equals the table entry both
        // after a read and after a refusal. The other outputs start at values that differ from the
        // stored ones.
        EXPECT_EQ(flag, c.reads[0]);
        EXPECT_EQ(integer, c.reads[1] ? 1 : 42);
        EXPECT_EQ(real, c.reads[2] ? 1.0 : 42);
        EXPECT_EQ(text, c.reads[3] ? "1" : "unchanged");
        EXPECT_EQ(data, c.reads[4] ? Bytes(blob, blob + 2) : Bytes{9});
    }
    // Removing reports whether the key was there, so the second call returns false. The remaining
    // keys are expected in the order they were set, which is not alphabetical.
    EXPECT_TRUE(list.remove("real"));
    EXPECT_FALSE(list.remove("real"));
    EXPECT_EQ(list.keys(), (std::vector<std::string>{"bool", "integer", "string", "data"}));
}

TEST(PropertyListTest, IntegersBeyond32BitsDoNotRead)
{
    // The first four sit on and just beyond the two ends of int32_t. 4294967291 is 2^32 - 5, so
    // cutting it to 32 bits would wrongly read as -5; 9223372036854775808 is 2^63, one more than
    // int64_t holds.
    const std::pair<const char*, bool> cases[] = {
        {"2147483647", true},
        {"-2147483648", true},
        {"2147483648", false},
        {"-2147483649", false},
        {"4294967291", false},
        {"9223372036854775808", false},
        {"18446744073709551611", false}, // the low 64 bits of -5
    };
    for (const auto& [number, reads] : cases)
    {
        SCOPED_TRACE(number);
        const std::string document =
            xmlDocument(std::string("<dict><key>n</key><integer>") + number + "</integer></dict>");
        const std::optional<PropertyList> list = parse(bytes(document));
        ASSERT_TRUE(list);
        for (Form form : {Form::kXml, Form::kBinary})
        {
            // A number too large for getInt32 is still a valid part of the document. It must
            // survive being written in either form and be refused at the read, not turned into a
            // smaller number on the way.
            const std::optional<PropertyList> again = parse(write(*list, form));
            ASSERT_TRUE(again);
            int32_t value = 0;
            EXPECT_EQ(again->getInt32("n", value), reads);
            if (reads)
            {
                EXPECT_EQ(std::to_string(value), number);
            }
        }
    }
}

TEST(PropertyListTest, RefusesTextThatXmlCannotCarry)
{
    // The first string needs its explicit length, since a plain literal would end at the NUL. Then
    // come a control character, a carriage return, which XML parsers turn into a line feed, and
    // bytes that are no valid text: 0xFF, an overlong NUL, the surrogate U+D800, the noncharacter
    // U+FFFF and a three-byte character cut after two.
    const std::string refused[] = {
        std::string("a\0b", 3), "bell\x07",     "\r\n",     "\xff", "\xc0\x80",
        "\xed\xa0\x80",         "\xef\xbf\xbf", "\xe6\x97",
    };
    PropertyList list;
    for (const std::string& text : refused)
    {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_FALSE(list.setString("key", text));
        // Keys follow the same rule as values, because both end up as element text. A refused call
        // must not leave an entry behind, which the check after the loop confirms.
        EXPECT_FALSE(list.setBool(text, true));
    }
    EXPECT_TRUE(list.keys().empty());
}

TEST(PropertyListTest, XmlRealsIgnoreADecimalCommaLocale)
{
    // A failed setlocale leaves the locale unchanged, so skipping here needs no clean-up.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const std::optional<PropertyList> read =
        parse(bytes(xmlDocument("<dict><key>r</key><real>0.25</real></dict>")));
    PropertyList list;
    list.setReal("r", 1.5);
    const Bytes written = list.toXml();
    // The locale belongs to the whole process, so it goes back before the first assertion: a
    // failing ASSERT returns from the test and would leave later tests running with a decimal
    // comma. Parsing and writing both have to happen above this line.
    std::setlocale(LC_ALL, "C");

    double value = 0;
    ASSERT_TRUE(read && read->getReal("r", value));
    EXPECT_EQ(value, 0.25);
    EXPECT_NE(std::string(written.begin(), written.end()).find("<real>1.5</real>"), std::string::npos);
}

TEST(PropertyListTest, ParseRefusesGarbageAndTruncation)
{
    // Forty zero bytes are as long as the magic and a trailer together, so length alone does not
    // rule them out. The attribute holding "/>" checks that a quoted tag end is not taken for a
    // real one.
    const std::string garbage[] = {
        "",
        "garbage",
        "bplist00",
        std::string(40, '\0'),
        "<?xml version=\"1.0\"?>",
        "<html><body></body></html>",
        xmlDocument("<array><array></dict></dict>"),
        xmlDocument("<dict><key>a</key><true/>"),
        // A document type subset could hide tags from the nesting count.
        "<!DOCTYPE plist [ <!ENTITY a \"b\"> ]>" + xmlDocument("<string>&a;</string>"),
        xmlDocument("<array attribute=\"/>\"></array>"),
        xmlDocument("<!-- never closed <array>"),
    };
    for (const std::string& text : garbage)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse(bytes(text)));
    }

    PropertyList list;
    list.setString("name", "Init");
    list.setInt32("version", 9);
    list.setData("data", reinterpret_cast<const uint8_t*>("chunk"), 5);
    const Bytes binary = list.toBinary();
    // The trailer sits at the very end of a binary list, so every shorter prefix lacks part of it
    // and must be refused.
    for (size_t size = 0; size < binary.size(); ++size)
        EXPECT_FALSE(PropertyList::parse(binary.data(), size)) << size;
    const Bytes xml = list.toXml();
    const std::string text(xml.begin(), xml.end());
    // The 7 is the length of "</dict>", so rootEnd lies just behind the root value. Every shorter
    // prefix is refused, while this one parses although the closing plist tag is missing.
    const size_t rootEnd = text.rfind("</dict>") + 7;
    for (size_t size = 0; size < rootEnd; ++size)
        EXPECT_FALSE(PropertyList::parse(xml.data(), size)) << size;
    EXPECT_TRUE(PropertyList::parse(xml.data(), rootEnd));
}

TEST(PropertyListTest, HostileShapesAreRefusedBeforeTheyAreBuilt)
{
    // Right at the bound both forms parse; one level more, or an expansion beyond the
    // node bound, or a cycle, does not.
    EXPECT_TRUE(parse(bytes(nestedXml(PropertyList::kMaxDepth))));
    EXPECT_FALSE(parse(bytes(nestedXml(PropertyList::kMaxDepth + 1))));
    // A parser that recurses once per level would run out of stack on this, so the depth has to be
    // known before any tree is built.
    EXPECT_FALSE(parse(bytes(nestedXml(1000000))));
    EXPECT_TRUE(parse(nestedBinary(PropertyList::kMaxDepth)));
    EXPECT_FALSE(parse(nestedBinary(PropertyList::kMaxDepth + 1)));

    // Ten levels expand to 2^11 - 1 = 2047 nodes and pass. Sixty take under 200 bytes of objects
    // but would expand to more than 2^60 nodes, so the count must stop at the bound and not follow
    // every reference.
    EXPECT_TRUE(parse(sharedReferences(10)));
    EXPECT_FALSE(parse(sharedReferences(60)));
    EXPECT_FALSE(parse(binaryList({{0xA1, 0x00}}))); // an array holding itself

    // The loop includes its upper limit, so the array holds kMaxNodes + 1 elements. The nesting is
    // shallow, which leaves the node bound as the reason for refusal.
    std::string many;
    for (size_t i = 0; i <= PropertyList::kMaxNodes; ++i)
        many += "<true/>";
    EXPECT_FALSE(parse(bytes(xmlDocument("<array>" + many + "</array>"))));
}

// libplist keeps strings as C strings; a NUL inside one aborts or over-reads it later.
TEST(PropertyListTest, TextWithANulIsRefused)
{
    using namespace std::string_literals;
    // A dictionary of one pair: object 1 is the key and object 2 the value. The lists below keep
    // this layout and swap one of the two.
    const Bytes dictionary = {0xD1, 0x01, 0x02};
    const Bytes key = {0x51, 'k'};
    // The same bytes with 'x' where the NUL will go must parse. That shows the refusals below come
    // from the NUL and not from a mistake in the layout.
    const std::optional<PropertyList> plain = parse(binaryList({dictionary, key, {0x53, 'a', 'x', 'b'}}));
    std::string text;
    ASSERT_TRUE(plain && plain->getString("k", text));
    EXPECT_EQ(text, "axb");

    EXPECT_FALSE(parse(binaryList({dictionary, {0x53, 'a', 0, 'b'}, {0x10, 0x05}})));
    EXPECT_FALSE(parse(binaryList({dictionary, key, {0x53, 'a', 0, 'b'}})));
    // 0x62 marks a string of two UTF-16 units, here 'a' and U+0000. Its zero high bytes are
    // normal, so the check has to look at characters and not at raw bytes.
    EXPECT_FALSE(parse(binaryList({dictionary, key, {0x62, 0, 'a', 0, 0}})));
    // The s suffix keeps the literal's full length. Without it the text would end at the NUL and
    // the document would be refused for being cut short.
    EXPECT_FALSE(parse(bytes(xmlDocument("<dict><key>a\0b</key><true/></dict>"s))));
    EXPECT_FALSE(parse(bytes(xmlDocument("<dict><key>k</key><string>a\0b</string></dict>"s))));
}

// A key or string that is not UTF-8 would be written back as an empty one, in a binary list
// no reader takes; a control character reads as it is.
TEST(PropertyListTest, TextThatIsNotUtf8IsRefused)
{
    const Bytes dictionary = {0xD1, 0x01, 0x02};
    const Bytes key = {0x51, 'k'};
    // 0x80 is a continuation byte with no lead byte before it. The cases after it use 0xFF, which
    // UTF-8 has no place for, and characters whose last byte is missing.
    EXPECT_FALSE(parse(binaryList({dictionary, key, {0x53, 'a', 0x80, 'b'}})));
    EXPECT_FALSE(parse(binaryList({dictionary, {0x52, 0xFF, 'k'}, {0x09}})));
    EXPECT_FALSE(parse(bytes(xmlDocument("<dict><key>\xC3</key><true/></dict>"))));
    EXPECT_FALSE(parse(bytes(xmlDocument("<dict><key>k</key><string>\xE2\x82</string></dict>"))));

    // The setters refuse a carriage return, but a parsed one is kept, and a list that holds it
    // must still write a binary form that parses.
    const std::optional<PropertyList> kept = parse(binaryList({dictionary, key, {0x53, 'a', '\r', 'b'}}));
    std::string text;
    ASSERT_TRUE(kept && kept->getString("k", text));
    EXPECT_EQ(text, "a\rb");
    const Bytes again = kept->toBinary();
    EXPECT_TRUE(parse(again));
}

TEST(PropertyListTest, DamagedBytesNeverFault)
{
    PropertyList list;
    list.setString("name", "Init");
    list.setInt32("version", -9);
    list.setReal("gain", 0.5);
    list.setData("data", reinterpret_cast<const uint8_t*>("chunk"), 5);
    size_t refused = 0;
    for (Form form : {Form::kXml, Form::kBinary})
    {
        const Bytes original = write(list, form);
        for (size_t i = 0; i < original.size(); ++i)
        {
            // Where the byte already has this value the list is undamaged and simply has to read
            // back. Other positions may be refused or may give a different, complete list; both
            // outcomes are accepted.
            for (uint8_t value : {0x00, 0x0F, 0x7F, 0x80, 0xFF})
            {
                Bytes damaged = original;
                damaged[i] = value;
                const std::optional<PropertyList> read = parse(damaged);
                if (!read)
                {
                    ++refused;
                    continue;
                }
                // What is read is a whole list: it writes, and reads back as itself.
                const Bytes again = read->toBinary();
                const std::optional<PropertyList> back = parse(again);
                // This has to be an ASSERT, as the next lines dereference the result. Comparing
                // the bytes of a second write covers the whole tree, values included, and not just
                // the root's keys.
                ASSERT_TRUE(back) << "byte " << i << " set to " << int(value);
                EXPECT_EQ(back->keys(), read->keys()) << "byte " << i << " set to " << int(value);
                EXPECT_EQ(back->toBinary(), again) << "byte " << i << " set to " << int(value);
            }
        }
    }
    // Damage is seen, not only survived.
    EXPECT_GT(refused, 0u);
}

// A key named twice reads as its last value, and what is set then reads back and is
// written once: in both forms, also inside an array of dictionaries.
TEST(PropertyListTest, AKeyNamedTwiceIsItsLastValue)
{
    const std::vector<uint8_t> binary = binaryListOfIntegers({{"Mode", 1}, {"Other", 5}, {"Mode", 2}});
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>Mode</key>"
                            "<integer>1</integer><key>Mode</key><integer>2</integer></dict></array></plist>";
    std::optional<PropertyList> list = PropertyList::parse(binary.data(), binary.size());
    ASSERT_TRUE(list);
    int32_t value = 0;
    EXPECT_TRUE(list->getInt32("Mode", value));
    EXPECT_EQ(value, 2);
    // The later value wins but the key keeps its first place: the input order is Mode, Other, Mode
    // and the result is Mode, Other.
    EXPECT_EQ(list->keys(), (std::vector<std::string>{"Mode", "Other"}));
    ASSERT_TRUE(list->setInt32("Mode", 7));
    for (const std::vector<uint8_t>& form : {list->toXml(), list->toBinary()})
    {
        std::optional<PropertyList> again = PropertyList::parse(form.data(), form.size());
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->getInt32("Mode", value));
        EXPECT_EQ(value, 7);
    }
    const std::vector<uint8_t> xmlForm = list->toXml();
    const std::string written(xmlForm.begin(), xmlForm.end());
    // The first and the last match are at the same position when the key is written once. If it
    // were absent both would be npos, but the loop above has already read it back.
    EXPECT_EQ(written.find("<key>Mode</key>"), written.rfind("<key>Mode</key>")) << written;

    // The root is an array here, so the getters by key do not reach the dictionary inside it, and
    // the result is judged from the written text.
    std::optional<PropertyList> nested =
        PropertyList::parse(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    ASSERT_TRUE(nested);
    const std::vector<uint8_t> out = nested->toXml();
    const std::string text(out.begin(), out.end());
    EXPECT_EQ(text.find("<key>Mode</key>"), text.rfind("<key>Mode</key>")) << text;
    EXPECT_NE(text.find("<integer>2</integer>"), std::string::npos) << text;
}

TEST(PropertyListTest, ReleaseAdoptAndCopyOwnTheirTrees)
{
    PropertyList list;
    list.setInt32("version", 9);
    // After release() the caller owns the tree and the list is left with none: it is no
    // dictionary, writes nothing and refuses new values.
    plist_t raw = list.release();
    ASSERT_NE(raw, nullptr);
    EXPECT_FALSE(list.isDictionary());
    EXPECT_TRUE(list.toXml().empty());
    EXPECT_FALSE(list.setInt32("version", 1));

    // copyOf clones and leaves raw with the test, so raw can still be adopted two lines down,
    // which is what frees it. From then on three separate trees exist, and changing one must not
    // show in another: version is 9 in adopted, 10 in copy and gone from second.
    PropertyList copy = PropertyList::copyOf(raw);
    copy.setInt32("version", 10);
    PropertyList adopted(raw);
    PropertyList second = adopted;
    second.remove("version");

    int32_t version = 0;
    EXPECT_TRUE(adopted.getInt32("version", version));
    EXPECT_EQ(version, 9);
    EXPECT_TRUE(copy.getInt32("version", version));
    EXPECT_EQ(version, 10);
    EXPECT_FALSE(second.has("version"));
    EXPECT_FALSE(PropertyList(nullptr).isDictionary());
}

// The same values the preference check expects, in the binary form this time.
TEST(PropertyListTest, PythonReadsTheBinaryForm)
{
    PropertyList list;
    list.setInt32("Control Mode", 2);
    list.setInt32("Offset", -5);
    list.setString("File Browser 1", "/home/user/音楽");
    list.setReal("Volume", 0.25);
    list.setBool("Show Tips", true);
    const Bytes binary = list.toBinary();

    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/morva-plist-XXXXXX";
    // mkstemp replaces the six X characters in place, so it needs the string's writable buffer,
    // and path holds the real file name afterwards.
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, binary.data(), binary.size()), static_cast<ssize_t>(binary.size()));
    ::close(fd);
    const std::string command = "python3 '" MORVA_CHECK_PLIST_SCRIPT "' '" + path + "'";
    const int status = std::system(command.c_str());
    // Removed before the status is judged, so the file does not outlive a failing check.
    std::filesystem::remove(path);
    EXPECT_EQ(status, 0) << command;
}
