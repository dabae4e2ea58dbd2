// Snapshots written as bytes and read back in place.

#include "snapshotimage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// `kinds` and `values` have one element per slot, while `texts` has one per kText slot only.
// sample(7.0f, 1) therefore has three slots and a single text.
ParameterHandler::Snapshot sample(float base, int32_t texts)
{
    ParameterHandler::Snapshot s;
    s.kinds = {ParameterHandler::Snapshot::kReal, ParameterHandler::Snapshot::kEmpty};
    s.values = {base, 0.0f};
    for (int32_t k = 0; k < texts; ++k)
    {
        s.kinds.push_back(ParameterHandler::Snapshot::kText);
        s.values.push_back(0.0f);
        s.texts.push_back("text " + std::to_string(k));
    }
    s.name = "Program " + std::to_string(int(base));
    s.part = 2;
    s.indexOffset = 99;
    s.text1 = "one";
    s.text2 = "";
    s.categorySortIndex = 12345;
    return s;
}

void expectSame(const ParameterHandler::Snapshot& got, const ParameterHandler::Snapshot& want)
{
    EXPECT_EQ(got.kinds, want.kinds);
    ASSERT_EQ(got.values.size(), want.values.size());
    // Compared as bytes because -0.0 == 0.0 would hide a lost sign. The size check above has to
    // return first, or memcmp could run past the shorter array.
    EXPECT_EQ(std::memcmp(got.values.data(), want.values.data(), want.values.size() * sizeof(float)), 0);
    EXPECT_EQ(got.texts, want.texts);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.part, want.part);
    EXPECT_EQ(got.indexOffset, want.indexOffset);
    EXPECT_EQ(got.text1, want.text1);
    EXPECT_EQ(got.text2, want.text2);
    EXPECT_EQ(got.categorySortIndex, want.categorySortIndex);
}
} // namespace

TEST(SnapshotImage, ReadsBackWhatWasWrittenInAnyOrder)
{
    const std::vector<ParameterHandler::Snapshot> written = {sample(1.5f, 0), sample(-0.0f, 2),
                                                             sample(7.0f, 1)};
    // The image reads these bytes in place, so they are declared before it and outlive it.
    const std::vector<uint8_t> bytes = writeSnapshotImage(written);
    SnapshotImage image;
    ASSERT_TRUE(image.open(bytes.data(), bytes.size()));
    ASSERT_EQ(image.size(), written.size());
    ParameterHandler::Snapshot read;
    // The slot counts go 3, 2, 4, 4 while `read` is reused, so anything left over from a longer
    // snapshot would show. Reading 1 twice shows that a read doesn't use up the image.
    for (size_t n : {2u, 0u, 1u, 1u})
    {
        SCOPED_TRACE(n);
        ASSERT_TRUE(image.read(n, read)) << "its storage reused from the last";
        expectSame(read, written[n]);
    }
    EXPECT_FALSE(image.read(3, read));
}

// Every cut, every byte beyond the end and every kind no snapshot has is refused whole.
TEST(SnapshotImage, AnythingButAWholeImageIsRefused)
{
    std::vector<uint8_t> bytes = writeSnapshotImage({sample(1.0f, 2), sample(2.0f, 0)});
    SnapshotImage image;
    // Runs from no bytes to one short of the whole image. A refused open must also leave the image
    // with size 0.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        EXPECT_FALSE(image.open(bytes.data(), size)) << size;
        EXPECT_EQ(image.size(), 0u);
    }
    bytes.push_back(0);
    EXPECT_FALSE(image.open(bytes.data(), bytes.size()));
    bytes.pop_back();
    // The first snapshot's first kind, after magic, format, count and its slot count.
    bytes[16] = 3;
    EXPECT_FALSE(image.open(bytes.data(), bytes.size()));
    // The valid kind goes back and the image must open again, so the next refusal can only come
    // from the count.
    bytes[16] = ParameterHandler::Snapshot::kReal;
    ASSERT_TRUE(image.open(bytes.data(), bytes.size()));
    // A count far beyond the bytes present.
    bytes[8] = 0xff;
    // With both the first and the last byte of the four-byte count changed, it is huge in either
    // byte order.
    bytes[11] = 0x7f;
    EXPECT_FALSE(image.open(bytes.data(), bytes.size()));
    EXPECT_FALSE(image.open(nullptr, 0));
}

