#include "cdragcontainer.h"
#include "cdropsource.h"
#include "cedit.h"
#include "clipboard.h"
#include "coptionmenu.h"
#include "cprogramtable.h"
#include "csearchfieldcontainer.h"
#include "editortestsupport.h"
#include "internalparameters.h"
#include "xserver.h"

#include <xcb/xcb.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace VSTGUI;
using namespace VSTGUI::harness;

namespace gui_test
{
namespace
{
// A table by itself in a frame, reporting to a recorder.
struct LoneTable
{
    LoneTable(int64_t rows, int64_t columns, CRect size = CRect(0, 0, 160, 128))
        : frame(new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr)),
          table(new CTable(size, &listener, 12, nullptr, 0))
    {
        table->setSelectTag(12);
        table->setRenameTag(13);
        table->setRowColCount(rows, columns);
        frame->addView(table);
    }
    ~LoneTable() { frame->forget(); }
    CPoint centreOf(int64_t position) const
    {
        const CRect cell = table->getIndexRect(position, table->getViewSize());
        return CPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }
    std::vector<int32_t> selected() const { return table->selectedPositions(); }

    RecordingListener listener;
    CFrame* frame;
    CTable* table;
};

std::string valueLine(CTable* table)
{
    return "valueChanged 12 " + std::to_string(int(table->getValue(12)));
}

// Every drop source handed to a frame's doDrag in the test, by its items.
std::vector<std::vector<std::pair<int32, std::string>>> draggedItems;
DragResult recordDrag(CFrame*, CDropSource* source, const CPoint&, CBitmap* image)
{
    std::vector<std::pair<int32, std::string>> items;
    for (int32 i = 0; i < source->getCount(); ++i)
    {
        const void* buffer = nullptr;
        CDropSource::Type type = CDropSource::kBinary;
        const int32 size = source->getEntry(i, buffer, type);
        items.emplace_back(type, std::string(static_cast<const char*>(buffer), size_t(size)));
    }
    if (!image)
        items.emplace_back(-1, "no image");
    draggedItems.push_back(items);
    return kDragCopied;
}
} // namespace

TEST(Table, GeometryAndKeysOfASixteenByEightTable)
{
    LoneTable lone(16, 8, CRect(0, 0, 160, 128));
    CTable* table = lone.table;
    EXPECT_EQ(table->getRowHeight(), 8);
    EXPECT_EQ(table->getColumnWidth(), 20);
    EXPECT_EQ(table->indexToRow(17), 1);
    EXPECT_EQ(table->indexToCol(17), 1);
    EXPECT_EQ(table->getIndexRect(17, table->getViewSize()), CRect(20, 8, 40, 16));
    EXPECT_EQ(table->pointToIndex(CPoint(25, 10), table->getViewSize()), 17);
    // The frame's edge and beyond map to the edge cells.
    EXPECT_EQ(table->pointToIndex(CPoint(500, -40), table->getViewSize()), 7 * 16);
    EXPECT_EQ(table->getEntries().at(16).entry, "Entry 17");

    struct Case
    {
        int64_t anchor;
        unsigned char virt;
        unsigned char modifier;
        int64_t anchorAfter;
        std::vector<int32_t> selected;
        bool reported;
    };
    const Case cases[] = {
        {3, VKEY_RIGHT, 0, 19, {19}, true},
        {19, VKEY_LEFT, 0, 3, {3}, true},
        {3, VKEY_LEFT, 0, 0, {0}, true},
        {127, VKEY_DOWN, 0, 127, {127}, true},
        {5, VKEY_UP, 0, 4, {4}, true},
        {5, VKEY_HOME, 0, 0, {0}, true},
        {5, VKEY_END, 0, 127, {127}, true},
        {5, VKEY_DOWN, MODIFIER_SHIFT, 6, {5, 6}, false},
        {5, VKEY_RIGHT, MODIFIER_CONTROL, 21, {5, 21}, false},
        {5, VKEY_RETURN, 0, 5, {5}, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.anchor) + " key " + std::to_string(test.virt));
        table->selectEntry(test.anchor, CTable::kReplaceSelection);
        lone.listener.log.clear();
        VstKeyCode key{0, test.virt, test.modifier};
        EXPECT_EQ(table->onKeyDown(key), test.virt == VKEY_RETURN ? -1 : 1);
        EXPECT_EQ(table->getAnchorIndex(), test.anchorAfter);
        EXPECT_EQ(lone.selected(), test.selected);
        const Log reported{"begin 12", valueLine(table), "end 12"};
        EXPECT_EQ(lone.listener.log, test.reported ? reported : Log());
    }
}

