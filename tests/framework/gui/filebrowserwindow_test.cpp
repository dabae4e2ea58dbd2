// The file browser in a host's window on a real X server: a file dropped on it by another
// program over XDND.
#include "cfilebrowser.h"
#include "cfilebrowsercontroller.h"
#include "editortestsupport.h"
#include "fxpcodec.h"
#include "hostwindow.h"
#include "pluginidentity.h"
#include "programfactory.h"
#include "xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <chrono>
#include <fstream>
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

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t editorWindow = editor->getFrame()->getPlatformWindowID();
    const xcb_window_t source = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, rootWindow, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom(c, "XdndSelection"), uriList = atom(c, "text/uri-list"),
                     copy = atom(c, "XdndActionCopy");
    xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
    auto send = [&](const char* type, uint32_t d1, uint32_t d2, uint32_t d4)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = editorWindow;
        message.type = atom(c, type);
        message.data.data32[0] = source;
        message.data.data32[1] = d1;
        message.data.data32[2] = d2;
        message.data.data32[4] = d4;
        xcb_send_event(c, 0, editorWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    };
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
        send("XdndEnter", 5u << 24, uriList, 0);
        const uint32_t y = uint32_t(16 * pads + 8);
        send("XdndPosition", 0, (80u << 16) | y, copy);
        std::string offered = "file://" + file.string() + "\r\n";
        for (size_t at = offered.find(' '); at != std::string::npos; at = offered.find(' '))
            offered.replace(at, 1, "%20");
        int statuses = 0;
        bool dropSent = false, finished = false;
        CCursorType shown = kCursorNotAllowed;
        for (int i = 0; i < 500 && !finished; ++i)
        {
            editor->idle();
            while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            {
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST)
                    gui_test::answerSelection(c, *reinterpret_cast<xcb_selection_request_event_t*>(event), offered);
                else if (type == XCB_CLIENT_MESSAGE)
                {
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == atom(c, "XdndStatus") && ++statuses == 1)
                        send("XdndPosition", 0, (80u << 16) | y, copy);
                    if (message->type == atom(c, "XdndFinished"))
                        finished = true;
                }
                std::free(event);
            }
            if (statuses >= 2 && !dropSent)
            {
                shown = editor->getFrame()->getCursor();
                send("XdndDrop", 0, XCB_CURRENT_TIME, 0);
                dropSent = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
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
    xcb_destroy_window(c, source);
    xcb_disconnect(c);
    editor->close();
}
} // namespace gui_test
