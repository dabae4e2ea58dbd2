/*
 * Parses short XML texts, builds a tree through the add and set calls, and writes trees out again,
 * checking what a caller sees at each point. Handles found through child, next or ordered belong
 * to the tree of their root, so the tests read through them first and free the root last. Null
 * appears both as the answer to a refused text or a failed lookup and as an argument the calls
 * accept.
 */
#include "ezxml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Passes the length explicitly, so the parser is told where the text ends. The caller owns the
// returned root and must give it to ezxml_free; a text that does not parse gives null.
ezxml_t parse(const std::string& text)
{
    return ezxml_parse_str(text.data(), text.size());
}

std::vector<std::string> childNames(ezxml_t xml)
{
    std::vector<std::string> names;
    for (ezxml_t child = ezxml_first_child(xml); child; child = ezxml_ordered(child))
        names.push_back(ezxml_name(child));
    return names;
}

TEST(EzxmlTest, WalksChildrenInDocumentOrder)
{
    ezxml_t root = parse("<r><a n='1'/>text<!-- c --><b/><a n='2'/><?pi x?><c/></r>");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(ezxml_name(root), "r");
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "b", "a", "c"}));

    ezxml_t a = ezxml_child(root, "a");
    EXPECT_STREQ(ezxml_attr(a, "n"), "1");
    // ezxml_next moves between siblings of the same name and skips the b in between, while
    // ezxml_ordered, used by childNames, visits siblings of any name.
    EXPECT_STREQ(ezxml_attr(ezxml_next(a), "n"), "2");
    EXPECT_EQ(ezxml_next(ezxml_next(a)), nullptr);
    EXPECT_EQ(ezxml_parent(a), root);
    EXPECT_EQ(ezxml_parent(root), nullptr);
    EXPECT_EQ(ezxml_child(root, "missing"), nullptr);
    EXPECT_EQ(ezxml_attr(a, "missing"), nullptr);
    ezxml_free(root);
}

TEST(EzxmlTest, AttributeWhitespaceReadsAsSpaces)
{
    ezxml_t root = parse("<r v='1\t2\r\n3\n4' e='&lt;&amp;&#65;'/>");
    ASSERT_NE(root, nullptr);
    // CR LF is one line end before the conversion, as in any XML reader.
    EXPECT_STREQ(ezxml_attr(root, "v"), "1 2 3 4");
    EXPECT_STREQ(ezxml_attr(root, "e"), "<&A");
    ezxml_free(root);
}

TEST(EzxmlTest, ParsesOnlyTheGivenBytes)
{
    const char text[] = "<a x='1'/><b/>";
    // The first 10 bytes are exactly the a element with its attribute. Reading on to the
    // terminator would bring in b as a second top-level element.
    ezxml_t root = ezxml_parse_str(text, 10);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(ezxml_name(root), "a");
    EXPECT_EQ(ezxml_ordered(root), nullptr);
    ezxml_free(root);
}

TEST(EzxmlTest, RefusesWhatDoesNotParse)
{
    for (const char* text : {"", "<a>", "<a></b>", "just text", "<a x='1></a>", "<!-- only a comment -->"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse(text), nullptr);
    }
    EXPECT_EQ(ezxml_parse_str(nullptr, 0), nullptr);
    EXPECT_EQ(ezxml_parse_file("/nonexistent/file.xml"), nullptr);
}

TEST(EzxmlTest, DeepNestingParsesAndFrees)
{
    // A parser or a free that called itself once per level would need 100000 nested calls here and
    // could run out of stack.
    const size_t depth = 100000;
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += "<a>";
    for (size_t i = 0; i < depth; ++i)
        text += "</a>";
    ezxml_t root = parse(text);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(ezxml_first_child(root), nullptr);
    ezxml_free(root);
}

TEST(EzxmlTest, BuildsWritesAndReadsBack)
{
    ezxml_t root = ezxml_new_d("Doc");
    ASSERT_NE(root, nullptr);
    ezxml_t child = ezxml_add_child_d(root, "Item");
    ezxml_set_attr_d(child, "Name", "a \"quoted\" <name> & more");
    ezxml_set_attr_d(child, "Gone", "x");
    // Setting a null value removes the attribute, which is why Gone is absent after the reread.
    // Setting Name2 twice replaces b with c and does not add a second attribute.
    ezxml_set_attr_d(child, "Gone", nullptr);
    ezxml_set_attr_d(child, "Name2", "b");
    ezxml_set_attr_d(child, "Name2", "c");
    ezxml_set_txt_d(ezxml_add_child_d(root, "Note"), "1 < 2");
    EXPECT_EQ(ezxml_add_child_d(nullptr, "x"), nullptr);

    const std::string text = ezxml_toxml(root);
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    ezxml_free(root);

    ezxml_t again = parse(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(childNames(again), (std::vector<std::string>{"Item", "Note"}));
    ezxml_t item = ezxml_child(again, "Item");
    EXPECT_STREQ(ezxml_attr(item, "Name"), "a \"quoted\" <name> & more");
    EXPECT_EQ(ezxml_attr(item, "Gone"), nullptr);
    EXPECT_STREQ(ezxml_attr(item, "Name2"), "c");
    EXPECT_STREQ(ezxml_txt(ezxml_child(again, "Note")), "1 < 2");
    EXPECT_STREQ(ezxml_txt(item), "");

    // libxml2's own reader is the outside judge of what is written.
    char path[] = "/tmp/morva-ezxml-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so path has to be a writable array.
    // The descriptor is closed at once because the later steps open the file by name.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(path) << ezxml_toxml(again);
    const std::string command = std::string("xmllint --noout ") + path;
    EXPECT_EQ(std::system(command.c_str()), 0);

    ezxml_t fromFile = ezxml_parse_file(path);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(ezxml_toxml(fromFile), ezxml_toxml(again));
    ezxml_free(fromFile);
    std::remove(path);
    ezxml_free(again);
}

TEST(EzxmlTest, NullHandlesAreHarmless)
{
    EXPECT_STREQ(ezxml_name(nullptr), "");
    EXPECT_STREQ(ezxml_txt(nullptr), "");
    EXPECT_EQ(ezxml_attr(nullptr, "a"), nullptr);
    EXPECT_EQ(ezxml_first_child(nullptr), nullptr);
    EXPECT_EQ(ezxml_toxml(nullptr), "");
    ezxml_free(nullptr);

    ezxml_t root = parse("<r><c/></r>");
    // Freeing a handle inside a tree does not free the tree.
    ezxml_free(ezxml_child(root, "c"));
    EXPECT_NE(ezxml_child(root, "c"), nullptr);
    ezxml_free(root);
}
} // namespace