TEST(Table, ClicksSelectAndASecondClickOnTheLoneSelectionRenames)
{
    LoneTable lone(16, 8);
    CFrame* frame = lone.frame;
    CTable* table = lone.table;
    click(frame, lone.centreOf(2));
    EXPECT_EQ(lone.selected(), (std::vector<int32_t>{2}));
    click(frame, lone.centreOf(5), kLButton | kShift);
    EXPECT_EQ(lone.selected(), (std::vector<int32_t>{2, 3, 4, 5}));
    click(frame, lone.centreOf(3), kLButton | kControl);
    click(frame, lone.centreOf(40), kLButton | kControl);
    EXPECT_EQ(lone.selected(), (std::vector<int32_t>{2, 4, 5, 40}));
    // With several selected, a plain click on one of them selects it alone.
    click(frame, lone.centreOf(4));
    EXPECT_EQ(lone.selected(), (std::vector<int32_t>{4}));
    EXPECT_EQ(table->getNameEdit(), nullptr) << "a plain table renames nothing";
    // A shift click with nothing selected before selects the one entry.
    table->deselectAllEntries();
    table->setValue(12, -1);
    click(frame, lone.centreOf(9), kLButton | kShift);
    EXPECT_EQ(lone.selected(), (std::vector<int32_t>{9}));
    // A double click chooses.
    lone.listener.log.clear();
    click(frame, lone.centreOf(7), kLButton | kDoubleClick);
    EXPECT_EQ(lone.listener.log, (Log{"modifierClicked 12 1026", "begin 12", "valueChanged 12 7", "end 12"}));

    // The editor's value moves the current entry, not the selection.
    table->setValue(12, 30);
    EXPECT_EQ(table->getCurrentIndex(), 30);
    EXPECT_EQ(lone.selected(), (std::vector<int32_t>{7}));
    table->setValue(13, 50);
    EXPECT_EQ(table->getValue(12), 30);
    EXPECT_EQ(table->getValue(13), 0);
}

