#include "editortestsupport.h"

#include <atomic>
#include <thread>

using namespace VSTGUI;

namespace gui_test
{
// Automation, program changes and value-list notices from an audio thread while the main
// thread idles the open editor: no view is touched off the main thread (ThreadSanitizer
// watches), and the last values show after the next idle.
TEST_F(EditorTest, AudioThreadAutomatesWhileTheEditorIdles)
{
    CEditor* editor = makeEditor(R"(<L><CFrame Size="0 0 200 100" Parameter="Part Select" Part="0">
        <CAnimKnob Size="0 0 40 40" Parameter="Row 10"/>
        <CAnimKnob Size="50 0 40 40" Parameter="Master Tune" Part="0"/>
        <COptionMenu Size="100 0 40 16" Parameter="Row 20" Part="0"/></CFrame></L>)");
    ASSERT_TRUE(editor->open(nullptr));
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                const float v = float(i % 128) / 127.f;
                plugIn->setParameter(10, v);
                plugIn->setParameter(2010, v);
                if (i % 100 == 0)
                {
                    plugIn->setParameter(VstInt32(GuiPlugIn::kPartSelect), float(i / 100 % 4) / 3.f);
                    editor->updateControls();
                    editor->valueListChanged(GuiPlugIn::kBipolarRow);
                }
            }
            plugIn->setParameter(VstInt32(GuiPlugIn::kPartSelect), 0);
            plugIn->setParameter(10, 1);
            plugIn->setParameter(2010, 0.5f);
            done = true;
        });
    while (!done)
        editor->idle();
    audio.join();
    editor->idle();
    auto knobs = viewsAt(editor, 10);
    ASSERT_EQ(knobs.size(), 1u);
    EXPECT_EQ(static_cast<CControl*>(knobs[0])->getValue(), 127);
    EXPECT_FLOAT_EQ(onlyView<CControl>(editor, 2010)->getValue(), plugIn->getValueReal(0, 2010));
    EXPECT_EQ(onlyView<COptionMenu>(editor, GuiPlugIn::kBipolarRow)->getNbEntries(), 25);
    // Closing while the audio thread still automates is safe as well.
    std::thread late([&] { for (int i = 0; i < 500; ++i) plugIn->setParameter(10, 0.5f); });
    editor->close();
    late.join();
    editor->idle();
}
// A host opens and closes the editor while automation keeps arriving on its audio thread: the
// editor's own record of its main thread is read there as open writes it.
TEST_F(EditorTest, TheEditorOpensWhileAutomationArrives)
{
    CEditor* editor =
        makeEditor(R"(<L><CFrame Size="0 0 100 50"><CAnimKnob Size="0 0 40 40" Parameter="Row 10"/>
        </CFrame></L>)");
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int i = 0; !done; ++i)
                plugIn->setParameter(10, float(i % 128) / 127.f);
        });
    for (int again = 0; again < 3; ++again)
    {
        ASSERT_TRUE(editor->open(nullptr));
        editor->idle();
        editor->close();
    }
    done = true;
    audio.join();
    ASSERT_TRUE(editor->open(nullptr));
    EXPECT_FLOAT_EQ(static_cast<CControl*>(viewsAt(editor, 10)[0])->getValue(), plugIn->getValueReal(0, 10));
}
} // namespace gui_test
