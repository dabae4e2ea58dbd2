// The instrument's VST 3 view as a Linux host shows it: Morva.vst3 loaded from disk, its view
// attached to a window of the host's on a real X server and driven by the host's run loop,
// and worked with the pointer through XTest.

#include "hostplugframe.h"
#include "hostprocessing.h"
#include "hostwindow.h"
#include "morvaparameterrows.h"
#include "pngfile.h"
#include "vst2host.h"
#include "vst3module.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

// Last: Xlib's macros clash with names above.
#include "windowtestfixture.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace std::chrono_literals;

namespace
{
constexpr int32 kBlock = 128;

// "Osc 1 Octave", the first knob of the first oscillator's panel: part 1's row 3. The page
// area starts at (10, 92), the panel at its corner, the knob at (16, 48) in the panel.
constexpr int kKnobX = 10 + 16 + 24;
constexpr int kKnobY = 92 + 48 + 24;
constexpr ParamID kKnobId = 3;

using gui_test::HostWindow;
using gui_test::savePng;

// One instance: the component with its processor and controller faces, initialized and set
// up for processing.
struct Instance
{
    explicit Instance(IPluginFactory* factory, const TUID cid)
    {
        void* made = nullptr;
        TUID iid;
        IComponent::iid.toTUID(iid);
        if (factory->createInstance(reinterpret_cast<FIDString>(cid), reinterpret_cast<FIDString>(iid),
                                    &made) != kResultOk)
            return;
        component = static_cast<IComponent*>(made);
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
        initialized = component->initialize(&hostApplication) == kResultOk;
        if (!ok())
            return;
        controller->setComponentHandler(&handler);
        ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
    }
    ~Instance()
    {
        if (processor)
        {
            processor->setProcessing(false);
            processor->release();
        }
        if (controller)
        {
            controller->setComponentHandler(nullptr);
            controller->release();
        }
        if (component)
        {
            component->setActive(false);
            if (initialized)
                component->terminate();
            component->release();
        }
    }
    bool ok() const { return component && processor && controller && initialized; }

    IPlugView* makeView() const { return controller->createView(ViewType::kEditor); }

    HostApplication hostApplication;
    RecordingComponentHandler handler;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    bool initialized = false;
};

// Blocks without input, over and over on a thread of their own, until stopped.
class AudioThread
{
public:
    explicit AudioThread(IAudioProcessor* processor)
        : processor(processor), buffers(4, kBlock), thread([this] { loop(); })
    {
    }
    ~AudioThread()
    {
        running = false;
        thread.join();
    }
    size_t getBlocks() const { return blocks.load(); }

private:
    void loop()
    {
        ParameterChanges outputChanges;
        while (running)
        {
            ProcessData& data = buffers.data(kBlock);
            data.outputParameterChanges = &outputChanges;
            processor->process(data);
            outputChanges.clear();
            ++blocks;
        }
    }

    IAudioProcessor* processor;
    ProcessBuffers buffers;
    std::atomic<bool> running{true};
    std::atomic<size_t> blocks{0};
    std::thread thread;
};

class MorvaView : public gui_test::WindowTestFixture
{
protected:
    void SetUp() override
    {
        WindowTestFixture::SetUp();
        if (!ready())
            return;
        ASSERT_TRUE(module.load(MORVA_BUNDLE_PATH)) << module.getError();
        PClassInfo info{};
        ASSERT_EQ(module.getFactory()->getClassInfo(0, &info), kResultOk);
        std::memcpy(cid, info.cid, sizeof(TUID));
    }
    void TearDown() override
    {
        module.unload();
        WindowTestFixture::TearDown();
    }

    static ViewRect sizeOf(IPlugView* view)
    {
        ViewRect size;
        view->getSize(&size);
        return size;
    }
    static tresult attach(IPlugView* view, HostPlugFrame& host, const HostWindow& window)
    {
        view->setFrame(&host);
        return view->attached(window.handle(), kPlatformTypeX11EmbedWindowID);
    }

    void pointerTo(HostPlugFrame& host, int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XFlush(display);
        host.run(30ms);
    }
    void button(HostPlugFrame& host, bool down)
    {
        XTestFakeButtonEvent(display, 1, down, CurrentTime);
        XFlush(display);
        host.run(30ms);
    }
    // Queued without running the host's loop: a menu's popup runs its own loop inside the
    // click that opens it, so what follows the click must be queued before it.
    void queueKey(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    void queueClick(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    // An upward drag on the octave knob, as a user makes it.
    void dragKnob(HostPlugFrame& host)
    {
        pointerTo(host, kKnobX, kKnobY);
        button(host, true);
        for (int step = 1; step <= 10; ++step)
            pointerTo(host, kKnobX, kKnobY - 4 * step);
        button(host, false);
        host.run(60ms);
    }

    Vst3Module module;
    TUID cid{};
};

// Where the calls for the knob are in the handler's record: the first begin, the first
// perform after it and the last end.
struct Gesture
{
    int begin = -1, perform = -1, end = -1;
};
Gesture findGesture(const std::vector<std::string>& calls, ParamID id)
{
    Gesture found;
    const std::string suffix = " " + std::to_string(id);
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i] == "begin" + suffix && found.begin < 0)
            found.begin = int(i);
        if (calls[i].rfind("perform" + suffix + " ", 0) == 0 && found.begin >= 0 && found.perform < 0)
            found.perform = int(i);
        if (calls[i] == "end" + suffix)
            found.end = int(i);
    }
    return found;
}
} // namespace

