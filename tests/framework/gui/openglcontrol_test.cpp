// The GL control's life with a context that only records what it is asked.

#include "cglxcontext.h"
#include "copenglcontrol.h"
#include "criticalsection.h"
#include "openglsupport.h"
#include "toolkitharness.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace VSTGUI;

namespace
{
using Log = std::vector<std::string>;

// Stands in for a platform context and writes each lifecycle call into the test's log. Its active
// and visible flags are plain members, so activating one fake leaves another's flag alone.
class FakeContext : public COpenGLContext
{
public:
    // Keeps the requested format in the base's field, where the control can compare it with a
    // later request. A share context shows up as a suffix, as in "create 32 shared".
    FakeContext(Log* log, const COpenGLPixelFormat& format, void* share, bool makeRaw) : log(log), raw(makeRaw)
    {
        pixelFormat = format;
        log->push_back("create " + std::to_string(format.colorSize) + (share ? " shared" : ""));
    }
    ~FakeContext() override { log->push_back("delete"); }
    bool setActive(bool state) override
    {
        active = state;
        log->push_back(state ? "active" : "inactive");
        return true;
    }
    bool isActive() const override { return active; }
    bool setVisible(bool state) override
    {
        visible = state;
        log->push_back(state ? "show" : "hide");
        return true;
    }
    bool isVisible() const override { return visible; }
    void swapBuffers() override { log->push_back("swap"); }
    bool setSwapInterval(int) override { return true; }
    int getSwapInterval() const override { return 1; }
    void updateWindowPosition(CControl*, CRect& rect) override
    {
        // Coordinates are cut to whole numbers for the log, which reads left, top, then width by
        // height.
        log->push_back("place " + std::to_string(int(rect.left)) + "," + std::to_string(int(rect.top)) + " " +
                       std::to_string(int(rect.getWidth())) + "x" + std::to_string(int(rect.getHeight())));
    }
    void repaint() override { log->push_back("repaint"); }
    void* getNativeView() const override { return nullptr; }
    // A non-null result tells the control that the platform really made a context. The object's
    // own address serves as that token; with raw off, null plays the failed creation.
    void* getRawContext() const override { return raw ? const_cast<FakeContext*>(this) : nullptr; }
    // Does nothing, so a context's end appears in the log just once, as the destructor's "delete".
    void deleteContext() override {}

    Log* log;
    bool raw;
    bool active = false;
    // Starts out true, so a control that is shown from the beginning needs no "show" entry.
    bool visible = true;
};

class FakeGLControl : public COpenGLControl
{
public:
    FakeGLControl(const CRect& size, Log* log) : COpenGLControl(size, nullptr, 1, nullptr), log(log) {}
    void renderScene() override { log->push_back("render"); }
    void setupContext() override { log->push_back("setup"); }
    CBaseObject* newCopy() const override { return nullptr; }

    Log* log;
    // Read when a context is made, so a test must change it before the first draw or render.
    bool platformMakesRaw = true;

protected:
    // The control takes over the returned object and deletes it, which is where the "delete"
    // entries come from.
    COpenGLContext* makePlatformContext(const COpenGLPixelFormat& format, void* share) override
    {
        return new FakeContext(log, format, share, platformMakesRaw);
    }
};

// A frame without a window, a container at (20, 30) in it and the control at (10, 5) inside.
struct Scene
{
    // The log is cleared last, so whatever building the tree reports stays out of the tests'
    // expectations.
    Scene()
    {
        container = new CViewContainer(CRect(20, 30, 220, 230));
        frame.addView(container);
        control = new FakeGLControl(CRect(10, 5, 110, 65), &log);
        container->addView(control);
        log.clear();
    }
    // Declared before the frame, which still reports into it as it goes.
    Log log;
    harness::RecordingEditor editor;
    CFrame frame{CRect(0, 0, 300, 300), nullptr, &editor};
    // Both pointers are borrowed from the tree under the frame. The control's dangles once it is
    // removed with the default arguments, which delete it.
    CViewContainer* container;
    FakeGLControl* control;
};
} // namespace