TEST(Table, TextsAreCutToTheirLimitsAndOnlyTheEntriesTakeThem)
{
    LoneTable lone(2, 2);
    CTable* table = lone.table;
    table->setFirstIndex(10);
    table->setMaxEntryStringLength(3);
    table->setEntry(10, "Bright");
    table->setEntry(11, "Pa");
    table->setEntry(9, "before");
    table->setEntry(14, "after");
    table->setMaxPostfixStringLength(-1);
    table->setPostfix(13, std::string(300, 'x'));
    EXPECT_EQ(table->getEntry(10), "Bri");
    EXPECT_EQ(table->getEntry(11), "Pa");
    EXPECT_EQ(table->getEntry(9), "");
    EXPECT_EQ(table->getEntries().at(3).postfix.size(), 300u);
    // A cut never splits a character.
    table->setEntry(12, "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(table->getEntry(12), "\xc3\xa9");

    // No cells: clicks and keys change nothing.
    LoneTable empty(0, 4);
    EXPECT_EQ(empty.table->getRowHeight(), 0);
    click(empty.frame, CPoint(10, 10));
    VstKeyCode key{0, VKEY_DOWN, 0};
    EXPECT_EQ(empty.table->onKeyDown(key), -1);
    EXPECT_TRUE(empty.selected().empty());
    EXPECT_TRUE(empty.listener.log.empty());
}

TEST(Table, ANameWiderThanItsBoxEndsWithAnEllipsisAtACharacterBoundary)
{
    // One column 100 wide, the entry box 80 of it after the prefix and the insets.
    LoneTable lone(4, 1, CRect(0, 0, 100, 64));
    CTable* table = lone.table;
    table->setPrefixPixelWidth(15);
    table->setEntryInset(CAbsRect{3, 0, 2, 0});
    struct Case
    {
        std::string name;
        bool whole;
    };
    const Case cases[] = {
        {"Bass", true},
        {"Classic Mono Bass Line", false},
        {"Caf\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false},
        {"\xd0\xa2\xd1\x91\xd0\xbf\xd0\xbb\xd1\x8b\xd0\xb9 \xd0\xbf\xd1\x8d\xd0\xb4 \xd0\xb4\xd0\xbb\xd1\x8f \xd0\xb2\xd0\xb5\xd1\x87\xd0\xb5\xd1\x80\xd0\xb0", false},
    };
    for (int64_t i = 0; i < 4; ++i)
        table->setEntry(i, cases[i].name);
    CDrawLog log;
    lone.frame->setDrawLog(&log);
    lone.frame->renderToImage();
    lone.frame->setDrawLog(nullptr);
    COffscreenContext* measure = COffscreenContext::create(lone.frame, 10, 10);
    measure->setFont(kNormalFontSmall);
    const std::string ellipsis = "\xe2\x80\xa6";
    for (int64_t i = 0; i < 4; ++i)
    {
        const Case& test = cases[i];
        SCOPED_TRACE(test.name);
        const CRect cell = table->getIndexRect(i, table->getViewSize());
        auto drawn = std::find_if(log.begin(), log.end(), [&](const CDrawCall& call)
                                  { return call.kind == CDrawCall::kString && call.rect.top > cell.top &&
                                           call.rect.top < cell.bottom && call.rect.left > cell.left + 15; });
        ASSERT_NE(drawn, log.end());
        const std::string& shown = drawn->text;
        EXPECT_LE(measure->getStringWidth(shown.c_str()), 80.0);
        if (test.whole)
        {
            EXPECT_EQ(shown, test.name);
            continue;
        }
        ASSERT_GT(shown.size(), ellipsis.size());
        EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
        const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
        EXPECT_EQ(test.name.compare(0, kept.size(), kept), 0) << "the name's own beginning";
        ASSERT_LT(kept.size(), test.name.size());
        EXPECT_NE(static_cast<unsigned char>(test.name[kept.size()]) & 0xC0, 0x80) << "cut between characters";
    }
    measure->forget();
}

TEST(Table, ASearchDimsWhatDoesNotMatch)
{
    LoneTable lone(2, 1, CRect(0, 0, 100, 40));
    CTable* table = lone.table;
    table->setTransparency(false);
    table->setAlternateBackColor(kWhiteCColor);
    table->setEntry(0, "Soft Pad");
    table->setEntry(1, "Bass");
    auto shade = [&](int64_t position) {
        const CPoint at = lone.centreOf(position);
        return pixelAfterIdle(lone.frame, int32(at.x) + 30, int32(at.y));
    };
    const CColor plain = shade(1);
    EXPECT_EQ(plain, kWhiteCColor);
    struct Case
    {
        const char* text;
        bool padDimmed;
        bool bassDimmed;
    };
    const Case cases[] = {
        {"pad", false, true},
        {"nothing like it", false, false},
        {"", false, false},
        {"BASS", true, false},
        {"\xff\x01%s%n\\", false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        std::string text = test.text;
        table->listen(nullptr, kExecuteSearch, 0, 0, 0, text.data());
        EXPECT_EQ(shade(0) != plain, test.padDimmed);
        EXPECT_EQ(shade(1) != plain, test.bassDimmed);
    }
    // The same text at another address is no search.
    table->listen(nullptr, "Execute Search", 0, 0, 0, const_cast<char*>("pad"));
    EXPECT_EQ(table->getMatchCount(), 0);
}

// The program table and the search field as the layout places them, in a test instance.
class ProgramTableTest : public EditorTest
{
protected:
    static constexpr const char* kLayout = R"(<Layout>
  <CFrame Size="0 0 400 300">
    <CViewContainer Size="0 0 400 300">
      <CSearchFieldContainer Size="0 0 200 20">
        <CSearchEdit Size="0 0 150 20" Parameter="Internal/Search Edit"/>
        <CSearchRecentMenu Size="150 0 170 20" Parameter="Internal/Search Recent" Inset="1 2 3 4" Align="Bottom"/>
        <CSearchClearButton Size="170 0 190 20" Parameter="Internal/Search Clear"/>
      </CSearchFieldContainer>
      <CProgramTable Size="0 20 400 276" Parameter="Program List" PostfixParameter="Program Category List"
                     RowCount="32" ColCount="4" FirstIndex="0" Transparent="false" PrefixWidth="24"/>
    </CViewContainer>
  </CFrame>
</Layout>)";

    void SetUp() override
    {
        EditorTest::SetUp();
        plugIn->programsAreChunks(true);
        name(plugIn.get(), "A");
        editor = makeEditor(kLayout);
        ASSERT_TRUE(editor->open(nullptr));
        table = findTable(editor);
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override
    {
        COptionMenu::setChooser(nullptr);
        CFrame::setDragHandler(nullptr);
        draggedItems.clear();
        if (second)
        {
            second->setEditor(nullptr);
            delete secondEditor;
            second.reset();
        }
        EditorTest::TearDown();
    }
    // Programs named by the instance's letter and their number.
    static void name(GuiPlugIn* instance, const std::string& letter)
    {
        for (int32_t n = 0; n < 128; ++n)
            instance->getProgramWithNumber(n)->setName(letter + std::to_string(n));
    }
    static CProgramTable* findTable(CEditor* of)
    {
        for (const auto& [key, view] : of->getViewMap())
            if (view->isTypeOf("CProgramTable"))
                return static_cast<CProgramTable*>(view);
        return nullptr;
    }
    static CPoint cell(int64_t position) { return CPoint(double(position / 32) * 100 + 60, 20 + double(position % 32) * 8 + 4); }
    static std::string nameOf(GuiPlugIn* instance, int32_t n)
    {
        return instance->getProgramWithNumber(n)->getName();
    }
    // A second instance with its own editor, its frame placed to the right of the first.
    void openSecond()
    {
        second = std::make_unique<GuiPlugIn>();
        second->programsAreChunks(true);
        second->layout = kLayout;
        name(second.get(), "B");
        secondEditor = new CEditor(second.get());
        second->setEditor(secondEditor);
        ASSERT_TRUE(secondEditor->open(nullptr));
        secondEditor->getFrame()->setPosition(CPoint(500, 0));
        secondTable = findTable(secondEditor);
        ASSERT_NE(secondTable, nullptr);
    }
    // The titles of the context menu, "(off)" after a disabled one; the menu then chooses
    // `choice` (a title, "Sort/..." for a sub-menu's) or nothing.
    std::vector<std::string> menuOf(CFrame* frame, int64_t position, const std::string& choice = {},
                                    CButtonState buttons = kRButton)
    {
        std::vector<std::string> titles;
        COptionMenu::setChooser([&](COptionMenu* menu, COptionMenu*& chosen, int32& index) {
            for (int32 i = 0; i < menu->getNbEntries(); ++i)
            {
                CMenuItem* item = menu->getEntry(i);
                const std::string title = item->getTitle();
                if (COptionMenu* sub = item->getSubmenu())
                    for (int32 k = 0; k < sub->getNbEntries(); ++k)
                    {
                        const std::string full = title + "/" + sub->getEntry(k)->getTitle();
                        titles.push_back(full + (sub->getEntry(k)->isEnabled() ? "" : " (off)"));
                        if (full == choice)
                            chosen = sub, index = k;
                    }
                else
                {
                    titles.push_back(item->isSeparator() ? "-" : title + (item->isEnabled() ? "" : " (off)"));
                    if (title == choice)
                        chosen = menu, index = i;
                }
            }
            return chosen != nullptr;
        });
        click(frame, cell(position), buttons);
        COptionMenu::setChooser(nullptr);
        return titles;
    }

    CEditor* editor = nullptr;
    CProgramTable* table = nullptr;
    std::unique_ptr<GuiPlugIn> second;
    CEditor* secondEditor = nullptr;
    CProgramTable* secondTable = nullptr;
};

TEST_F(ProgramTableTest, TheLayoutsTableShowsTheProgramsAndRenamesInPlace)
{
    EXPECT_EQ(table->getEntryCount(), 128);
    EXPECT_EQ(table->getEntries().at(0).prefix, "001");
    EXPECT_EQ(table->getEntries().at(127).prefix, "128");
    EXPECT_EQ(table->getEntry(5), "A5");
    EXPECT_EQ(table->getEntry(127), "A127");
    CFrame* frame = editor->getFrame();

    click(frame, cell(5));
    EXPECT_EQ(plugIn->getProgram(), 0) << "one click selects, it does not choose";
    click(frame, cell(5));
    CEdit* edit = table->getNameEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->getEditText(), "A5");
    typeText(frame, "Warm Pad");
    key(frame, VKEY_RETURN);
    EXPECT_EQ(nameOf(plugIn.get(), 5), "Warm Pad");
    EXPECT_EQ(table->getEntry(5), "Warm Pad");
    EXPECT_FALSE(table->getEntryTextChanged());

    // An empty name leaves the old one; one longer than the bank keeps is cut to fit.
    struct Typed
    {
        std::string text;
        std::string kept;
    };
    const Typed typed[] = {
        {"", "Warm Pad"},
        {std::string(40, 'x'), std::string(kVstMaxProgNameLen - 1, 'x')},
    };
    for (const Typed& name : typed)
    {
        SCOPED_TRACE(name.text);
        click(frame, cell(5));
        ASSERT_TRUE(table->getNameEdit()->isEditing());
        key(frame, VKEY_BACK);
        typeText(frame, name.text.c_str());
        key(frame, VKEY_RETURN);
        EXPECT_EQ(nameOf(plugIn.get(), 5), name.kept);
        EXPECT_EQ(table->getEntry(5), name.kept);
    }
    // A rename is no gesture of the host's.
    EXPECT_TRUE(hostEdits().empty());

    // A double click chooses the program.
    click(frame, cell(9), kLButton | kDoubleClick);
    EXPECT_EQ(plugIn->getProgram(), 9);
    EXPECT_EQ(table->getCurrentIndex(), 9);

    // Moving three pixels after the press drags instead of renaming.
    CFrame::setDragHandler(recordDrag);
    mouseDown(frame, cell(9));
    mouseMoved(frame, cell(9) + CPoint(0, 3));
    mouseUp(frame, cell(9) + CPoint(0, 3));
    EXPECT_FALSE(table->getNameEdit()->isEditing());
    ASSERT_EQ(draggedItems.size(), 1u);
    const auto& items = draggedItems[0];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].first, CDropSource::kText);
    EXPECT_EQ(items[0].second, plugIn->getCopyHeader(kInternalProgramList) + "\n9\tA9");
    EXPECT_EQ(items[1].first, CDropSource::kFilePath);
    EXPECT_TRUE(std::filesystem::exists(items[1].second));
}

