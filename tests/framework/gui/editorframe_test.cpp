#include "cdragcontainer.h"
#include "cedit.h"
#include "ceditorframe.h"
#include "cforwarddragcontainer.h"
#include "editortestsupport.h"
#include "internalparameters.h"

#include <filesystem>

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
constexpr const char* kFrameLayout = R"(<Layout>
  <CFrame Size="0 0 300 200" Parameter="Part Select" Part="0">
    <CEdit Size="0 0 100 16" Parameter="Row 12"/>
  </CFrame>
</Layout>)";

// A child that records what a drag offers it and sets the cursor it is given.
struct DragChild : CView
{
    DragChild(const CRect& size, std::vector<std::string>* log, std::string name, bool accepts,
              CCursorType cursor)
        : CView(size), log(log), name(std::move(name)), accepts(accepts), cursor(cursor)
    {
    }
    bool onDrop(CDragContainer*, const CPoint& where) override
    {
        log->push_back(name + " drop " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return accepts;
    }
    void onDragEnter(CDragContainer*, const CPoint& where) override
    {
        log->push_back(name + " enter " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        getFrame()->setCursor(cursor);
    }
    void onDragMove(CDragContainer*, const CPoint&) override { log->push_back(name + " move"); }
    std::vector<std::string>* log;
    std::string name;
    bool accepts;
    CCursorType cursor;
};

class EditorFrameTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Preset files hold the program as a chunk.
        plugIn->programsAreChunks(true);
        editor = makeEditor(kFrameLayout);
        ASSERT_TRUE(editor->open(nullptr));
        frame = static_cast<CEditorFrame*>(editor->getFrame());
        folder = std::filesystem::temp_directory_path() / ("morva-frame-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        EditorTest::TearDown();
    }
    std::string programName(int32_t number)
    {
        char text[256] = {};
        plugIn->getValueDisplayForRealValue(kInternalProgramList, float(number), text);
        return text;
    }
    // A preset file of the current program under `name`.
    std::string presetNamed(const std::string& name)
    {
        plugIn->setProgramName(const_cast<char*>(name.c_str()));
        const std::string path = (folder / (name + ".fxp")).string();
        EXPECT_TRUE(plugIn->saveFile(true, path));
        return path;
    }

    CEditor* editor = nullptr;
    CEditorFrame* frame = nullptr;
    std::filesystem::path folder;
};
} // namespace

TEST_F(EditorFrameTest, ADropOnAnEmptyAreaGoesIntoTheProgramList)
{
    const std::string path = presetNamed("Dropped");
    plugIn->setProgramName(const_cast<char*>("Before"));
    auto* drag = new CDragContainer;
    drag->addItem(CDragContainer::kFile, path);
    EXPECT_TRUE(frame->onDrop(drag, CPoint(200, 150)));
    EXPECT_EQ(programName(plugIn->getProgram()), "Dropped");
    EXPECT_NE(std::find(plugIn->guiCalls.begin(), plugIn->guiCalls.end(), "pasteFromDrag -1 32012 mode 1"),
              plugIn->guiCalls.end());
    drag->forget();
}

TEST_F(EditorFrameTest, DropsThatAreNoPresetOrComeFromTheOwnListChangeNothing)
{
    plugIn->setProgramName(const_cast<char*>("Kept"));
    const std::string text = (folder / "notes.txt").string();
    FILE* file = std::fopen(text.c_str(), "w");
    std::fputs("not a preset", file);
    std::fclose(file);
    for (const auto& [type, data] : {std::pair{CDragContainer::kFile, text},
                                     std::pair{CDragContainer::kText, std::string("some words")},
                                     std::pair{CDragContainer::kText, plugIn->getCopyHeader(kInternalProgramList) +
                                                                          "\n1\n"}})
    {
        SCOPED_TRACE(data);
        plugIn->guiCalls.clear();
        auto* drag = new CDragContainer;
        drag->addItem(type, data);
        EXPECT_FALSE(frame->onDrop(drag, CPoint(200, 150)));
        EXPECT_EQ(programName(plugIn->getProgram()), "Kept");
        drag->forget();
    }
    // The instance's own list was never asked to paste.
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"checkDrag -1 -1 mode 0"}));
}

TEST_F(EditorFrameTest, DroppedFilesFillConsecutiveProgramsAndWrap)
{
    const std::string first = presetNamed("First");
    const std::string second = presetNamed("Second");
    plugIn->setProgram(5);
    auto* drag = new CDragContainer;
    drag->addItem(CDragContainer::kFile, first);
    drag->addItem(CDragContainer::kFile, second);
    EXPECT_TRUE(frame->onDropFiles(drag, CPoint(), 127));
    EXPECT_EQ(programName(127), "First");
    EXPECT_EQ(programName(0), "Second");
    EXPECT_EQ(plugIn->getProgram(), 5);
    drag->forget();
}

TEST_F(EditorFrameTest, FieldsAskThePlugInWithTheModeOfTheAltKey)
{
    plugIn->acceptDrops = false;
    auto* field = onlyView<CEdit>(editor, 12);
    ASSERT_NE(field, nullptr);
    auto* drag = new CDragContainer;
    drag->addItem(CDragContainer::kText, "x");
    harness::mouseMoved(frame, CPoint(250, 150), 0);
    field->onDragEnter(drag, CPoint(5, 5));
    EXPECT_EQ(frame->getCursor(), kCursorNotAllowed);
    harness::mouseMoved(frame, CPoint(250, 150), kAlt);
    field->onDrop(drag, CPoint(5, 5));
    EXPECT_EQ(plugIn->guiCalls, (std::vector<std::string>{"checkDrag 0 12 mode 3", "pasteFromDrag 0 12 mode 1"}));

    // A file over a field that refuses it is still taken by the frame.
    drag->forget();
    drag = new CDragContainer;
    drag->addItem(CDragContainer::kFile, "/tmp/x.fxp");
    frame->onDragEnter(drag, CPoint(5, 5));
    EXPECT_EQ(frame->getCursor(), kCursorDefault);
    drag->forget();
}

TEST_F(EditorFrameTest, AForwardingContainerOffersTheDragToItsChildrenInTurn)
{
    std::vector<std::string> log;
    auto* container = new CForwardDragContainer(CRect(100, 50, 300, 200), frame, nullptr);
    container->addView(new DragChild(CRect(0, 0, 50, 50), &log, "a", false, kCursorNotAllowed));
    container->addView(new DragChild(CRect(60, 0, 110, 50), &log, "b", true, kCursorCopy));
    container->addView(new DragChild(CRect(120, 0, 170, 50), &log, "c", true, kCursorCopy));
    frame->addView(container);
    auto* drag = new CDragContainer;
    drag->addItem(CDragContainer::kText, "x");

    // b lies under the pointer (container offset 100, 50): it gets the point, a its corner.
    container->onDragEnter(drag, CPoint(170, 60));
    EXPECT_EQ(log, (std::vector<std::string>{"a enter 0,0", "b enter 70,10"}));
    log.clear();
    container->onDragMove(drag, CPoint(170, 60));
    EXPECT_EQ(log, (std::vector<std::string>{"b move"}));
    log.clear();
    EXPECT_TRUE(container->onDrop(drag, CPoint(170, 60)));
    EXPECT_EQ(log, (std::vector<std::string>{"a drop 70,10", "b drop 70,10"}));
    container->onDragLeave(drag, CPoint());
    EXPECT_EQ(frame->getCursor(), kCursorNotAllowed);
    drag->forget();
}
} // namespace gui_test
