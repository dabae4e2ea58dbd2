/*
 * Runs one set of tests against both Broadcaster and CThread, so that either class may be used as
 * the sender of notifications. Listeners that write each call to a shared log take the place of
 * real observers: a test registers them, broadcasts, and then reads from the log who was called,
 * in which order and with which arguments. Since the log keeps growing over several broadcasts,
 * the tests clear it between steps. Copying is tested last, on Broadcaster alone.
 */
#include "broadcaster.h"
#include "cthread.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One received call. The pointers are stored as they came, so a test can compare addresses instead
// of the text or data behind them.
struct Heard
{
    Listener* listener;
    Broadcaster* sender;
    const char* message;
    int32_t i1;
    int32_t i2;
    float f;
    void* p;
};

class RecordingListener : public Listener
{
public:
    explicit RecordingListener(std::vector<Heard>& log) : log(log) {}

    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p) override
    {
        log.push_back({this, sender, message, i1, i2, f, p});
    }

private:
    // Borrowed, not owned. Several listeners write to the same log, which is what makes the order
    // of calls between them visible.
    std::vector<Heard>& log;
};

// CThread replaces the list operations, so both must keep the observer contract.
template <typename T> class ObserverTest : public ::testing::Test
{
protected:
    T broadcaster;
    // Declared ahead of the listeners that refer to it, so it is destroyed after them.
    std::vector<Heard> log;
    RecordingListener a{log};
    RecordingListener b{log};
};

using BroadcasterKinds = ::testing::Types<Broadcaster, CThread>;
// Each TYPED_TEST below is compiled and run once per type in the list. The fixture is a template,
// so its members must be reached through this->.
TYPED_TEST_SUITE(ObserverTest, BroadcasterKinds);

TYPED_TEST(ObserverTest, CallsListenersInOrderOfAddingWithTheSameArguments)
{
    // b goes in first although a is declared first, so a list sorted by address would give the
    // wrong order and fail.
    this->broadcaster.addListener(&this->b);
    this->broadcaster.addListener(&this->a);
    // A sender other than the broadcaster itself proves that the long form passes on the sender it
    // is given.
    Broadcaster otherSender;
    int payload = 0;

    // The two integers differ so that a swap would show, and 0.25f is exact in binary, so it can
    // be compared for equality.
    this->broadcaster.broadcast(&otherSender, CThread::kExecutionProgressing, -7, 123456, 0.25f, &payload);

    ASSERT_EQ(this->log.size(), 2u);
    EXPECT_EQ(this->log[0].listener, &this->b);
    EXPECT_EQ(this->log[1].listener, &this->a);
    for (const Heard& heard : this->log)
    {
        EXPECT_EQ(heard.sender, &otherSender);
        EXPECT_EQ(heard.message, CThread::kExecutionProgressing);
        EXPECT_EQ(heard.i1, -7);
        EXPECT_EQ(heard.i2, 123456);
        EXPECT_EQ(heard.f, 0.25f);
        EXPECT_EQ(heard.p, &payload);
    }
}

TYPED_TEST(ObserverTest, ShortFormSendsItselfAndPassesTheMessageAddressUnchanged)
{
    this->broadcaster.addListener(&this->a);
    // Equal text at another address is another message.
    static const char sameText[] = "Execution Finished";

    // No sender is named here; the broadcaster has to fill in its own address.
    this->broadcaster.broadcast(sameText, 1, 2, 3.0f, nullptr);

    ASSERT_EQ(this->log.size(), 1u);
    EXPECT_EQ(this->log[0].sender, &this->broadcaster);
    EXPECT_EQ(this->log[0].message, sameText);
    EXPECT_NE(this->log[0].message, CThread::kExecutionFinished);
}

TYPED_TEST(ObserverTest, KeepsEachListenerOnce)
{
    this->broadcaster.addListener(&this->a);
    this->broadcaster.addListener(&this->b);
    // Adding a again must neither double its entry nor move it behind b: the log still reads a, b.
    this->broadcaster.addListener(&this->a);
    this->broadcaster.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
    ASSERT_EQ(this->log.size(), 2u);
    EXPECT_EQ(this->log[0].listener, &this->a);
    EXPECT_EQ(this->log[1].listener, &this->b);

    this->log.clear();
    this->broadcaster.removeListener(&this->a);
    // Removing a listener that is no longer in the list must do nothing, and above all must not
    // take b out.
    this->broadcaster.removeListener(&this->a);
    this->broadcaster.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
    ASSERT_EQ(this->log.size(), 1u);
    EXPECT_EQ(this->log[0].listener, &this->b);

    this->log.clear();
    this->broadcaster.removeListener(&this->b);
    this->broadcaster.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
    EXPECT_TRUE(this->log.empty());
}
} // namespace

namespace
{
// Leaves, and takes another listener with it, from inside its own listen().
class LeavingListener : public Listener
{
public:
    LeavingListener(Broadcaster& from, Listener& other, std::vector<Heard>& log)
        : from(from), other(other), log(log)
    {
    }

    void listen(Broadcaster* sender, const char* message, int32_t i1, int32_t i2, float f, void* p) override
    {
        // Recorded before leaving, so the log shows that this listener did get its call.
        log.push_back({this, sender, message, i1, i2, f, p});
        from.removeListener(this);
        from.removeListener(&other);
    }

private:
    Broadcaster& from;
    Listener& other;
    std::vector<Heard>& log;
};

TYPED_TEST(ObserverTest, ListenersLeavingDuringABroadcastAreNotCalledAfterwards)
{
    // The leaver takes itself off the list during the first broadcast, before it goes out of scope
    // at the end of the test.
    LeavingListener leaver(this->broadcaster, this->a, this->log);
    this->broadcaster.addListener(&leaver);
    this->broadcaster.addListener(&this->a);
    this->broadcaster.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
    // The leaver is called first and removes a before a's turn comes, so one entry is expected,
    // not two.
    ASSERT_EQ(this->log.size(), 1u);
    EXPECT_EQ(this->log[0].listener, &leaver);

    this->log.clear();
    this->broadcaster.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
    EXPECT_TRUE(this->log.empty());
    // The list was emptied in the middle of a broadcast; it must still accept and call new
    // listeners.
    this->broadcaster.addListener(&this->b);
    this->broadcaster.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
    ASSERT_EQ(this->log.size(), 1u);
    EXPECT_EQ(this->log[0].listener, &this->b);
}

TEST(Broadcaster, ACopyKeepsAListOfItsOwn)
{
    std::vector<Heard> log;
    RecordingListener a{log}, b{log};
    // With one listener the copy ends up empty after a is removed, with two it keeps b, so the
    // copy is expected to make count - 1 calls.
    for (size_t count : {1u, 2u})
    {
        Broadcaster original;
        original.addListener(&a);
        if (count == 2)
            original.addListener(&b);
        Broadcaster copy(original);
        copy.removeListener(&a);
        log.clear();
        // The removal was made on the copy, so the original must still reach all of its listeners.
        original.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
        EXPECT_EQ(log.size(), count);
        log.clear();
        copy.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
        EXPECT_EQ(log.size(), count - 1);
        // Assignment replaces the shortened list: the number of calls goes from count - 1 back to
        // count.
        copy = original;
        log.clear();
        copy.broadcast(CThread::kExecutionFinished, 0, 0, 0.0f, nullptr);
        EXPECT_EQ(log.size(), count);
    }
}
} // namespace