TEST_F(MorvaView, AttachedToTheHostsWindowItRunsOnTheHostsLoopAndTellsTheHostOfADrag)
{
    Instance instance(module.getFactory(), cid);
    ASSERT_TRUE(instance.ok());
    IPtr<IPlugView> view(instance.makeView(), false);
    ASSERT_TRUE(view);
    const ViewRect size = sizeOf(view);
    const int width = size.getWidth();
    const int height = size.getHeight();
    EXPECT_GE(width, 800);
    EXPECT_LE(width, 1366);
    EXPECT_LE(height, 768);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);

    HostWindow window{uint16_t(width), uint16_t(height)};
    HostPlugFrame host;
    ASSERT_EQ(attach(view, host, window), kResultOk);
    EXPECT_EQ(host.getWatches().size(), 1u) << "the X connection is watched";
    ASSERT_EQ(host.getTimers().size(), 1u);
    EXPECT_EQ(host.getTimers()[0].interval, 50u);
    ASSERT_FALSE(host.resizes.empty());
    EXPECT_EQ(host.resizes.back().getWidth(), width);
    EXPECT_EQ(host.resizes.back().getHeight(), height);
    // Off every control, so no hover display changes the picture while the second window comes and goes.
    pointerTo(host, width - 3, height - 3);
    host.run(300ms);
    EXPECT_GE(host.getTimerCalls(), 4u);
    const std::vector<uint32_t> shown = window.capture(width, height);
    std::set<uint32_t> colours(shown.begin(), shown.end());
    EXPECT_GT(colours.size(), 50u) << "the window shows the panels, knobs and sliders, not one colour";

    // A second view of the instance waits for the first to be removed.
    IPtr<IPlugView> second(instance.makeView(), false);
    HostWindow secondWindow{uint16_t(width), uint16_t(height)};
    HostPlugFrame secondHost;
    EXPECT_EQ(attach(second, secondHost, secondWindow), kResultFalse);
    EXPECT_TRUE(secondHost.getTimers().empty());
    xcb_unmap_window(secondWindow.connection, secondWindow.window);
    xcb_flush(secondWindow.connection);
    host.run(150ms);
    EXPECT_EQ(window.capture(width, height), shown) << "the first window is unchanged";

    instance.handler.calls.clear();
    dragKnob(host);
    const Gesture gesture = findGesture(instance.handler.calls, kKnobId);
    ASSERT_GE(gesture.begin, 0) << "no begin-edit for the knob";
    EXPECT_GT(gesture.perform, gesture.begin) << "values come between the gestures";
    EXPECT_GT(gesture.end, gesture.perform);
    EXPECT_NE(instance.controller->getParamNormalized(kKnobId), 0.0);

    ASSERT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(host.getWatches().empty());
    EXPECT_TRUE(host.getTimers().empty());

    // Now the second view opens, and after it the first again.
    xcb_map_window(secondWindow.connection, secondWindow.window);
    xcb_flush(secondWindow.connection);
    ASSERT_EQ(attach(second, secondHost, secondWindow), kResultOk);
    secondHost.run(100ms);
    ASSERT_EQ(second->removed(), kResultOk);
    xcb_unmap_window(secondWindow.connection, secondWindow.window);
    xcb_flush(secondWindow.connection);

    ASSERT_EQ(attach(view, host, window), kResultOk);
    host.run(200ms);
    instance.handler.calls.clear();
    dragKnob(host);
    EXPECT_GE(findGesture(instance.handler.calls, kKnobId).end, 0) << "the view reattached works";
    EXPECT_EQ(view->removed(), kResultOk);
}

