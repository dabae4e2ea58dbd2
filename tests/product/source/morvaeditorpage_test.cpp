// The editor's page as the instrument draws it without a window: the picture the window tests
// compare the screen with, kept in the build folder for review.

#include "morvatestsupport.h"

#include "aeffguieditor.h"
#include "cdrawcontext.h"
#include "cframe.h"

#include <cairo.h>

TEST_F(MorvaTest, TheEditorDrawsItsPageWithoutAWindow)
{
    start();
    auto* editor = dynamic_cast<VSTGUI::AEffGUIEditor*>(morva->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->open(nullptr));
    VSTGUI::CFrame* frame = editor->getFrame();
    ASSERT_NE(frame, nullptr);
    VSTGUI::COffscreenContext* image = frame->renderToImage();
    ASSERT_NE(image, nullptr);
    cairo_surface_t* surface = image->getSurface();
    EXPECT_EQ(cairo_image_surface_get_width(surface), int(frame->getViewSize().getWidth()));
    EXPECT_EQ(cairo_surface_write_to_png(surface, MORVA_ARTEFACT_DIR "/editor-page.png"), CAIRO_STATUS_SUCCESS);
    editor->close();
}
