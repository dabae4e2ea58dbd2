/*
 * Pushes synthetic signals through a Scope and checks how captures reach a CScopeView, then how a
 * CBufferDisplay stores and draws samples. Blocks enter through Scope::process with a running
 * sample time, so successive feeds continue one signal. A full capture is copied into the
 * connected view's buffer and marks the view dirty; the scope then waits until the view has been
 * drawn. The sine test joins both halves by moving a captured buffer into a display and measuring
 * the drawn rows. The last test connects and releases views while a second thread runs the scope.
 */
#include "allocationcounter.h"
#include "cbufferdisplay.h"
#include "cscopeview.h"
#include "scope.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
// Feeds the scope `count` samples of a signal, in blocks of 512.
template <class Signal>
void feed(Scope& scope, uint64_t count, Signal signal, uint64_t& time)
{
    std::array<float, 512> block;
    for (uint64_t done = 0; done < count;)
    {
        // The last block may be short: a count of 1000 gives 512 and then 488. Only the first n
        // entries of the block are filled and passed on, so it needs no initial values.
        const uint64_t n = std::min<uint64_t>(block.size(), count - done);
        for (uint64_t i = 0; i < n; ++i)
            block[i] = signal(time + i);
        float* channels[] = {block.data()};
        scope.process(channels, n);
        done += n;
        // The caller's time advances too, so a following feed goes on at the next sample instead
        // of restarting the signal.
        time += n;
    }
}
} // namespace

TEST(ScopeView, MadeByItselfAndLinkedToAScope)
{
    CScopeView* made = createCScopeView();
    EXPECT_EQ(made->getViewSize(), CRect(0, 0, 16, 16));
    EXPECT_EQ(made->getTag(), 0);
    EXPECT_TRUE(made->isTypeOf("CScopeView"));
    EXPECT_TRUE(made->isTypeOf("CControl"));

    Scope scope;
    made->connect(&scope);
    EXPECT_EQ(scope.getView(), made);
    // The copy starts unlinked. Had it shared the link, releasing it could cut the original off
    // from the scope, which is why the link is checked again after forget().
    auto* copy = static_cast<CScopeView*>(made->newCopy());
    EXPECT_EQ(copy->getScope(), nullptr);
    EXPECT_EQ(scope.getView(), made);
    copy->forget();
    EXPECT_EQ(scope.getView(), made);

    // An empty buffer of its own: a whole capture arrives and nothing is copied.
    uint64_t time = 0;
    feed(scope, Scope::kBufferSize, [](uint64_t) { return 0.5f; }, time);
    EXPECT_EQ(made->getBuffer().getSize(), 0u);
    EXPECT_TRUE(made->isDirty());

    made->forget();
    EXPECT_EQ(scope.getView(), nullptr);
}

// The capture is copied on the audio thread without allocating, held until the view is drawn,
// and only then does the scope look for its next trigger.
TEST(ScopeView, HandsTheCaptureOverOnceDrawn)
{
    // The view unlinks itself from a scope that must still be there.
    Scope scope;
    // Locals are destroyed in reverse order, so the frame and the view it holds go before the
    // scope.
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    auto* view = new CScopeView(CRect(0, 0, 20, 20), nullptr, 1, nullptr);
    // Sized before the counted block, so this allocation is not charged to the delivery. Four
    // samples also show that the copy is cut to the view's own buffer.
    view->getBuffer().setSize(4);
    frame.addView(view);
    view->connect(&scope);
    frame.idle();

    // Starting at 1 tells the first captured sample from a zero-filled buffer; the view should
    // then hold 1, 2, 3, 4.
    auto ramp = [](uint64_t t) { return float(t) + 1.0f; };
    uint64_t time = 0;
    {
        const AllocationScope counted;
        feed(scope, Scope::kBufferSize + 100, ramp, time);
        EXPECT_EQ(counted.count(), 0u);
    }
    EXPECT_EQ(scope.state, Scope::kWait);
    EXPECT_TRUE(view->isDirty());
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(view->getBuffer()[i], float(i) + 1.0f);

    // A second delivery before the drawing may not overwrite what is being read.
    float fresh[] = {-7.0f};
    float* channels[] = {fresh};
    view->copyBuffer(scope.buffer);
    EXPECT_EQ(view->getBuffer()[0], 1.0f);
    scope.process(channels, 1);
    EXPECT_EQ(scope.state, Scope::kWait);

    frame.idle();
    EXPECT_FALSE(view->isDirty());
    // Drawing clears the dirty mark, and one more sample gives the scope a process call in which
    // to notice it and leave kWait.
    scope.process(channels, 1);
    EXPECT_EQ(scope.state, Scope::kTrigger);
}

