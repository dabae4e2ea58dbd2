// The editor's pages as the instrument draws them without a window: the pictures the window
// tests compare the screen with, kept in the build folder for review.

#include "morvatestsupport.h"

#include "aeffguieditor.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "folderscanthread.h"
#include "internalparameters.h"

#include <cairo.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kEditorPageCount = 8;
} // namespace

TEST_F(MorvaTest, TheEditorDrawsEachPageWithoutAWindow)
{
    start();
    auto* editor = dynamic_cast<VSTGUI::AEffGUIEditor*>(morva->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->open(nullptr));
    VSTGUI::CFrame* frame = editor->getFrame();
    ASSERT_NE(frame, nullptr);
    // The library's file browser lists what the scan found, as a window shows it after its
    // first idle.
    if (FolderScanThread* scan = morva->getFolderScanThread())
        while (scan->isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    editor->idle();
    std::vector<unsigned char> previous;
    for (int page = 0; page < kEditorPageCount; ++page)
    {
        SCOPED_TRACE(page);
        // As the page's tab sets it.
        morva->setValueRealFromGUI(0, kInternalPageFirst, float(page));
        VSTGUI::COffscreenContext* image = frame->renderToImage();
        ASSERT_NE(image, nullptr);
        cairo_surface_t* surface = image->getSurface();
        EXPECT_EQ(cairo_image_surface_get_width(surface), int(frame->getViewSize().getWidth()));
        const std::string path = MORVA_ARTEFACT_DIR "/editor-page-" + std::to_string(page) + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(surface);
        const auto* data = cairo_image_surface_get_data(surface);
        std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(surface) *
                                                          cairo_image_surface_get_height(surface));
        EXPECT_NE(pixels, previous) << "each page shows something of its own";
        previous = std::move(pixels);
    }
    morva->setValueRealFromGUI(0, kInternalPageFirst, 0);
    editor->close();
}

namespace
{
std::vector<unsigned char> pixelsOf(VSTGUI::CFrame* frame)
{
    cairo_surface_t* surface = frame->renderToImage()->getSurface();
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    return {data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)};
}
} // namespace

TEST_F(MorvaTest, TheAboutBoxOpensThroughItsParameterAndAClickClosesIt)
{
    start();
    auto* editor = dynamic_cast<VSTGUI::AEffGUIEditor*>(morva->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->open(nullptr));
    VSTGUI::CFrame* frame = editor->getFrame();
    const std::vector<unsigned char> page = pixelsOf(frame);
    // As the about button sets it.
    morva->setValueRealFromGUI(0, kInternalAboutBox, 1);
    EXPECT_NE(pixelsOf(frame), page) << "the box shows over the page";
    EXPECT_EQ(cairo_surface_write_to_png(frame->renderToImage()->getSurface(), MORVA_ARTEFACT_DIR "/editor-about.png"),
              CAIRO_STATUS_SUCCESS);
    // A click in a corner of the window, far from the box, closes it and reaches nothing below.
    VSTGUI::CPoint corner(3, 3);
    frame->onMouseDown(corner, VSTGUI::kLButton);
    frame->onMouseUp(corner, VSTGUI::kLButton);
    EXPECT_EQ(morva->getValueReal(0, kInternalAboutBox), 0);
    EXPECT_EQ(pixelsOf(frame), page) << "closed, the page shows as before";
    editor->close();
}
