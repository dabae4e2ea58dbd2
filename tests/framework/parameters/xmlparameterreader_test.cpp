/*
 * Checks how an XML description becomes parameter types and display lists, and how these go back
 * to XML. Text is parsed into a tree, the reader walks the tree, and the resulting types and
 * entries are compared as strings. An empty path starts the reader afresh and clears an attached
 * handler with it, while any other path adds to what was read and goes in front of the new names.
 * Extreme indices, deep nesting and multiplying references come last and must leave a small
 * result.
 */
#include "xmlparameterreader.h"

#include "displayconverterlist.h"
#include "parameterhandler.h"
#include "xmlhelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Tree = std::unique_ptr<ezxml, void (*)(ezxml_t)>;

// The returned pointer owns the tree and frees it through XMLFree. Some callers pass a temporary
// string, so the tree must not depend on `text` after the return.
Tree parse(const std::string& text)
{
    return Tree(ezxml_parse_str(text.data(), text.size()), XMLFree);
}

// Offsets add up along the nesting: Env's 2 plus Attack's 0 gives index 2, and part A adds 100 for
// 102. Index 3 is used twice and the first one keeps it. "2*2" is evaluated and gives 4, and a
// parameter without an index yields no type.
const char* const kDocument = R"(
<Doc>
  <Lists>
    <List Name="Waves"><Entry Name="Saw"/><Entry Name="Square"/><Entry Name="Sine"/></List>
    <List Name="Modes"><Entry Name="Off" Index="0"/><Entry Name="On" Value="5"/><Entry Name="Far" Index="2*2"/></List>
    <List Name="Waves"><Entry Name="Second definitions are ignored"/></List>
  </Lists>
  <Parameters>
    <Part Name="B">
      <Parameter Name="Cutoff" Index="0" Min="0" Max="127" Default="64" Label="Hz"/>
      <Section Name="Env" IndexOffset="2"><Parameter Name="Attack" Index="0" List="Waves"/></Section>
    </Part>
    <Part Name="A" Uses="B" IndexOffset="100"/>
    <Parameter Name="Volume" Index="3"/>
    <Parameter Name="Volume" Index="7"/>
    <Parameter Name="Ignored" Index="3"/>
    <Parameter Name="Top" Index="50" ShortName="T" TinyName="t" Part="2" Step="4" Min="-1.5" List="Modes"/>
    <Parameter Name="NoIndex"/>
  </Parameters>
</Doc>)";

// What a type is, as one comparable text.
std::string describe(ParameterType* type)
{
    // A missing type becomes a text, so it shows as a readable difference and isn't dereferenced
    // below.
    if (!type)
        return "none";
    // The converter is not part of the text, so lists need their own comparison. std::to_string
    // prints six decimals, and smaller differences don't show.
    return type->getName() + " #" + std::to_string(type->getIndex()) + " part " +
           std::to_string(type->getPart()) + " [" + std::to_string(type->getMinValue()) + " " +
           std::to_string(type->getMaxValue()) + " " + std::to_string(type->getDefaultValue()) + " " +
           std::to_string(type->getStepCount()) + "] " + type->getShortName() + "/" + type->getTinyName() +
           "/" + type->getLabel();
}

std::vector<std::string> describeAll(XMLParameterReader& reader)
{
    std::vector<std::string> all;
    // The set enumerates by rising index, so the results of two readers can be compared element by
    // element.
    for (auto& [index, type] : reader.getTypes())
        all.push_back(describe(type));
    return all;
}

std::vector<std::string> entryNames(DisplayConverter* converter)
{
    std::vector<std::string> names;
    // A null converter, or one of another kind, makes the cast null; the loop then doesn't run and
    // the result is empty.
    auto* list = dynamic_cast<DisplayConverterList*>(converter);
    for (size_t i = 0; list && i < list->getNumEntries(); ++i)
        names.push_back(list->getEntry(i).name);
    return names;
}