TEST_F(EditorTest, TheFactoryReadsATablesLayout)
{
    CEditor* editor = makeEditor(R"(<Layout>
  <CFrame Size="0 0 400 300">
    <CTable Size="0 0 400 256" Parameter="Program List" FirstIndex="64" RowCount="16" ColCount="4"
            PrefixWidth="30" PostfixWidth="40" PostfixLength="8" EntryLength="5" Style="RowLines ColLines"/>
  </CFrame>
</Layout>)");
    ASSERT_TRUE(editor->open(nullptr));
    CTable* table = nullptr;
    for (const auto& [key, view] : editor->getViewMap())
        if (view->isTypeOf("CTable"))
            table = static_cast<CTable*>(view);
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->isTypeOf("CProgramTable"));
    EXPECT_EQ(table->getSelectTag(), kInternalProgramList);
    EXPECT_EQ(table->getEntryCount(), 64);
    EXPECT_EQ(table->getEntries().front().prefix, "065");
    EXPECT_EQ(table->getEntries().back().prefix, "128");
    EXPECT_EQ(table->getEntry(64).size(), std::min<size_t>(5, plugIn->getProgramWithNumber(64)->getName().size()));
    EXPECT_EQ(table->getRowHeight(), 16);
    // Lines take their width off each cell.
    EXPECT_EQ(table->getIndexRect(17, table->getViewSize()), CRect(100, 16, 199, 31));
    EXPECT_FALSE(table->hasTag(kParameterInvalidIndex));
    EXPECT_FALSE(table->hasTag(0));
}

