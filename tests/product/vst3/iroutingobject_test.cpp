// The routing graph: links in both directions, loops refused, nodes that leave it, and the
// volumes on the way from one node's buffers to another's.

#include "iroutingobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Compares addresses, so it tells whether this very node is listed as an input, whatever its name
// or volume.
bool isInputOf(const IRoutingObject& node, const IRoutingObject* source)
{
    for (const IRoutingObject* input : node.GetInputs())
        if (input == source)
            return true;
    return false;
}
} // namespace

// Builds a to b to c, trying at each step the link that would lead back.
TEST(IRoutingObject, RefusesEveryLinkThatWouldCloseALoop)
{
    IRoutingObject a, b, c;
    EXPECT_FALSE(a.SetOutput(&a, 1.0f)) << "a link to itself";
    ASSERT_TRUE(a.SetOutput(&b, 1.0f));
    EXPECT_FALSE(b.SetOutput(&a, 1.0f));
    ASSERT_TRUE(b.SetOutput(&c, 1.0f));
    // c is fed by a only through b, so a check of direct inputs would miss this loop.
    EXPECT_FALSE(c.SetOutput(&a, 1.0f)) << "through an input of an input";
    EXPECT_TRUE(a.SetOutput(&c, 1.0f)) << "two roads to one node are no loop";
    EXPECT_TRUE(isInputOf(c, &a) && isInputOf(c, &b));
    // The refused links left nothing behind on a's input side.
    EXPECT_TRUE(a.GetInputs().empty());
}

// SetOutput on an existing pair changes that link, and a negative volume removes it from both
// nodes.
TEST(IRoutingObject, UpdatesAndRemovesLinksOnBothSides)
{
    IRoutingObject a, b;
    ASSERT_TRUE(a.SetOutput(&b, 0.5f));
    ASSERT_TRUE(a.SetOutput(&b, 0.25f, "bus"));
    ASSERT_EQ(a.GetOutputs().size(), 1u) << "an update, not a second link";
    // The second call replaced 0.5 and added the name.
    EXPECT_FLOAT_EQ(a.GetOutputVolume(&b), 0.25f);
    EXPECT_TRUE(a.GetOutputs()[0].hasName);
    EXPECT_STREQ(a.GetOutputs()[0].name, "bus");

    EXPECT_TRUE(a.SetOutput(&b, -1.0f));
    EXPECT_TRUE(a.GetOutputs().empty());
    EXPECT_FALSE(isInputOf(b, &a));
    // Removing twice answers false, so a caller can tell that no link was there.
    EXPECT_FALSE(a.SetOutput(&b, -1.0f)) << "nothing to remove";
    EXPECT_TRUE(a.GetOutputs().empty());
}

TEST(IRoutingObject, CopiesNamesWithinTheirFields)
{
    IRoutingObject a, b;
    // Longer than either name field, so both copies have to cut it.
    const std::string longName(700, 'n');
    ASSERT_TRUE(a.SetOutput(&b, 1.0f, longName.c_str()));
    // One place of the field goes to the terminating zero.
    EXPECT_EQ(std::string(a.GetOutputs()[0].name), longName.substr(0, IRoutingObject::kLinkNameSize - 1));
    ASSERT_TRUE(a.SetOutput(&b, 1.0f, "x")) << "a short name reads no further than its end";
    EXPECT_STREQ(a.GetOutputs()[0].name, "x");

    a.SetRoutingObjectName(longName.c_str());
    // The node's own name is cut at 254 characters, a limit apart from kLinkNameSize.
    EXPECT_EQ(std::string(a.GetRoutingObjectName()).size(), 254u);
    a.SetRoutingObjectName(nullptr);
    EXPECT_STREQ(a.GetRoutingObjectName(), "");
}

// The middle node b is destroyed at the inner brace and must take itself out of a's outputs and
// c's inputs, or both would keep pointers to a dead object.
TEST(IRoutingObject, ANodeThatGoesLeavesNoLinkBehind)
{
    IRoutingObject a, c;
    {
        IRoutingObject b;
        ASSERT_TRUE(a.SetOutput(&b, 1.0f));
        ASSERT_TRUE(b.SetOutput(&c, 1.0f));
    }
    EXPECT_TRUE(a.GetOutputs().empty());
    EXPECT_TRUE(c.GetInputs().empty());
}