TEST(XMLParameterReaderTest, ReadsTheDocumentsVocabulary)
{
    Tree document = parse(kDocument);
    ASSERT_NE(document, nullptr);
    XMLParameterReader reader;
    reader.readXML(document.get(), "");

    struct Case
    {
        int64_t index;
        const char* name;
    };
    const Case cases[] = {
        {0, "B/Cutoff"},
        {2, "B/Env/Attack"},
        // Part A repeats B's content under its own name and offset.
        {100, "A/Cutoff"},
        {102, "A/Env/Attack"},
        // A repeated name gets its index; an index already named keeps its first type.
        {3, "Volume"},
        {7, "Volume_7"},
        // Top-level names have no leading "/": with one, a repeated top-level name (Volume
        // above) would never match and get its suffix, and names would not read back.
        {50, "Top"},
    };
    // The exact count shows that "Ignored" and "NoIndex" left nothing behind.
    EXPECT_EQ(reader.getNumParameterTypes(), std::size(cases));
    for (const Case& c : cases)
    {
        ParameterType* type = reader.getParameterType(c.index);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_EQ(type->getName(), c.name);
        EXPECT_EQ(type->getIndex(), c.index);
    }

    EXPECT_EQ(describe(reader.getParameterType(100)),
              "A/Cutoff #100 part 0 [0.000000 127.000000 64.000000 0.000000] //Hz");
    // The element gives neither Max nor Default, and both come out as 1; part 2, -1.5 and step 4
    // are from the document.
    EXPECT_EQ(describe(reader.getParameterType(50)),
              "Top #50 part 2 [-1.500000 1.000000 1.000000 4.000000] T/t/");

    // Entries without an index follow the one before, the first after an implied 0.
    EXPECT_EQ(entryNames(reader.getDisplayConverter("Waves")),
              (std::vector<std::string>{"", "Saw", "Square", "Sine"}));
    // "On" has no index and follows "Off" at 1. "Far" sits at 4, so 2 and 3 are filled with
    // nameless entries.
    EXPECT_EQ(entryNames(reader.getDisplayConverter("Modes")),
              (std::vector<std::string>{"Off", "On", "", "", "Far"}));
    auto* modes = dynamic_cast<DisplayConverterList*>(reader.getDisplayConverter("Modes"));
    ASSERT_NE(modes, nullptr);
    // Position and value are separate: "On" is entry 1 but carries 5. "Far" gives no Value and
    // takes its index, 4.
    EXPECT_EQ(modes->getEntry(1).value, 5u);
    EXPECT_EQ(modes->getEntry(4).value, 4u);
    EXPECT_EQ(reader.getDisplayConverter("Missing"), nullptr);

    // "List" binds the converter, also for the repeated Part.
    EXPECT_EQ(reader.getParameterType(2)->getValueDisplayForValue(3), "Sine");
    EXPECT_EQ(reader.getParameterType(102)->getValueDisplayForValue(1), "Saw");
    EXPECT_EQ(reader.getParameterType(50)->getValueDisplayForValue(4), "Far");
    EXPECT_EQ(reader.getParameterType(0)->getDisplayConverter(), nullptr);
}

TEST(XMLParameterReaderTest, AnotherPathAddsAndAnEmptyOneStartsAgain)
{
    Tree document = parse(kDocument);
    Tree more = parse("<More><Parameter Name='X' Index='200'/><Parameter Name='Clash' Index='3'/></More>");
    ParameterTypeSet values;
    ParameterHandler handler(&values, 0, 0, "", "");
    values.addParameterType(0, 0, "v", "", 0, 0, 0, 1);
    handler.addParameters(&values, 0, 0, "", "");
    ASSERT_EQ(handler.getNumParameters(), 1u);

    XMLParameterReader reader(&handler);
    reader.readXML(document.get(), "");
    reader.readXML(more.get(), "Pre");
    EXPECT_EQ(reader.getParameterType(200)->getName(), "Pre/X");
    EXPECT_EQ(reader.getParameterType(3)->getName(), "Volume");
    // Seven types from the first document plus "Pre/X" make 8; "Clash" is dropped because index 3
    // is taken.
    EXPECT_EQ(reader.getNumParameterTypes(), 8u);
    // Reading with no root changes nothing.
    reader.readXML(nullptr, "");
    EXPECT_EQ(reader.getNumParameterTypes(), 8u);

    // Filled again so that the final check for 0 can only pass if the next read clears the
    // handler.
    handler.addParameters(&values, 0, 0, "", "");
    ASSERT_EQ(handler.getNumParameters(), 1u);
    reader.readXML(more.get(), "");
    // Both parameters are kept this time: the set was emptied first, so "Clash" finds index 3
    // free.
    EXPECT_EQ(describeAll(reader).size(), 2u);
    EXPECT_EQ(reader.getDisplayConverter("Waves"), nullptr);
    // The handler is cleared with the reader.
    EXPECT_EQ(handler.getNumParameters(), 0u);
}