TEST_F(ProgramTableTest, TheMenuOffersWhatThePlugInCanDoAndCopyPastesIntoAnotherInstance)
{
    openSecond();
    CFrame* frame = editor->getFrame();
    Clipboard(false).clear();
    const std::vector<std::string> one = {"Open...", "Save as Single Programs...", "-", "Copy", "Paste (off)",
                                          "Init", "Select All", "-", "Sort/By Name Ascending",
                                          "Sort/By Name Descending", "Sort/By Category Ascending",
                                          "Sort/By Category Descending"};
    EXPECT_EQ(menuOf(frame, 3), one);
    EXPECT_EQ(table->selectedPositions(), (std::vector<int32_t>{3}));
    // Several selected: the click on one of them keeps them all.
    click(frame, cell(7), kLButton | kControl);
    EXPECT_EQ(menuOf(frame, 7, "Copy"), one);
    EXPECT_EQ(table->selectedPositions(), (std::vector<int32_t>{3, 7}));

    // Another instance pastes both from its program 10 on.
    std::vector<std::string> pasted = one;
    pasted[4] = "Paste";
    EXPECT_EQ(menuOf(secondEditor->getFrame(), 10, "Paste"), pasted);
    EXPECT_EQ(nameOf(second.get(), 10), "A3");
    EXPECT_EQ(nameOf(second.get(), 11), "A7");
    EXPECT_EQ(nameOf(second.get(), 12), "B12");
    EXPECT_EQ(secondTable->getEntry(11), "A7");

    // Sorting and Select All act on the selection.
    menuOf(frame, 7, "Sort/By Name Descending");
    EXPECT_EQ(nameOf(plugIn.get(), 3), "A7");
    EXPECT_EQ(nameOf(plugIn.get(), 7), "A3");
    menuOf(frame, 0, "Select All");
    EXPECT_EQ(table->selectedPositions().size(), 128u);
    // Init on the one program chosen by the menu's click.
    menuOf(frame, 100, "Select All");
    click(frame, cell(2));
    menuOf(frame, 2, "Init");
    EXPECT_EQ(nameOf(plugIn.get(), 2), "Init Program");
    EXPECT_EQ(nameOf(plugIn.get(), 3), "A7");
}

