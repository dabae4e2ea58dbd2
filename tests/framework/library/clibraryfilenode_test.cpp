/*
 * Exercises the event interface of CLibraryFileNode with a subclass that keeps its events in a
 * vector. addEvent ends in writeEvent and getNextEvent in readEvent, which moves a cursor that
 * rewindEvents sets back to the start. The node also sits in a CNode tree, which owns and deletes
 * it, and a counter outside the node records that its destructor ran.
 */
#include "clibraryfilenode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Completes the node with an event list in memory.
struct MemoryEventNode : CLibraryFileNode
{
    struct Event
    {
        std::vector<uint8_t> bytes;
        std::string name, text1, text2;
    };

    MemoryEventNode(const FileRef* reference, int& deleted) : CLibraryFileNode(reference), deleted(deleted) {}
    ~MemoryEventNode() override { ++deleted; }

    // Leaves every output alone at the end, so the empty texts the test then sees come from
    // getNextEvent in the base class.
    bool readEvent(std::string& name, const uint8_t*& first, int32_t& count, std::string& text1,
                   std::string& text2) override
    {
        if (next >= events.size())
            return false;
        const Event& event = events[next++];
        name = event.name;
        // The caller borrows this pointer; the bytes stay in the stored event and go when the
        // events are cleared.
        first = event.bytes.data();
        count = static_cast<int32_t>(event.bytes.size());
        text1 = event.text1;
        text2 = event.text2;
        return true;
    }
    bool writeEvent(const uint8_t* bytes, const std::string& name, int32_t count, const std::string& text1,
                    const std::string& text2) override
    {
        // Must come before the copy below, since bytes + count is no valid range for a null
        // pointer or a negative count.
        if (!bytes || count <= 0)
            return false;
        events.push_back({std::vector<uint8_t>(bytes, bytes + count), name, text1, text2});
        return true;
    }
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    void rewindEvents() override { next = 0; }
    bool loadEvents() override { return false; }
    bool saveEvents() override { return false; }
    // The cursor goes back too, or events added afterwards would be skipped until the list outgrew
    // it.
    void clearEvents() override { events.clear(), next = 0; }

    std::vector<Event> events;
    size_t next = 0;
    int& deleted;
};
} // namespace

TEST(CLibraryFileNode, PassesEventsThroughAndEmptiesTheTextsFirst)
{
    int deleted = 0;
    const FileRef where{"/"};
    CNode root("root");
    auto* node = new MemoryEventNode(&where, deleted);
    root.addChild(node);
    node->setName("Sequence");
    EXPECT_TRUE(node->eventsContainName());
    EXPECT_TRUE(node->eventsAreCompleteMessages());
    EXPECT_EQ(node->getFullPath(), "/"); // the file part on its reference
    EXPECT_EQ(root.findChildWithName("Sequence"), node);

    const uint8_t noteOn[3] = {0x90, 60, 100};
    EXPECT_TRUE(node->addEvent(noteOn, "C4", 3, "one", "two"));
    EXPECT_FALSE(node->addEvent(nullptr, "none", 3, "", ""));
    EXPECT_EQ(node->getEventCount(), 1);

    // Filled beforehand so that both overwriting and emptying show.
    std::string name = "old", text1 = "old", text2 = "old";
    const uint8_t* first = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(node->getNextEvent(name, first, count, text1, text2));
    EXPECT_EQ(name, "C4");
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<uint8_t>(first, first + count), std::vector<uint8_t>(noteOn, noteOn + 3));
    EXPECT_EQ(text1 + "/" + text2, "one/two");
    // At the end nothing of the last event is left in the texts.
    EXPECT_FALSE(node->getNextEvent(name, first, count, text1, text2));
    EXPECT_EQ(name + text1 + text2, "");
    node->rewindEvents();
    EXPECT_TRUE(node->getNextEvent(name, first, count, text1, text2));

    // The tree deletes it as a node, and the whole object goes.
    root.deleteAllDescendants();
    EXPECT_EQ(deleted, 1);
}