TEST(OpenGLControl, FirstDrawMakesPlacesSetsUpAndRendersThenIdleResizeAndRemovalFollow)
{
    Scene scene;
    EXPECT_TRUE(scene.control->isTypeOf("COpenGLControl"));
    EXPECT_TRUE(scene.control->isTypeOf("CMultiControl"));
    scene.control->draw(nullptr);
    // The place is the sum of the offsets, 20 + 10 and 30 + 5, with the control's own 100 by 60.
    // The context is made active twice, once around setup and again for rendering.
    EXPECT_EQ(scene.log, (Log{"create 32", "place 30,35 100x60", "active", "setup", "active", "render", "swap",
                              "repaint"}));
    EXPECT_FALSE(scene.control->isDirty());

    scene.log.clear();
    scene.control->draw(nullptr);
    EXPECT_EQ(scene.log, (Log{"active", "render", "swap", "repaint"})) << "setup runs once per context";

    scene.log.clear();
    // Size changes are passed on at once, without a draw. The new origin (0, 0) lands on the
    // container's own (20, 30).
    scene.control->setViewSize(CRect(0, 0, 50, 40));
    EXPECT_EQ(scene.log, (Log{"place 20,30 50x40"}));
    EXPECT_EQ(scene.control->getMouseableArea(), CRect(10, 5, 110, 65)) << "the mouseable area stays";

    scene.log.clear();
    scene.control->setViewSize(CRect(0, 0, 0, 40));
    scene.control->setViewSize(CRect(0, 0, 50, 0));
    EXPECT_TRUE(scene.log.empty()) << "an empty size does not move the view";

    scene.log.clear();
    // Hiding the container reaches the context only at the next idle call. The second idle finds
    // nothing changed and adds no entry, and an alpha of zero counts as hidden as well.
    scene.container->setVisible(false);
    scene.control->onIdle();
    scene.control->onIdle();
    scene.container->setVisible(true);
    scene.control->onIdle();
    scene.control->setAlphaValue(0);
    scene.control->onIdle();
    EXPECT_EQ(scene.log, (Log{"hide", "show", "hide"}));

    scene.log.clear();
    // Removal deletes the control, and its context goes with it; the live count shows that none is
    // left over.
    scene.container->removeView(scene.control);
    EXPECT_EQ(scene.log, (Log{"delete"}));
    EXPECT_EQ(COpenGLContext::getLiveCount(), 0u);
}

