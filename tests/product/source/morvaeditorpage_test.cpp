// The editor's pages as the instrument draws them without a window: the pictures the window
// tests compare the screen with, kept in the build folder for review.

#include "morvatestsupport.h"

#include "aeffguieditor.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "internalparameters.h"

#include <cairo.h>

#include <string>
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