// A handler restored from the image in place holds what assigning it the handler the snapshot
// was taken of gives: whether slots have objects or not, across a slot no type fills and a text.
TEST(SnapshotImage, RestoringInPlaceEqualsAssigningTheHandlerItWasTakenOf)
{
    // Type indices 0, 1, 3 and 5 leave gaps at 2 and 4. The second set fills 4 with a text and
    // keeps the gap at 2.
    auto* set = new ParameterTypeSet();
    set->addParameterType(0, 0, "Level", "", 0, 0.5f, 0.0f, 1.0f);
    set->addParameterType(0, 1, "Voices", "", 0, 64.0f, 1.0f, 256.0f);
    set->addParameterType(0, 3, "Curve", "", 0, 0.0f, 0.0f, 3.0f);
    set->addParameterType(0, 5, "Spread", "", 0, 0.0f, -1.0f, 1.0f);
    auto* texts = new ParameterTypeSet();
    // The types are copied, so what is added to `texts` next doesn't appear in `set`.
    texts->addParameterTypes(set);
    texts->addParameterType(0, 4, "Comment", "", 0, 0.0f, 0.0f, 1.0f)->setType(kParameterTypeString);
    for (ParameterTypeSet* types : {set, texts})
    {
        // The offset of 10 moves each type: "Voices", type index 1, is reached at 11, and the gap
        // at 2 becomes 12.
        ParameterHandler source(types, 1, 10, "one", "two");
        source.setName("Pad");
        source.setValueReal(10, 0.25f);
        source.setValueReal(11, 200.0f);
        source.setValueReal(13, 2.0f);
        source.setValueReal(15, -0.75f);
        if (types == texts)
            source.getParameter(14)->setStringValue("warm");
        const std::vector<uint8_t> bytes = writeSnapshotImage({source.takeSnapshot()});
        SnapshotImage image;
        ASSERT_TRUE(image.open(bytes.data(), bytes.size()));
        ParameterHandler::SnapshotView view;
        ASSERT_TRUE(image.read(0, view));
        // The view needs the type set assigned here before it is restored. It is the one the
        // source used, so each slot keeps its meaning.
        view.set = types;
        // Fresh; with an object made for a cell; with a parameter handed over that keeps its own value.
        for (int held = 0; held < 3; ++held)
        {
            SCOPED_TRACE(testing::Message() << "texts " << (types == texts) << ", held " << held);
            ParameterHandler restored(types, 1, 10, "one", "two"), assigned(types, 1, 10, "one", "two");
            // Both handlers get the same preparation, so a later difference can only come from
            // restoring versus assigning.
            for (ParameterHandler* handler : {&restored, &assigned})
            {
                if (held == 1)
                    handler->getParameter(11)->setValueReal(3.0f);
                else if (held == 2)
                    handler->addParameter(new Parameter(types->getParameterType(1)));
            }
            restored.restore(view);
            assigned = source;
            for (int64_t index = 10; index < 16; ++index)
                EXPECT_EQ(restored.getValueReal(index), assigned.getValueReal(index)) << index;
            // Checked against a fixed number too, because the comparison above would pass if both
            // handlers were wrong in the same way.
            EXPECT_FLOAT_EQ(restored.getValueReal(11), 200.0f);
            EXPECT_EQ(restored.getParameter(14)->getStringValue(), types == texts ? "warm" : "");
            EXPECT_EQ(restored.getName(), "Pad");
        }
    }
    // The handlers over these sets ended with their loop scopes, so only now does the test give
    // back its own references.
    set->forget();
    texts->forget();
}