TEST(OpenGLControl, MakesNoContextUnlessShownUpToTheFrameOrWhenThePlatformMadeNone)
{
    struct Case
    {
        const char* name;
        void (*prepare)(Scene&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Three cases hide
    // something on the path up to the frame, the fourth cuts that path.
    const Case cases[] = {
        {"hidden container", [](Scene& s) { s.container->setVisible(false); }},
        {"container of alpha 0", [](Scene& s) { s.container->setAlphaValue(0); }},
        {"hidden control", [](Scene& s) { s.control->setVisible(false); }},
        {"detached", [](Scene& s) { s.container->removeView(s.control, false); }},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        c.prepare(scene);
        // Cleared after the preparation, so only what the render attempt itself does would show.
        scene.log.clear();
        EXPECT_FALSE(scene.control->renderAndSwapBuffers()) << c.name;
        EXPECT_TRUE(scene.log.empty()) << c.name;
        EXPECT_EQ(scene.control->getContext(), nullptr) << c.name;
        // The detached case removed the control without deleting it, so the frame no longer frees
        // it and the test has to.
        if (!scene.control->getParentView())
            delete scene.control;
    }

    Scene scene;
    // The object is created but has no raw context behind it, so the control discards it at once
    // and reports failure.
    scene.control->platformMakesRaw = false;
    EXPECT_FALSE(scene.control->renderAndSwapBuffers());
    EXPECT_EQ(scene.log, (Log{"create 32", "delete"}));
    EXPECT_EQ(scene.control->getContext(), nullptr);
    scene.log.clear();
    scene.control->draw(nullptr);
    EXPECT_EQ(scene.log, (Log{"create 32", "delete"})) << "the next draw tries again";
}

TEST(OpenGLControl, ADifferentFormatOrShareContextDropsTheContextAnEqualOneKeepsIt)
{
    Scene scene;
    EXPECT_EQ(scene.control->getPixelFormat(), COpenGLPixelFormat());
    // Without a context the request is only remembered: the getter keeps answering with the
    // default until the draw below makes a context from it.
    scene.control->setPixelFormat(COpenGLPixelFormat(6, 8, 24, 0));
    EXPECT_EQ(scene.control->getPixelFormat(), COpenGLPixelFormat()) << "without a context, the default";
    scene.control->draw(nullptr);
    EXPECT_EQ(scene.control->getPixelFormat(), COpenGLPixelFormat(6, 8, 24, 0));

    scene.log.clear();
    // Neither call changes anything: the format equals the context's, and no sharing was set
    // before.
    scene.control->setPixelFormat(COpenGLPixelFormat(6, 8, 24, 0));
    scene.control->shareWith(nullptr);
    EXPECT_TRUE(scene.log.empty());
    // A different format drops the context immediately; the replacement waits for the next draw.
    scene.control->setPixelFormat(COpenGLPixelFormat());
    EXPECT_EQ(scene.log, (Log{"delete"}));
    EXPECT_EQ(scene.control->getContext(), nullptr);
    scene.control->draw(nullptr);
    // The log was not cleared since the drop, so entry 0 is "delete" and the new context's
    // creation is entry 1.
    EXPECT_EQ(scene.log.at(1), "create 32");

    FakeGLControl other(CRect(0, 0, 10, 10), &scene.log);
    scene.container->addView(&other);
    other.draw(nullptr);
    scene.log.clear();
    // The second call names the same context and must be ignored, which leaves a single "delete".
    scene.control->shareWith(other.getContext());
    scene.control->shareWith(other.getContext());
    EXPECT_EQ(scene.log, (Log{"delete"}));
    scene.control->draw(nullptr);
    EXPECT_EQ(scene.log.at(1), "create 32 shared");
    // This control lives on the stack, so it has to leave the container undeleted before it goes
    // out of scope.
    scene.container->removeView(&other, false);
}

TEST(OpenGLControl, CurrentContextIsTheNewestActiveOne)
{
    Log log;
    EXPECT_EQ(COpenGLContext::getCurrentContext(), nullptr);
    FakeContext older(&log, COpenGLPixelFormat(), nullptr, true);
    FakeContext newer(&log, COpenGLPixelFormat(), nullptr, true);
    older.setActive(true);
    EXPECT_EQ(COpenGLContext::getCurrentContext(), &older);
    newer.setActive(true);
    EXPECT_EQ(COpenGLContext::getCurrentContext(), &newer);
    // The older context was never deactivated, so it becomes current again once the newer one
    // steps back.
    newer.setActive(false);
    EXPECT_EQ(COpenGLContext::getCurrentContext(), &older);
}

TEST(OpenGLControl, PixelFormatCountsFourChannelsAndDefaultsTo8_8_16_8)
{
    const COpenGLPixelFormat format;
    EXPECT_EQ(format.colorSize, 32);
    EXPECT_EQ(format.alphaSize, 8);
    EXPECT_EQ(format.depthSize, 16);
    EXPECT_EQ(format.stencilSize, 8);
    EXPECT_EQ(format.accumRedSize + format.accumGreenSize + format.accumBlueSize + format.accumAlphaSize, 0);
    // The colour size is the first argument times four: 5 gives 20, as the default 8 gives 32.
    EXPECT_EQ(COpenGLPixelFormat(5, 1, 2, 3).colorSize, 20);
    EXPECT_NE(COpenGLPixelFormat(8, 8, 16, 0), format);
}

TEST(OpenGLControl, AGLXContextInAFrameWithoutAWindowMakesNothing)
{
    harness::RecordingEditor editor;
    CFrame frame(CRect(0, 0, 100, 100), nullptr, &editor);
    // Leaves makePlatformContext alone, unlike the fake control, so the library's own way of
    // making a context runs here and has to cope with a frame that has no window.
    struct Plain : COpenGLControl
    {
        Plain() : COpenGLControl(CRect(0, 0, 50, 50), nullptr, 1, nullptr) {}
        void renderScene() override { ++renders; }
        void setupContext() override {}
        CBaseObject* newCopy() const override { return nullptr; }
        int renders = 0;
    };
    auto* control = new Plain;
    frame.addView(control);
    control->draw(nullptr);
    control->onIdle();
    EXPECT_EQ(control->getContext(), nullptr);
    EXPECT_EQ(control->renders, 0);
    EXPECT_EQ(COpenGLContext::getLiveCount(), 0u);
}

TEST(OpenGLControl, BitmapBytesAreACopyOfTheImageOrNullWithoutOne)
{
    CBitmap picture(3, 2);
    // The caller owns the returned array and frees it with delete[].
    uint8_t* bytes = createOpenGLBitmap(&picture);
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<void*>(bytes), picture.getPlatformBitmap());
    delete[] bytes;
    EXPECT_EQ(createOpenGLBitmap(nullptr), nullptr);
    CBitmap missing(CResourceDescription("no such picture"));
    EXPECT_EQ(createOpenGLBitmap(&missing), nullptr);
}

TEST(CriticalSection, IsRecursiveAndKeepsOtherThreadsOut)
{
    CriticalSection lock;
    lock.enter();
    EXPECT_TRUE(lock.tryEnter()) << "the owner enters again";
    // Starts as true so that the refusal is seen as a change. Joining the thread before the check
    // makes reading the flag race-free.
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.tryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);
    // Two exits balance the enter and the successful tryEnter; after only one the lock would still
    // be held.
    lock.exit();
    lock.exit();
    // The thread that gets the lock must also give it back, as ownership belongs to a thread.
    std::thread([&] {
        otherGotIt = lock.tryEnter();
        if (otherGotIt)
            lock.exit();
    }).join();
    EXPECT_TRUE(otherGotIt);
}