TEST_F(ProgramTableTest, DragsPasteIntoAnotherInstanceAndExchangeOrCopyWithinOne)
{
    openSecond();
    CFrame* frame = editor->getFrame();
    CFrame* other = secondEditor->getFrame();
    // From A's program 4 to B's program 20: B's frame stands 500 pixels to the right.
    auto dragFromTo = [&](int64_t from, CPoint to, CButtonState modifiers) {
        click(frame, cell(from));
        ModalScript script;
        script.move(to, kLButton | modifiers).then([&, to, modifiers](CFrame* f) {
            CPoint at = to;
            f->onMouseUp(at, kLButton | modifiers);
        });
        mouseDown(frame, cell(from));
        mouseMoved(frame, cell(from) + CPoint(4, 0), kLButton | modifiers);
    };
    dragFromTo(4, cell(20) + CPoint(500, 0), 0);
    EXPECT_EQ(nameOf(second.get(), 20), "A4");
    EXPECT_EQ(nameOf(second.get(), 4), "B4") << "another instance's drop moves nothing there";
    EXPECT_EQ(nameOf(plugIn.get(), 4), "A4");
    EXPECT_EQ(secondTable->selectedPositions(), (std::vector<int32_t>{20}));
    EXPECT_EQ(secondTable->getDragHighlightIndex(), CTable::kInvalidIndex);
    EXPECT_EQ(other->getCursor(), kCursorDefault);

    // Within one table the two exchange places; with Alt the program is copied.
    dragFromTo(4, cell(8), 0);
    EXPECT_EQ(nameOf(plugIn.get(), 8), "A4");
    EXPECT_EQ(nameOf(plugIn.get(), 4), "A8");
    dragFromTo(8, cell(9), kAlt);
    EXPECT_EQ(nameOf(plugIn.get(), 9), "A4");
    EXPECT_EQ(nameOf(plugIn.get(), 8), "A4");
    EXPECT_EQ(nameOf(plugIn.get(), 4), "A8");
    EXPECT_EQ(table->selectedPositions(), (std::vector<int32_t>{9}));
}