TEST(IRoutingObject, MakesBuffersAndChannelVolumesForTheLargerChannelCount)
{
    IRoutingObject node;
    EXPECT_EQ(node.GetBlockSize(), -1);
    // Two inputs and six outputs give max(2, 6) = 6 buffers, while volumes stay bounded by their
    // own side: input channel 1 is the last, and output channel 5.
    node.SetChannelCounts(2, 6);
    ASSERT_TRUE(node.CreateMyOutputs(64));
    EXPECT_EQ(node.GetBufferCount(), 6);
    EXPECT_EQ(node.GetBlockSize(), 64);
    for (long c = 0; c < 6; ++c)
        for (long i = 0; i < 64; ++i)
            ASSERT_EQ(node.GetOutputBuffers()[c][i], 0.0f);
    EXPECT_TRUE(node.SetInputChannelVolume(0.5f, 1));
    EXPECT_FALSE(node.SetInputChannelVolume(0.5f, 2));
    EXPECT_TRUE(node.SetOutputChannelVolume(0.5f, 5));
    EXPECT_FALSE(node.SetOutputChannelVolume(0.5f, 6));
    EXPECT_FALSE(node.SetOutputChannelVolume(0.5f, -1));

    // A refused size also drops the buffers made before, as the count of 0 and the null pointer
    // below show.
    EXPECT_FALSE(node.CreateMyOutputs(0));
    EXPECT_FALSE(node.CreateMyOutputs(IRoutingObject::kMaxBlockSize + 1));
    EXPECT_EQ(node.GetBufferCount(), 0);
    EXPECT_EQ(node.GetOutputBuffers(), nullptr);
}

TEST(IRoutingObject, MixesItsInputsWithEveryVolumeOnTheWay)
{
    IRoutingObject first, second, sink;
    first.SetChannelCounts(0, 2);
    second.SetChannelCounts(0, 2);
    sink.SetChannelCounts(2, 0);
    ASSERT_TRUE(first.CreateMyOutputs(8) && second.CreateMyOutputs(8) && sink.CreateMyOutputs(8));
    for (long i = 0; i < 8; ++i)
    {
        first.GetOutputBuffers()[0][i] = 1.0f;
        first.GetOutputBuffers()[1][i] = 1.0f;
        second.GetOutputBuffers()[0][i] = 0.5f;
        second.GetOutputBuffers()[1][i] = 0.5f;
    }
    ASSERT_TRUE(first.SetOutput(&sink, 0.5f));
    ASSERT_TRUE(second.SetOutput(&sink, 1.0f));
    // Halves only channel 1 of first, so the two channels of the sink must come out different.
    first.SetOutputChannelVolume(0.5f, 1);
    sink.SetInputChannelVolume(2.0f, 0);
    sink.GetOutputBuffers()[0][7] = 99.0f; // last block's content goes

    sink.MixInputs(8);
    for (long i = 0; i < 8; ++i)
    {
        // Channel 0: first gives 1.0 * 0.5, second adds 0.5, and the sink's input volume doubles
        // the sum to 2.0.
        EXPECT_FLOAT_EQ(sink.GetOutputBuffers()[0][i], (1.0f * 0.5f + 0.5f) * 2.0f);
        // Channel 1: first passes its link volume and its output channel volume, 0.25, and second
        // adds 0.5, making 0.75.
        EXPECT_FLOAT_EQ(sink.GetOutputBuffers()[1][i], 1.0f * 0.5f * 0.5f + 0.5f);
    }
    sink.MixInputs(1000); // no further than the buffers reach
    first.SetOutput(&sink, -1.0f);
    // Zero volume must silence second, while -1 removed first, so the mix is silence and not the
    // previous block.
    second.SetOutput(&sink, 0.0f);
    sink.MixInputs(8);
    EXPECT_EQ(sink.GetOutputBuffers()[0][3], 0.0f);
}