TEST_F(MorvaView, ShowsWhatTheVst24EditorShows)
{
    std::vector<uint32_t> vst3;
    int width = 0;
    int height = 0;
    {
        Instance instance(module.getFactory(), cid);
        ASSERT_TRUE(instance.ok());
        IPtr<IPlugView> view(instance.makeView(), false);
        const ViewRect size = sizeOf(view);
        width = size.getWidth();
        height = size.getHeight();
        HostWindow window{uint16_t(width), uint16_t(height)};
        HostPlugFrame host;
        ASSERT_EQ(attach(view, host, window), kResultOk);
        // Until two looks 100 ms apart agree: a loaded machine may draw late.
        host.run(400ms);
        vst3 = window.capture(width, height);
        for (int look = 0; look < 30; ++look)
        {
            host.run(100ms);
            std::vector<uint32_t> again = window.capture(width, height);
            const bool settled = again == vst3;
            vst3 = std::move(again);
            if (settled)
                break;
        }
        view->removed();
    }
    savePng(vst3, width, height, MORVA_ARTEFACT_DIR "/view-window.png");

    Vst2Host vst2;
    ASSERT_TRUE(vst2.load(MORVA_MODULE_PATH)) << vst2.getError();
    vst2.start(48000.0f, kBlock);
    ERect* rect = nullptr;
    ASSERT_EQ(vst2.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_EQ(rect->right - rect->left, width);
    ASSERT_EQ(rect->bottom - rect->top, height);
    HostWindow window{uint16_t(width), uint16_t(height)};
    ASSERT_EQ(vst2.dispatch(effEditOpen, 0, 0, window.handle()), 1);
    std::vector<uint32_t> vst24;
    for (int i = 0; i < 150; ++i)
    {
        vst2.dispatch(effEditIdle);
        std::this_thread::sleep_for(20ms);
        if (i < 20 || i % 5 != 0)
            continue;
        std::vector<uint32_t> again = window.capture(width, height);
        const bool settled = again == vst24;
        vst24 = std::move(again);
        if (settled)
            break;
    }
    vst2.dispatch(effEditClose);
    savePng(vst24, width, height, MORVA_ARTEFACT_DIR "/view-vst24-window.png");
    size_t differing = 0;
    for (size_t i = 0; i < vst3.size(); ++i)
        differing += vst3[i] != vst24[i];
    EXPECT_EQ(differing, 0u) << "of " << vst3.size() << " pixels";
}

TEST_F(MorvaView, IsRemovedAndReattachedWhileTheHostProcessesAudio)
{
    Instance instance(module.getFactory(), cid);
    ASSERT_TRUE(instance.ok());
    IPtr<IPlugView> view(instance.makeView(), false);
    const ViewRect size = sizeOf(view);
    HostWindow window{uint16_t(size.getWidth()), uint16_t(size.getHeight())};
    HostPlugFrame host;
    {
        AudioThread audio(instance.processor);
        for (int round = 0; round < 3; ++round)
        {
            ASSERT_EQ(attach(view, host, window), kResultOk);
            host.run(100ms);
            instance.handler.calls.clear();
            dragKnob(host);
            EXPECT_GE(findGesture(instance.handler.calls, kKnobId).end, 0);
            ASSERT_EQ(view->removed(), kResultOk);
            host.run(20ms);
        }
        EXPECT_GT(audio.getBlocks(), 0u);
    }
}

TEST_F(MorvaView, TheInstanceMayGoWhileItsViewIsAttached)
{
    HostPlugFrame host;
    IPtr<IPlugView> view;
    auto instance = std::make_unique<Instance>(module.getFactory(), cid);
    ASSERT_TRUE(instance->ok());
    view = IPtr<IPlugView>(instance->makeView(), false);
    const ViewRect size = sizeOf(view);
    HostWindow window{uint16_t(size.getWidth()), uint16_t(size.getHeight())};
    ASSERT_EQ(attach(view, host, window), kResultOk);
    {
        AudioThread audio(instance->processor);
        host.run(150ms);
    }
    // The host terminates and releases the instance first, then lets go of the view it
    // never removed.
    instance.reset();
    host.run(100ms);
    view = nullptr;
    EXPECT_TRUE(host.getTimers().empty());
    EXPECT_TRUE(host.getWatches().empty());
}

// An edit command that rewrites many rows, and a rename of the program, reach the host on its
// run loop once done: the controller's values follow, the host is asked once to read them
// again and told once that the state changed, and none of it comes as an edit of a parameter.
// A session opened with the window showing: neither a fresh instance nor one given back its
// saved state has changed anything, so the host's loop hears of no change to save or re-read.
TEST_F(MorvaView, OpeningAnInstanceOrItsStateTellsTheHostOfNoChange)
{
    for (bool restored : {false, true})
    {
        SCOPED_TRACE(restored ? "given its saved state" : "fresh");
        Instance instance(module.getFactory(), cid);
        ASSERT_TRUE(instance.ok());
        if (restored)
        {
            MemoryStream saved;
            ASSERT_EQ(instance.component->getState(&saved), kResultOk);
            saved.seek(0, IBStream::kIBSeekSet, nullptr);
            ASSERT_EQ(instance.component->setState(&saved), kResultOk);
            saved.seek(0, IBStream::kIBSeekSet, nullptr);
            instance.controller->setComponentState(&saved);
        }
        IPtr<IPlugView> view(instance.makeView(), false);
        ASSERT_TRUE(view);
        const ViewRect size = sizeOf(view);
        HostWindow window{uint16_t(size.getWidth()), uint16_t(size.getHeight())};
        HostPlugFrame host;
        ASSERT_EQ(attach(view, host, window), kResultOk);
        host.run(300ms);
        EXPECT_GE(host.getTimerCalls(), 4u) << "the view idled on the host's loop";
        for (const std::string& call : instance.handler.calls)
            EXPECT_TRUE(call.rfind("dirty", 0) != 0 && call.rfind("restart", 0) != 0) << call;
        EXPECT_EQ(view->removed(), kResultOk);
    }
}

TEST_F(MorvaView, EditsThatRewriteManyRowsReachTheHostOnItsLoop)
{
    Instance instance(module.getFactory(), cid);
    ASSERT_TRUE(instance.ok());
    IPtr<IPlugView> view(instance.makeView(), false);
    const ViewRect size = sizeOf(view);
    HostWindow window{uint16_t(size.getWidth()), uint16_t(size.getHeight())};
    HostPlugFrame host;
    ASSERT_EQ(attach(view, host, window), kResultOk);
    host.run(200ms);
    // Part 1's volume off its default, as the host sets it.
    ParameterChanges changes;
    changes.add(kRowPartVolume, 0.0);
    ProcessBuffers buffers(4, kBlock);
    ProcessData& data = buffers.data(kBlock);
    data.inputParameterChanges = &changes;
    ASSERT_EQ(instance.processor->process(data), kResultOk);
    // The keyboard follows a click into the window.
    pointerTo(host, 600, 400);
    button(host, true);
    button(host, false);
    host.run(100ms);
    auto count = [&](const std::string& call)
    { return std::count(instance.handler.calls.begin(), instance.handler.calls.end(), call); };
    auto edits = [&]
    {
        return std::count_if(instance.handler.calls.begin(), instance.handler.calls.end(),
                             [](const std::string& call)
                             { return call.rfind("perform", 0) == 0 || call.rfind("begin", 0) == 0; });
    };
    // Values, and the names that follow them (an effect slot's kind).
    const std::string restart = "restart " + std::to_string(kParamValuesChanged | kParamTitlesChanged);

    // Opens the menu at (x, y), takes the entry `downs` Down keys reach, and runs the host until
    // it hears of it, then a while longer for anything after.
    auto choose = [&](int x, int y, int downs)
    {
        instance.handler.calls.clear();
        queueClick(x, y);
        for (int i = 0; i < downs; ++i)
            queueKey(XK_Down);
        queueKey(XK_Return);
        XFlush(display);
        host.run(3000ms, [&] { return count(restart) > 0; });
        host.run(200ms);
    };

    // "Init Part" from the header's Edit menu: its eighth entry, the arrow keys stepping over
    // the separator.
    choose(10 + 754 + 31, 10 + 4 + 10, 8);
    EXPECT_NEAR(instance.controller->getParamNormalized(kRowPartVolume), 110.0 / 127.0, 1e-6);
    EXPECT_EQ(count(restart), 1);
    EXPECT_EQ(count("dirty 1"), 1);
    EXPECT_EQ(edits(), 0);

    // A new name in the header's name field.
    instance.handler.calls.clear();
    queueClick(10 + 526 + 75, 10 + 13 + 12);
    for (KeySym symbol : {XK_d, XK_u, XK_s, XK_k, XK_Return})
        queueKey(symbol);
    XFlush(display);
    host.run(3000ms, [&] { return count(restart) > 0; });
    host.run(200ms);
    EXPECT_EQ(count(restart), 1) << "the rename";
    EXPECT_EQ(count("dirty 1"), 1) << "the rename";
    EXPECT_EQ(edits(), 0);

    // The first effect's Type on the effects page, chorus to phaser: the slot's rows take the
    // phaser's values and names, and the host reads both again, once.
    auto title = [&](int32 row)
    {
        ParameterInfo info{};
        instance.controller->getParameterInfo(row, info);
        std::string text;
        for (const char16* c = info.title; *c; ++c)
            text += char(*c);
        return text;
    };
    const int32 center = kRowFX1Type + kFxCenter;
    const std::string before = title(center);
    queueClick(10 + 6 * (114 + 4) + 57, 64 + 12);
    XFlush(display);
    host.run(200ms);
    choose(10 + 68 + 44, 92 + 48 + 10, 3);
    EXPECT_NEAR(instance.controller->getParamNormalized(kRowFX1Type), 2.0 / 5.0, 1e-6);
    EXPECT_EQ(count(restart), 1) << "the effect's kind";
    EXPECT_NE(title(center), before) << "the row is named for the phaser now";
    EXPECT_EQ(view->removed(), kResultOk);
}
