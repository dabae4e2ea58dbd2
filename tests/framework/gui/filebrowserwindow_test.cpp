// The file browser in a host's window on a real X server: a file dropped on it by another
// program over XDND.
#include "cfilebrowser.h"
#include "cfilebrowsercontroller.h"
#include "editortestsupport.h"
#include "fxpcodec.h"
#include "hostwindow.h"
#include "pluginidentity.h"
#include "programfactory.h"
#include "xdndsource.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

using namespace VSTGUI;

namespace gui_test
{
namespace
{
void writePreset(const std::filesystem::path& path, const char* name)
{
    std::unique_ptr<ParameterHandler> program(createProgram());
    program->setName(name);
    auto* codec = new FXPCodec(kPlugInUniqueID);
    uint64_t size = 0;
    auto bytes = codec->code(program.get(), size);
    codec->forget();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.get()), std::streamsize(size));
}

class FileBrowserWindowTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (!server.available())
            GTEST_SKIP() << server.reason();
    }
    harness::XServer server;
};
} // namespace

TEST_F(FileBrowserWindowTest, AFileDroppedByAnotherProgramOnAFolderMovesThereOrWithAltIsCopied)
{
    const std::filesystem::path library = root / "user" / kPlugInVendor / kPlugInName / "Presets";
    writePreset(library / "Pads" / "Warm.fxp", "Warm");
    const std::filesystem::path outside = root / "From Elsewhere.fxp";
    writePreset(outside, "Elsewhere");

    HostWindow host(300, 200);
    CEditor* editor = makeEditor(R"(<Layout>
  <CFrame Size="0 0 300 200" Parameter="Part Select" Part="0">
    <CFileBrowser Size="0 0 300 200" RowHeight="16"><Column Width="300"/></CFileBrowser>
  </CFrame>
</Layout>)");
    ASSERT_TRUE(editor->open(host.handle()));
    CFileBrowser* browser = findView<CFileBrowser>(editor->getFrame());
    ASSERT_NE(browser, nullptr);
    CFileBrowserController* controller = browser->getFileBrowserController();
    controller->refreshNodesSync(nullptr, nullptr);
    controller->expand(controller->getNodeAtRow(0), true);
    browser->onIdle();
    int32 pads = -1;
    for (int32 row = 0; row < controller->dbGetNumRows(browser); ++row)
        if (controller->getNodeAtRow(row)->getName() == "Pads")
            pads = row;
    ASSERT_NE(pads, -1);

    // Another program's connection, closed after its drag source.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> program(xcb_connect(nullptr, nullptr),
                                                                         &xcb_disconnect);
    xcb_connection_t* c = program.get();
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t editorWindow = editor->getFrame()->getPlatformWindowID();
    XdndSource source(c, rootWindow, editorWindow);
    for (int i = 0; i < 20; ++i)
        editor->idle();
    Display* keys = XOpenDisplay(nullptr);
    ASSERT_NE(keys, nullptr);
    const KeyCode alt = XKeysymToKeycode(keys, XK_Alt_L);

    // Enters the browser over "Pads" with the file, moves once more after its name arrived,
    // and drops it there, Alt held or not. Answers whether the drop finished and the cursor the
    // browser showed just before it.
    auto dropOnPads = [&](const std::filesystem::path& file, bool withAlt)
    {
        XTestFakeKeyEvent(keys, alt, withAlt ? True : False, CurrentTime);
        XSync(keys, False);
        editor->getFrame()->setCursor(kCursorNotAllowed);
        source.enter();
        const uint32_t y = uint32_t(16 * pads + 8);
        source.position(80, y);
        std::string offered = "file://" + file.string() + "\r\n";
        for (size_t at = offered.find(' '); at != std::string::npos; at = offered.find(' '))
            offered.replace(at, 1, "%20");
        CCursorType shown = kCursorNotAllowed;
        const bool finished = source.exchange(
            offered, [&] { editor->idle(); },
            [&](int statuses)
            {
                if (statuses == 1)
                    source.position(80, y);
                else if (statuses == 2)
                {
                    shown = editor->getFrame()->getCursor();
                    source.drop();
                }
            });
        XTestFakeKeyEvent(keys, alt, False, CurrentTime);
        XSync(keys, False);
        return std::make_pair(finished, shown);
    };

    // Without Alt the file moves, and the cursor promised no copy.
    auto [moved, moveCursor] = dropOnPads(outside, false);
    EXPECT_TRUE(moved);
    EXPECT_EQ(moveCursor, kCursorDefault);
    EXPECT_TRUE(std::filesystem::exists(library / "Pads" / "From Elsewhere.fxp"));
    EXPECT_FALSE(std::filesystem::exists(outside));
    // With Alt it is copied, as the cursor said.
    const std::filesystem::path kept = root / "Kept Outside.fxp";
    writePreset(kept, "Kept");
    auto [copied, copyCursor] = dropOnPads(kept, true);
    EXPECT_TRUE(copied);
    EXPECT_EQ(copyCursor, kCursorCopy);
    EXPECT_TRUE(std::filesystem::exists(library / "Pads" / "Kept Outside.fxp"));
    EXPECT_TRUE(std::filesystem::exists(kept));
    XCloseDisplay(keys);

    for (int32 row = 0; row < controller->dbGetNumRows(browser); ++row)
        if (controller->getNodeAtRow(row)->getName() == "Pads")
            controller->expand(controller->getNodeAtRow(row), true);
    bool listed = false;
    for (int32 row = 0; row < controller->dbGetNumRows(browser); ++row)
        listed = listed || controller->getNodeAtRow(row)->getName() == "From Elsewhere.fxp";
    EXPECT_TRUE(listed);
    editor->close();
}
} // namespace gui_test
