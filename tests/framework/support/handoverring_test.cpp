/*
 * Tests a fixed-size queue that hands values from one writer to one reader. Two tests run on one
 * thread to pin down full, empty and wrapping behaviour, and the last adds a real second thread. A
 * value leaves either by pop with an output, or by peek, a copy and a bare pop.
 */
#include "handoverring.h"

#include <gtest/gtest.h>

#include <thread>

TEST(HandoverRing, DeliversInOrderAndRefusesWhenFull)
{
    HandoverRing<int, 8> ring;
    int value = -1;
    EXPECT_FALSE(ring.pop(value));
    EXPECT_EQ(value, -1) << "an empty ring leaves the output alone";

    int pushed = 0;
    while (ring.push(pushed))
        ++pushed;
    EXPECT_EQ(pushed, 7) << "one slot stays free to tell full from empty";

    for (int expected = 0; expected < 7; ++expected)
    {
        ASSERT_TRUE(ring.pop(value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_FALSE(ring.pop(value));

    // Wrapping past the end of the buffer keeps the order.
    for (int round = 0; round < 3; ++round)
    {
        // With the seven before them, ten values pass through eight slots, so some slots must be
        // used again.
        ASSERT_TRUE(ring.push(100 + round));
        ASSERT_TRUE(ring.pop(value));
        EXPECT_EQ(value, 100 + round);
    }
    ring.push(1);
    ring.clear();
    EXPECT_FALSE(ring.pop(value));
}

TEST(HandoverRing, PeekShowsTheOldestUntilItIsDropped)
{
    HandoverRing<int, 4> ring;
    EXPECT_EQ(ring.peek(), nullptr);
    ring.pop(); // dropping from an empty ring changes nothing
    EXPECT_EQ(ring.peek(), nullptr);
    int pushed = 0;
    while (ring.push(10 + pushed))
        ++pushed;
    EXPECT_EQ(pushed, 3);
    // The ring starts with 10, 11 and 12. Each round drops 10 + round and adds 13 + round, so five
    // rounds leave 15, 16 and 17.
    for (int round = 0; round < 5; ++round)
    {
        ASSERT_NE(ring.peek(), nullptr);
        EXPECT_EQ(*ring.peek(), 10 + round);
        EXPECT_EQ(*ring.peek(), 10 + round) << "peeking again shows the same value";
        ring.pop();
        EXPECT_TRUE(ring.push(13 + round)) << "a dropped value frees its slot";
    }
    int value = 0;
    ASSERT_TRUE(ring.pop(value));
    EXPECT_EQ(value, 15);
}

// One writer and one reader on their own threads; ThreadSanitizer checks the hand-over.
TEST(HandoverRing, HandsValuesBetweenTwoThreads)
{
    struct Entry
    {
        int32_t index;
        float value;
    };
    HandoverRing<Entry> ring;
    constexpr int kCount = 20000;
    std::thread writer([&] {
        for (int i = 0; i < kCount;)
        {
            if (ring.push({i, static_cast<float>(i) * 0.5f}))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    int expected = 0;
    // Mismatches are counted, not asserted: leaving the test before join would destroy a joinable
    // thread object and end the program.
    int wrong = 0;
    while (expected < kCount)
    {
        // The reader takes every other value by peeking and dropping it.
        Entry entry{};
        if (expected % 2 == 1)
        {
            const Entry* front = ring.peek();
            if (front == nullptr)
            {
                std::this_thread::yield();
                continue;
            }
            // Copied before the drop, since afterwards the writer may fill the slot again.
            entry = *front;
            ring.pop();
        }
        else if (!ring.pop(entry))
        {
            std::this_thread::yield();
            continue;
        }
        // Halves of numbers this small are exact in a float, so they can be compared for equality.
        // Checking both fields also shows an entry that mixes two pushes.
        if (entry.index != expected || entry.value != static_cast<float>(expected) * 0.5f)
            ++wrong;
        ++expected;
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
}
