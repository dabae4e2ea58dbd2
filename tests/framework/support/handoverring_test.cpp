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
        ASSERT_TRUE(ring.push(100 + round));
        ASSERT_TRUE(ring.pop(value));
        EXPECT_EQ(value, 100 + round);
    }
    ring.push(1);
    ring.clear();
    EXPECT_FALSE(ring.pop(value));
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
    int wrong = 0;
    while (expected < kCount)
    {
        Entry entry{};
        if (!ring.pop(entry))
        {
            std::this_thread::yield();
            continue;
        }
        if (entry.index != expected || entry.value != static_cast<float>(expected) * 0.5f)
            ++wrong;
        ++expected;
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
}