TEST(BufferDisplay, SamplesAndDirtyMarks)
{
    CBufferDisplay display(CRect(0, 0, 40, 30), nullptr, 0, nullptr);
    EXPECT_EQ(display.getBufferSize(), 16);
    EXPECT_TRUE(display.isTypeOf("CBufferDisplay"));
    EXPECT_EQ(display.getSamples()[3], 0.0f);
    // Clears both marks first, so that the ones found below come from setValue.
    display.drawOffscreen();
    display.setDirty(false);
    // The indices just outside 0..15: nothing is stored, yet both the image and the view are
    // marked for redrawing.
    for (long index : {-1L, 16L})
    {
        display.setValue(index, 9.0f);
        EXPECT_TRUE(display.isOffscreenDirty()) << index;
        EXPECT_TRUE(display.isDirty()) << index;
        display.drawOffscreen();
        display.setDirty(false);
    }
    for (int64_t i = 0; i < 16; ++i)
        EXPECT_EQ(display.getSamples()[i], 0.0f);
    display.setValue(15, 9.0f);
    EXPECT_EQ(display.getSamples()[15], 9.0f);
    EXPECT_EQ(display.getValue(), 0.0f);

    COffscreenContext* image = display.getOffscreen();
    ASSERT_NE(image, nullptr);
    display.setViewSize(CRect(0, 0, 40, 30));
    EXPECT_EQ(display.getOffscreen(), image);
    // A new width needs a new image. Its width is checked and not its pointer, since a new object
    // may land at the old address.
    display.setViewSize(CRect(0, 0, 60, 30));
    EXPECT_EQ(display.getOffscreen()->getWidth(), 60);

    display.scrollX(2);
    auto* copy = static_cast<CBufferDisplay*>(display.newCopy());
    ASSERT_EQ(copy->getBufferSize(), 16);
    EXPECT_NE(copy->getSamples(), display.getSamples());
    EXPECT_EQ(copy->getSamples()[15], 9.0f);
    EXPECT_NE(copy->getOffscreen(), display.getOffscreen());
    EXPECT_EQ(copy->getOffscreen()->getWidth(), 60);
    copy->forget();

    for (long n : {0L, -5L})
    {
        display.setBufferSize(n);
        EXPECT_EQ(display.getBufferSize(), 0);
        EXPECT_EQ(display.getSamples(), nullptr);
        display.setValue(0, 1.0f);
    }
}

// The centre of the ink in a column (pixel centres at y + 0.5), or -1 when the column is white.
static double inkRow(COffscreenContext* image, int x, int height, int skipFrom = -1, int skipTo = -1)
{
    double ink = 0;
    double moment = 0;
    for (int y = 0; y < height; ++y)
    {
        // Leaves out a band of rows, such as the zero line, that would pull the centre away from
        // the curve. The defaults of -1 skip nothing, as y starts at 0.
        if (y >= skipFrom && y <= skipTo)
            continue;
        const CColor c = image->getPixel(x, y);
        const double darkness = 1 - (c.red + c.green + c.blue) / (3 * 255.0);
        ink += darkness;
        // Weighted by darkness: equally dark rows 49 and 50 give (49.5 + 50.5) / 2 = 50.
        moment += darkness * (y + 0.5);
    }
    return ink > 0.05 ? moment / ink : -1;
}

TEST(BufferDisplay, ZeroLineAndACapturedSine)
{
    CFrame frame(CRect(0, 0, 128, 100), nullptr, nullptr);
    auto* display = new CBufferDisplay(CRect(0, 0, 128, 100), nullptr, 0, nullptr);
    frame.addView(display);
    display->setMin(0);
    display->setMax(1);
    display->setBufferSize(0);
    display->setOffscreenDirty();
    COffscreenContext* image = frame.renderToImage();
    EXPECT_EQ(inkRow(image, 10, 100), -1);

    // With -1..1, zero falls in the middle of the 100 rows, at 50. The 0..1 range above left the
    // column white.
    display->setMin(-1);
    display->setOffscreenDirty();
    image = frame.renderToImage();
    EXPECT_NEAR(inkRow(image, 10, 100), 50, 0.75);

    // One sine period per 64 samples through a scope into a view of 128 samples.
    Scope scope;
    // Not added to a frame, so the test releases it itself. Its 1 x 1 size does not limit the
    // capture; the buffer size does.
    auto* view = new CScopeView(CRect(0, 0, 1, 1), nullptr, 0, nullptr);
    view->getBuffer().setSize(128);
    view->connect(&scope);
    uint64_t time = 0;
    feed(scope, Scope::kBufferSize, [](uint64_t t) { return float(std::sin(2 * std::numbers::pi * double(t) / 64)); },
         time);
    display->setBufferSize(128);
    for (long i = 0; i < 128; ++i)
        display->setValue(i, view->getBuffer()[uint64_t(i)]);
    view->forget();

    image = frame.renderToImage();
    for (int x = 0; x < 128; x += 3)
    {
        const double s = std::sin(2 * std::numbers::pi * x / 64);
        // Close to zero the curve runs into the zero line and the skipped band, where its centre
        // can't be measured.
        if (std::abs(s) < 0.2)
            continue;
        // Row 0 is the top, so 1 maps to 0 and -1 to 100: column 48 has a sine of -1 and is
        // expected at 100.
        const double expected = 50 - 50 * s;
        EXPECT_NEAR(inkRow(image, x, 100, 48, 52), expected, 1.5) << "column " << x;
    }
}
} // namespace gui_test

namespace gui_test
{
// Views come and go on the main thread while the scope delivers and polls on its own.
TEST(ScopeView, ComesAndGoesWhileTheScopeRuns)
{
    Scope scope;
    std::atomic<bool> running{true};
    std::atomic<int> captures{0};
    std::thread audio([&] {
        uint64_t time = 0;
        while (running.load())
        {
            feed(scope, Scope::kBufferSize / 4, [](uint64_t t) { return (t / 100) % 2 ? 0.5f : -0.5f; }, time);
            ++captures;
        }
    });
    // The audio thread's progress ends the loop. Each count is a quarter of a buffer, so 80 stand
    // for 20 buffers of signal, however many views were made meanwhile.
    while (captures.load() < 80)
    {
        auto* view = new CScopeView(CRect(0, 0, 10, 10), nullptr, 0, nullptr);
        view->getBuffer().setSize(64);
        view->connect(&scope);
        std::this_thread::yield();
        // Drops the last reference while process may be running; the view must have unlinked
        // itself by the time this returns.
        view->forget();
        EXPECT_EQ(scope.getView(), nullptr);
    }
    running.store(false);
    // The thread uses the scope and both atomics by reference, so it has to end before they are
    // destroyed.
    audio.join();
}
} // namespace gui_test
