// The shipped editor at rest: once a page has shown what it holds, idling draws nothing more.
#include "morvatestsupport.h"

#include "aeffguieditor.h"
#include "cframe.h"
#include "folderscanthread.h"
#include "internalparameters.h"

#include <chrono>
#include <thread>

namespace
{
constexpr int kEditorPageCount = 8;
} // namespace

TEST_F(MorvaTest, NoPageRedrawsAnythingWhileNothingChanges)
{
    start();
    auto* editor = dynamic_cast<VSTGUI::AEffGUIEditor*>(morva->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->open(nullptr));
    VSTGUI::CFrame* frame = editor->getFrame();
    if (FolderScanThread* scan = morva->getFolderScanThread())
        while (scan->isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int page = 0; page < kEditorPageCount; ++page)
    {
        SCOPED_TRACE(page);
        morva->setValueRealFromGUI(0, kInternalPageFirst, float(page));
        // The new page draws itself once.
        VSTGUI::CDrawLog shown;
        frame->setDrawLog(&shown);
        editor->idle();
        frame->setDrawLog(nullptr);
        EXPECT_FALSE(shown.empty());
        VSTGUI::CDrawLog log;
        frame->setDrawLog(&log);
        for (int i = 0; i < 5; ++i)
            editor->idle();
        frame->setDrawLog(nullptr);
        EXPECT_TRUE(log.empty()) << log.size() << " drawing calls while the page rests";
        EXPECT_FALSE(frame->isDirty()) << "some view stays marked as changed";
    }
    editor->close();
}
