#include "scope.h"
#include "signaltools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Keeps every delivered capture. A view that draws on idle is dirty from a copy until it
// has drawn it (the test says when); one that draws at once never is.
class FakeView : public ScopeTarget
{
public:
    explicit FakeView(bool drawsOnIdle = false) : drawsOnIdle(drawsOnIdle) {}
    void copyBuffer(Buffer& source) override
    {
        copies.emplace_back(source.getData(), source.getData() + source.getSize());
        dirty = drawsOnIdle;
    }
    bool isDirty() override { return dirty; }
    std::vector<std::vector<float>> copies;
    bool drawsOnIdle;
    bool dirty = false;
};

std::vector<float> sine(size_t n, double cycles, double phase)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = float(std::sin(2.0 * signaltools::kPi * cycles * double(i) + phase));
    return v;
}

void feed(Scope& scope, std::vector<float>& x, size_t from, size_t n, size_t block)
{
    for (size_t done = 0; done < n; done += block)
    {
        float* in[1] = {x.data() + from + done};
        scope.process(in, std::min(block, n - done));
    }
}
} // namespace

// The first capture starts at once; the next one at the first sample at or above 0 after
// one below 0, whatever the block size.
TEST(Scope, TriggersOnTheRisingCrossing)
{
    for (size_t block : {1, 64, 1000, 88200})
    {
        Scope scope;
        EXPECT_EQ(scope.getName(), "Scope");
        FakeView view;
        scope.setView(&view);
        std::vector<float> x = sine(3 * Scope::kBufferSize, 1.0 / 441.3, 0.7);
        feed(scope, x, 0, x.size(), block);
        ASSERT_EQ(view.copies.size(), 2u) << block;
        EXPECT_TRUE(std::equal(view.copies[0].begin(), view.copies[0].end(), x.begin()));
        size_t arm = Scope::kBufferSize;
        while (!(x[arm] < 0.0f))
            ++arm;
        size_t trigger = arm + 1;
        while (!(x[trigger] >= 0.0f))
            ++trigger;
        EXPECT_EQ(view.copies[1][0], x[trigger]) << block;
        EXPECT_TRUE(std::equal(view.copies[1].begin(), view.copies[1].end(), x.begin() + long(trigger)))
            << block;
    }
}

// While the view has not drawn the last capture the scope waits and drops those blocks; a
// block that ends just as the buffer fills still delivers.
TEST(Scope, WaitsWhileTheViewIsDirty)
{
    Scope scope;
    FakeView view(true);
    scope.setView(&view);
    std::vector<float> x = sine(4 * Scope::kBufferSize, 1.0 / 100.0, 0.0);
    float* in[1] = {x.data()};
    scope.process(in, Scope::kBufferSize);
    EXPECT_EQ(view.copies.size(), 1u);
    EXPECT_EQ(scope.state, Scope::kWait);
    feed(scope, x, 0, 2 * Scope::kBufferSize, 512);
    EXPECT_EQ(scope.state, Scope::kWait);
    EXPECT_EQ(view.copies.size(), 1u);
    view.dirty = false;
    feed(scope, x, 0, 2 * Scope::kBufferSize, 512);
    EXPECT_EQ(view.copies.size(), 2u);

    // Without a view it keeps cycling.
    Scope alone;
    float* at[1] = {x.data()};
    alone.process(at, x.size());
    alone.process(at, 0);
    EXPECT_LT(alone.writeIndex, Scope::kBufferSize);
}