TEST_F(ProgramTableTest, TheCursorSaysWhetherADropIsTakenAndBadDropsChangeNothing)
{
    CFrame* frame = editor->getFrame();
    const std::string header = plugIn->getCopyHeader(kInternalProgramList);
    auto* own = new CDragContainer;
    own->addItem(CDragContainer::kText, header + "\n4\tA4");
    frame->setCurrentMouseButtons(kLButton | kAlt);
    table->onDragEnter(own, cell(10));
    EXPECT_EQ(frame->getCursor(), kCursorCopy);
    table->onDragMove(own, cell(10));
    EXPECT_EQ(table->getDragHighlightIndex(), 10);
    frame->setCurrentMouseButtons(kLButton);
    table->onDragMove(own, cell(11));
    EXPECT_EQ(frame->getCursor(), kCursorDefault);
    EXPECT_EQ(table->getDragHighlightIndex(), 11);
    table->onDragLeave(own, cell(11));
    EXPECT_EQ(table->getDragHighlightIndex(), CTable::kInvalidIndex);
    EXPECT_EQ(frame->getCursor(), kCursorNotAllowed);
    own->forget();

    // Foreign text, a file that is no preset, a missing file, and three programs onto the
    // last two places.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("morva-table-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string notes = (folder / "notes.fxp").string();
    std::ofstream(notes) << "not a preset";
    std::string preset;
    {
        std::unique_ptr<char[]> files, text;
        const int32_t programs[] = {1, 2, 3};
        ASSERT_TRUE(plugIn->GetNewDragStartInfo(-1, kInternalProgramList, programs, 3, files, text));
        ASSERT_NE(files, nullptr);
        preset = files.get();
    }
    struct Case
    {
        std::vector<std::pair<CDragContainer::Type, std::string>> items;
        int64_t target;
    };
    const Case cases[] = {
        {{{CDragContainer::kText, "some words"}}, 10},
        {{{CDragContainer::kFile, notes}}, 10},
        {{{CDragContainer::kFile, (folder / "missing.fxp").string()}}, 10},
        {{{CDragContainer::kFile, preset}, {CDragContainer::kFile, preset}, {CDragContainer::kFile, preset}}, 126},
    };
    table->selectEntry(40, CTable::kReplaceSelection);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.items.front().second);
        auto* drag = new CDragContainer;
        for (const auto& [type, data] : test.items)
            drag->addItem(type, data);
        EXPECT_FALSE(table->onDrop(drag, cell(test.target)));
        drag->forget();
        for (int32_t n : {10, 126, 127})
            EXPECT_EQ(nameOf(plugIn.get(), n), "A" + std::to_string(n));
        EXPECT_EQ(table->selectedPositions(), (std::vector<int32_t>{40}));
        EXPECT_EQ(table->getDragHighlightIndex(), CTable::kInvalidIndex);
        EXPECT_FALSE(std::filesystem::exists(folder / "missing.fxp"));
    }
    // Two fit there.
    auto* drag = new CDragContainer;
    drag->addItem(CDragContainer::kFile, preset);
    drag->addItem(CDragContainer::kFile, preset);
    frame->setCurrentMouseButtons(kLButton | kAlt);
    EXPECT_TRUE(table->onDrop(drag, cell(126)));
    EXPECT_EQ(nameOf(plugIn.get(), 127), "A1");
    EXPECT_EQ(table->selectedPositions(), (std::vector<int32_t>{126, 127}));
    drag->forget();

    // A preset file from the library, as the file browser hands it, goes in like a program.
    plugIn->setProgram(60);
    plugIn->setProgramName(const_cast<char*>("From The Library"));
    const std::string library = (folder / "From The Library.fxp").string();
    ASSERT_TRUE(plugIn->saveFile(true, library));
    plugIn->setProgram(0);
    auto* file = new CDragContainer;
    file->addItem(CDragContainer::kFile, library);
    frame->setCurrentMouseButtons(kLButton);
    EXPECT_TRUE(table->onDrop(file, cell(30)));
    EXPECT_EQ(nameOf(plugIn.get(), 30), "From The Library");
    EXPECT_EQ(table->getEntry(30), "From The Library");
    file->forget();
    std::filesystem::remove_all(folder);
}

TEST_F(ProgramTableTest, TheSearchFieldDimsTheTableAndKeepsTenRecentSearches)
{
    CFrame* frame = editor->getFrame();
    CSearchFieldContainer* field = nullptr;
    for (const auto& [key, view] : editor->getViewMap())
        if (view->isTypeOf("CSearchFieldContainer"))
            field = static_cast<CSearchFieldContainer*>(view);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->getSearchEdit(), nullptr);
    ASSERT_NE(field->getRecentMenu(), nullptr);
    ASSERT_TRUE(field->getRecentMenu()->isTypeOf("CMenu")) << "drawn as the editor's menus are";
    const auto* recentMenu = static_cast<CMenu*>(field->getRecentMenu());
    EXPECT_EQ(recentMenu->getInsetRect(), (CAbsRect{1, 2, 3, 4}));
    EXPECT_EQ(recentMenu->getVerticalTextAlign(), 64);
    ASSERT_NE(field->getClearButton(), nullptr);
    EXPECT_FALSE(field->getClearButton()->isVisible());
    plugIn->getProgramWithNumber(12)->setName("Soft Pad");
    plugIn->getProgramWithNumber(40)->setName("pad two");
    plugIn->valueListChanged(kInternalProgramList);

    auto search = [&](const char* text) {
        click(frame, CPoint(50, 10));
        key(frame, VKEY_BACK);
        typeText(frame, text);
        key(frame, VKEY_RETURN);
    };
    auto recents = [&] {
        std::vector<std::string> titles;
        for (int32 i = 0; i < field->getRecentMenu()->getNbEntries(); ++i)
            titles.push_back(field->getRecentMenu()->getEntry(i)->getTitle());
        return titles;
    };
    search("PAD");
    EXPECT_EQ(table->getMatchCount(), 2);
    EXPECT_TRUE(table->getEntries()[12].matchesSearch);
    EXPECT_FALSE(table->getEntries()[13].matchesSearch);
    EXPECT_EQ(field->getReceiverCount(), 1u);
    EXPECT_TRUE(field->getClearButton()->isVisible());
    // The eleventh distinct search pushes the oldest out; the same text in any case moves up.
    for (int i = 1; i <= 10; ++i)
        search(("a" + std::to_string(i)).c_str());
    search("A5");
    EXPECT_EQ(recents(), (std::vector<std::string>{"Recent Searches", "A5", "a10", "a9", "a8", "a7", "a6", "a4",
                                                   "a3", "a2", "a1"}));
    EXPECT_FALSE(field->getRecentMenu()->getEntry(0)->isEnabled());

    // A recent search chosen searches again.
    COptionMenu::setChooser([](COptionMenu* menu, COptionMenu*& chosen, int32& index) {
        chosen = menu;
        index = 10;
        return true;
    });
    click(frame, CPoint(160, 10));
    COptionMenu::setChooser(nullptr);
    EXPECT_STREQ(field->getSearchEdit()->getText(), "a1");
    EXPECT_EQ(table->getMatchCount(), 38) << "1, 10 to 19 but the renamed 12, 100 to 127";

    // The clear button empties the text, hides itself and undims all.
    click(frame, CPoint(180, 10));
    EXPECT_STREQ(field->getSearchEdit()->getText(), "");
    EXPECT_FALSE(field->getClearButton()->isVisible());
    EXPECT_EQ(table->getMatchCount(), 0);
    EXPECT_EQ(recents().size(), 11u);
}