TEST(XMLParameterReaderTest, WrittenThenReadGivesTheSameTypes)
{
    Tree document = parse(kDocument);
    XMLParameterReader original;
    original.readXML(document.get(), "");

    Tree written(ezxml_new_d("Doc"), XMLFree);
    ASSERT_TRUE(original.writeXML(written.get(), ""));
    EXPECT_FALSE(original.writeXML(nullptr, ""));
    const std::string text = ezxml_toxml(written.get());
    Tree reread = parse(text);
    ASSERT_NE(reread, nullptr) << text;

    XMLParameterReader copy;
    copy.readXML(reread.get(), "");
    // Names carry their whole path, such as "A/Env/Attack", so equal texts mean that the nesting,
    // the offsets and the "_7" suffix all survived the trip.
    EXPECT_EQ(describeAll(copy), describeAll(original)) << text;

    // Lists come back with every value equal to its index.
    for (const char* name : {"Waves", "Modes"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(entryNames(copy.getDisplayConverter(name)), entryNames(original.getDisplayConverter(name)));
        auto* list = dynamic_cast<DisplayConverterList*>(copy.getDisplayConverter(name));
        ASSERT_NE(list, nullptr);
        // The entry "On" shows the difference from the original list: its value was 5 and comes
        // back as 1.
        for (size_t i = 0; i < list->getNumEntries(); ++i)
            EXPECT_EQ(list->getEntry(i).value, i);
    }
}

TEST(XMLParameterReaderTest, AHostileDocumentStaysSmall)
{
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<Section Name='s'>";
    deep += "<Parameter Name='Deep' Index='9'/>";
    for (int i = 0; i < 1000; ++i)
        deep += "</Section>";

    // Each level reads the next one three times: without a budget, 3^31 reads.
    std::string repeated = "<Parameter Name='Leaf' Index='1'/>";
    // All copies of the leaf share index 1, so the number of types can't reveal the extra reads.
    // Without a budget, the sign would be a test that doesn't finish.
    for (int i = 0; i < 31; ++i)
        repeated = "<Part Name='S'>" + repeated + "</Part><Part Name='U' Uses='S'/><Part Name='V' Uses='S'/>";

    // "Last" and "Edge" lie on either side of 32768. 1e300*1e300 overflows a double to infinity,
    // and infinity minus infinity is NaN. The "Far" and "Back" sums of 9e18 and 9e18 would
    // overflow if added as signed 64-bit integers.
    const std::string text =
        "<Doc><Parameters>"
        "<Parameter Name='Huge' Index='1e12'/>"
        "<Parameter Name='Negative' Index='-5'/>"
        "<Parameter Name='Wrap' Index='18446744073709551615'/>"
        "<Parameter Name='Edge' Index='32768'/>"
        "<Parameter Name='NotANumber' Index='1e300*1e300-1e300*1e300'/>"
        "<Part Name='Far' IndexOffset='9e18'><Parameter Name='X' Index='9e18'/></Part>"
        "<Part Name='Back' IndexOffset='-9e18'><Parameter Name='Y' Index='-9e18'/></Part>"
        "<Parameter Name='Ok' Index='5'/>"
        "<Parameter Name='Last' Index='32767'/>" +
        deep + repeated +
        "</Parameters><Lists><List Name='Big'>"
        "<Entry Name='a' Index='1e12'/><Entry Name='b' Index='-1'/>"
        "<Entry Name='c' Index='65536'/><Entry Name='d' Index='3'/>"
        "</List></Lists></Doc>";
    Tree document = parse(text);
    ASSERT_NE(document, nullptr);
    XMLParameterReader reader;
    reader.readXML(document.get(), "");

    // The key is unsigned, so a negative index that slipped through would appear as a huge number
    // and fail the same comparison.
    for (auto& [index, type] : reader.getTypes())
        EXPECT_LT(index, uint64_t(XMLParameterReader::kMaxParameterIndex)) << type->getName();
    EXPECT_EQ(reader.getParameterType(5)->getName(), "Ok");
    EXPECT_EQ(reader.getParameterType(32767)->getName(), "Last");
    // "Deep" lies under 1000 sections, further down than the reader may follow.
    EXPECT_EQ(reader.getParameterType(9), nullptr);
    // Only "Ok", "Last" and the leaf may be left. The upper bound leaves open whether the leaf, 31
    // parts down, is reached.
    EXPECT_LE(reader.getNumParameterTypes(), 3u);
    // The entries at 1e12, -1 and 65536 are refused and take no room; "d" at 3 leaves nameless
    // entries at 0 to 2.
    EXPECT_EQ(entryNames(reader.getDisplayConverter("Big")), (std::vector<std::string>{"", "", "", "d"}));

    // A handler over the set holds a slot per index, so its size is the real measure.
    ParameterHandler handler(&reader, 0, 0, "", "");
    // "Last" at 32767 alone asks for slots 0 to 32767, which is 32768, so the bound includes
    // equality.
    EXPECT_LE(handler.getNumParameters(), size_t(XMLParameterReader::kMaxParameterIndex));
}
} // namespace