TEST(SearchField, WithNoListBesideItItSearchesForNobody)
{
    CFrame* frame = new CFrame(CRect(0, 0, 300, 100), nullptr, nullptr);
    auto* field = new CSearchFieldContainer(CRect(0, 0, 200, 20), frame, nullptr);
    auto* edit = new CSearchEdit(CRect(0, 0, 150, 20), nullptr, kInternalSearchEdit);
    field->addView(edit);
    frame->addView(field);
    click(frame, CPoint(50, 10));
    typeText(frame, "pad");
    key(frame, VKEY_RETURN);
    EXPECT_STREQ(edit->getText(), "pad");
    EXPECT_EQ(field->getReceiverCount(), 0u);
    frame->forget();
}
} // namespace gui_test

namespace gui_test
{
namespace
{
// A program started here whose output is collected while the frame goes on answering X.
class Reader
{
public:
    explicit Reader(std::vector<std::string> args)
    {
        int out[2] = {-1, -1};
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output = out[0];
        fcntl(output, F_SETFL, O_NONBLOCK);
    }
    ~Reader()
    {
        if (pid > 0 && !exited)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            close(output);
    }
    // True once the program ended.
    bool poll()
    {
        char buffer[4096];
        for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        if (!exited && pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
        {
            exited = true;
            for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;)
                text.append(buffer, size_t(n));
        }
        return exited || pid <= 0;
    }

    std::string text;

private:
    pid_t pid = -1;
    int output = -1;
    bool exited = false;
};
} // namespace

// Copy in the table's menu puts the programs' text on the CLIPBOARD, where another X client
// reads it.
TEST_F(EditorTest, ATablesCopyIsReadByAnotherProgram)
{
    XServer server;
    if (!server.available())
        GTEST_SKIP() << "no X server: " << server.reason();
    if (system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xclip is not installed";
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    plugIn->programsAreChunks(true);
    plugIn->getProgramWithNumber(6)->setName("Glass Bells");
    CEditor* editor = makeEditor(R"(<Layout>
  <CFrame Size="0 0 400 300">
    <CProgramTable Size="0 0 400 256" Parameter="Program List" RowCount="32" ColCount="4"/>
  </CFrame>
</Layout>)");
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(uintptr_t(window))));
    CFrame* frame = editor->getFrame();
    ASSERT_FALSE(frame->isHeadless());
    COptionMenu::setChooser([](COptionMenu* menu, COptionMenu*& chosen, int32& index) {
        for (int32 i = 0; i < menu->getNbEntries(); ++i)
            if (std::string(menu->getEntry(i)->getTitle()) == "Copy")
                chosen = menu, index = i;
        return chosen != nullptr;
    });
    click(frame, CPoint(50, 6 * 8 + 4), kRButton);
    COptionMenu::setChooser(nullptr);
    {
        Reader reader({"xclip", "-o", "-selection", "clipboard"});
        for (int i = 0; i < 400 && !reader.poll(); ++i)
        {
            frame->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(reader.text, plugIn->getCopyHeader(kInternalProgramList) + "\n6\tGlass Bells");
    }
    editor->close();
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
}
} // namespace gui_test
