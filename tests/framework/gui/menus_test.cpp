/*
 * Checks how menus build and number their entries, draw their current title and turn a choice into
 * a value, first on a bare frame and then in editors made from a layout and bound to parameters.
 * No pop-up is worked by hand: a chooser set on COptionMenu plays the user, naming the menu and
 * index picked or returning false for a dismissal. That chooser is shared by the whole class, so
 * both fixtures clear it after each test. Entries and drawing calls are turned into text, which
 * the tests compare.
 */
#include "cindexedmenu.h"
#include "cmenu.h"
#include "displayconverterlist.h"
#include "editortestsupport.h"
#include "internalparameters.h"

using namespace VSTGUI;

namespace gui_test
{
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
// The titles of a menu's entries, a sub-menu as "title>" followed by its own in brackets.
std::string outline(const COptionMenu* menu)
{
    // A checked entry gets a star after its title, and sub-menus are written by recursion, as in
    // "Plain, Sort>[Up, Down*], Last".
    std::string text;
    for (const CMenuItem* item : menu->getItems())
    {
        if (!text.empty())
            text += ", ";
        text += item->isSeparator() ? std::string("-") : item->getTitle();
        if (item->isChecked())
            text += "*";
        if (item->getSubmenu())
            text += ">[" + outline(item->getSubmenu()) + "]";
    }
    return text;
}

// Pictures drawn with their source offsets, and texts, in one redraw of the frame.
harness::Log drawn(CFrame* frame)
{
    // Lives only in this call, so the frame must let go of it again before the function returns.
    CDrawLog calls;
    frame->setDrawLog(&calls);
    frame->renderToImage();
    frame->setDrawLog(nullptr);
    harness::Log seen;
    // A picture becomes its name and vertical source offset, as in "menu.png 20", and a text
    // stands as it is. Other kinds of calls are left out.
    for (const CDrawCall& call : calls)
        if (call.kind == CDrawCall::kBitmap)
            seen.push_back(call.text + " " + std::to_string(int(call.offset.y)));
        else if (call.kind == CDrawCall::kString)
            seen.push_back(call.text);
    return seen;
}

// A frame with a recording editor and listener, on which a test places its menus.
class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override { frame = new CFrame(CRect(0, 0, 200, 100), nullptr, &editor); }
    void TearDown() override
    {
        // The chooser outlives the test that set it, and one of them captures a local variable by
        // reference, so it must not stay behind.
        COptionMenu::setChooser(nullptr);
        frame->forget();
    }
    template <class Menu = CMenu> Menu* add(int32 style = 0, bool hierarchic = false)
    {
        // Each menu made here has tag 3 and the same rectangle, so a test that adds several in
        // turn removes the old one when clicks or drawing matter.
        auto* menu = new Menu(CRect(0, 0, 100, 20), &listener, 3, nullptr, nullptr, style | kNoFrame);
        // Set before a test adds entries, because it decides whether a title such as "Sort/Up" is
        // split into a sub-menu.
        menu->setIsHierarchic(hierarchic);
        frame->addView(menu);
        return menu;
    }

    harness::RecordingEditor editor;
    harness::RecordingListener listener;
    CFrame* frame = nullptr;
};
} // namespace

TEST_F(MenuTest, PathTitlesMakeOneLevelOfSubMenusAndTheValueCountsEveryLeaf)
{
    // The leaves are numbered in order through the sub-menus: the two under Sort are 0 and 1,
    // Rename 2, the separator 3, the one under Tools 4 and Load/Save 5. An entry that opens a
    // sub-menu has no number of its own. Only the first slash splits a title, so "Export/As Text"
    // stays whole.
    CMenu* menu = add(0, true);
    menu->addEntry("Sort/By Name Ascending");
    menu->addEntry("Sort/By Name Descending");
    menu->addEntry("Rename", 0);
    menu->addEntry("-");
    menu->addEntry("Tools/Export/As Text", 0);
    menu->addEntry("\"Load/Save\"");
    EXPECT_EQ(outline(menu), "Sort>[By Name Ascending, By Name Descending], Rename, -, Tools>[Export/As Text], Load/Save")
        << "a plain title goes to the end whatever the index; quotes keep a slash";
    EXPECT_EQ(menu->getLeafCount(), 6);

    struct Leaf
    {
        float value;
        const char* path;
    };
    for (const Leaf& leaf : {Leaf{0, "Sort/By Name Ascending"}, {1, "Sort/By Name Descending"}, {2, "Rename"},
                             {3, ""}, {4, "Tools/Export/As Text"}, {5, "Load/Save"}, {6, ""}, {-1, ""}})
    {
        // Numbers outside the leaves, such as 6 and -1, are stored as given and not clamped; like
        // the separator, they just draw no title.
        menu->setValue(leaf.value);
        EXPECT_EQ(menu->getValue(), leaf.value);
        const harness::Log shown = drawn(frame);
        EXPECT_EQ(shown.empty() ? "" : shown.front(), leaf.path) << leaf.value;
        std::string path;
        // An empty path marks a number without a title to show, for which the search is not tried.
        if (*leaf.path)
        {
            EXPECT_TRUE(menu->searchTopToBottom(path, long(leaf.value), false));
            EXPECT_EQ(path, leaf.path);
        }
    }
    // From a sub-menu's current entry back to the flat number.
    auto* tools = static_cast<CMenu*>(menu->getEntry(3)->getSubmenu());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->getParentMenu(), menu);
    EXPECT_EQ(tools->getTopMenu(), menu);
    // Calls the base class's setValue by name, which stores the number and passes by any handling
    // the menus add. Entry 0 of Tools must then come out as 4, after the two leaves of Sort,
    // Rename and the separator.
    tools->CControl::setValue(0);
    std::string path;
    EXPECT_EQ(tools->searchBottomToTop(path), 4);
    EXPECT_EQ(path, "Tools/Export/As Text");
}

TEST_F(MenuTest, CheckMovesTheOneMarkAndMultipleCheckTogglesOnlyTheUsersChoice)
{
    // Plays a user who picks the second entry of the menu that was opened.
    COptionMenu::setChooser(
        [](COptionMenu* top, COptionMenu*& chosen, int32& index)
        {
            chosen = top;
            index = 1;
            return true;
        });
    struct Case
    {
        int32 style;
        const char* afterValue2;
        const char* afterChoosing1;
    };
    for (const Case& c : {Case{0, "A, B, C", "A, B, C"}, Case{kCheckStyle, "A, B, C*", "A, B*, C"},
                          Case{kMultipleCheckStyle | kCheckStyle, "A*, B, C", "A*, B*, C"}})
    {
        CMenu* menu = add(c.style);
        for (const char* title : {"A", "B", "C"})
            menu->addEntry(title);
        // Without a check style this mark doesn't show. With kCheckStyle the value 2 moves it on
        // to C, while kMultipleCheckStyle leaves it on A, since values set by the program touch no
        // marks there.
        menu->checkEntry(0, true);
        menu->setValue(2);
        // Setting the same value again must not disturb the marks.
        menu->setValue(2);
        EXPECT_EQ(outline(menu), c.afterValue2) << c.style;
        menu->popup();
        EXPECT_EQ(outline(menu), c.afterChoosing1) << c.style;
        EXPECT_EQ(menu->getValue(), 1.f);
        // The plug-in's answer to the choice comes back as a value.
        menu->setValue(1);
        // If the returning value toggled like a choice, the mark just set on B would be gone in
        // the multiple style.
        EXPECT_EQ(outline(menu), c.afterChoosing1) << c.style;
        frame->removeView(menu);
    }
}

TEST_F(MenuTest, AChoiceInASubMenuReportsTheFlatLeafNumber)
{
    CMenu* menu = add(kCheckStyle, true);
    for (const char* title : {"Plain", "Sort/Up", "Sort/Down", "Last"})
        menu->addEntry(title);
    // Entry 1 of the top menu is Sort, since its two titles share one sub-menu.
    auto* sort = menu->getEntry(1)->getSubmenu();
    COptionMenu::setChooser(
        [&](COptionMenu*, COptionMenu*& chosen, int32& index)
        {
            // Index 1 counts within Sort and means Down. With Plain as 0 and Up as 1, its flat
            // number is 2, which is what the listener must hear.
            chosen = sort;
            index = 1;
            return true;
        });
    harness::click(frame, CPoint(10, 10));
    EXPECT_EQ(menu->getValue(), 2.f);
    EXPECT_EQ(listener.log, (harness::Log{"begin 3", "valueChanged 3 2", "end 3"}));
    EXPECT_EQ(outline(menu), "Plain, Sort>[Up, Down*], Last");
    EXPECT_EQ(drawn(frame), (harness::Log{"Sort/Down"}));

    // Dismissed: nothing reported.
    COptionMenu::setChooser([](COptionMenu*, COptionMenu*&, int32&) { return false; });
    listener.log.clear();
    harness::click(frame, CPoint(10, 10));
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(MenuTest, TheWheelStepsThroughTheLeavesWithinTheMenu)
{
    CMenu* menu = add(0, true);
    for (const char* title : {"A", "Sub/B", "Sub/C", "D"})
        menu->addEntry(title);
    // One unit of wheel distance moves one leaf.
    menu->setWheelInc(1);
    struct Turn
    {
        float distance;
        CButtonState buttons;
        float value;
    };
    // Each turn goes on from the last value: 2 + 5 stops at the last leaf, 3, and 3 - 10 stops at
    // 0. With Shift a turn counts a tenth, so 0 becomes 0.1.
    for (const Turn& turn : {Turn{1, 0, 1}, {1, 0, 2}, {5, 0, 3}, {-10, 0, 0}, {1, kShift, 0.1f}})
    {
        harness::wheel(frame, CPoint(10, 10), turn.distance, turn.buttons);
        EXPECT_FLOAT_EQ(menu->getValue(), turn.value) << turn.distance;
    }
    menu->setWheelChoosing(false);
    // Clears what the earlier turns logged, so that an empty log proves this last turn did
    // nothing.
    listener.log.clear();
    harness::wheel(frame, CPoint(10, 10), 1);
    EXPECT_TRUE(listener.log.empty());
}

TEST_F(MenuTest, ThePressedLookIsTheLowerHalfOfTheBackgroundWithoutAClickedPicture)
{
    harness::MemoryResources resources;
    // Two pictures of 20 rows, one below the other, for a menu 20 high: the lower half starts at
    // offset 20.
    resources.add("menu.png", harness::filmStrip(100, 20, {CColor{1, 2, 3, 255}, CColor{4, 5, 6, 255}}));
    auto* background = new CBitmap(CResourceDescription("menu.png"));
    // kNoTextStyle keeps the title "A" out of the drawing log, which then holds just the
    // background.
    auto* menu = new CMenu(CRect(0, 0, 100, 20), &listener, 3, background, nullptr, kNoTextStyle);
    // The menu goes on drawing the picture, so it must hold a reference of its own by now.
    background->forget();
    frame->addView(menu);
    menu->addEntry("A");
    EXPECT_EQ(drawn(frame), (harness::Log{"menu.png 0"}));
    // Having the focus is enough for the pressed look; no click is needed.
    frame->setFocusView(menu);
    EXPECT_EQ(drawn(frame), (harness::Log{"menu.png 20"}));
    menu->setStyle(kNoDrawStyle);
    EXPECT_EQ(drawn(frame), harness::Log{});
}

TEST_F(MenuTest, AnIndexedMenuSelectsByTheEntriesValues)
{
    auto* menu = add<CIndexedMenu>();
    // Index -1 appends. A name of dashes turns into a separator, and the entry without a name is
    // not listed, though it keeps position 2 and its value 5.
    for (const auto& [value, name] : {std::pair{0.f, "zero"}, {2.f, "----"}, {5.f, ""}})
        menu->addIndex(-1, value, name);
    menu->addAllEntries();
    EXPECT_EQ(outline(menu), "zero, -");
    struct Case
    {
        float wanted;
        float position;
    };
    menu->setValue(0);
    // 1.5 goes to position 1, whose value 2 is nearest. 6 lands there too and not on the unlisted
    // 5, which is selected only by its exact value. NAN is close to nothing and leaves the
    // position at 2, where the case before it put it.
    for (const Case& c : {Case{1.5f, 1}, {6, 1}, {-3, 0}, {5, 2}, {NAN, 2}})
    {
        menu->setIndexedValue(c.wanted);
        EXPECT_EQ(menu->getValue(), c.position) << c.wanted;
    }
    EXPECT_EQ(menu->getIndexedValue(), 5.f);
    // The base class's setValue takes the position as it is, even though only 0 to 2 exist.
    menu->CControl::setValue(3);
    EXPECT_EQ(menu->getIndexedValue(), 0.f) << "a position beyond the entries";
    EXPECT_EQ(menu->getValueForIndex(7), 0.f);
    EXPECT_EQ(menu->getNameForIndex(-1), "");

    auto* grown = add<CIndexedMenu>();
    // Writing to index 5 of an empty menu fills 0 to 4 with nameless entries of value 0, which
    // makes six. The index kMaxEntries is one too far and is ignored.
    grown->addIndex(5, 9, "last");
    grown->addIndex(CIndexedMenu::kMaxEntries, 1, "far");
    ASSERT_EQ(grown->getValueCount(), 6);
    for (long i = 0; i < 5; ++i)
        EXPECT_TRUE(grown->getNameForIndex(i).empty() && grown->getValueForIndex(i) == 0) << i;
    EXPECT_EQ(grown->getValueForIndex(5), 9.f);
}

// Menus in a real layout, bound to two rows that both run from 0 to 2 in three steps, one with
// names for its values and one without.
class MenuBindingTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // Comes first, because the lines below already use the plug-in's parameters.
        EditorTest::SetUp();
        // Row 6 shows its three values as names.
        ParameterType* row = plugIn->getParameterType(6);
        row->setMaxValue(2);
        row->setStepCount(3);
        auto* names = new DisplayConverterList;
        for (const auto& [index, name] : {std::pair{0, "Saw"}, {1, "Square"}, {2, "Noise"}})
            names->addEntry(uint64_t(index), name);
        row->setDisplayConverter(names);
        // The row keeps the converter, so only the reference from new is dropped.
        names->forget();
        // Row 7 has numbers only.
        ParameterType* numbers = plugIn->getParameterType(7);
        numbers->setMaxValue(2);
        numbers->setStepCount(3);
    }
    void TearDown() override
    {
        COptionMenu::setChooser(nullptr);
        EditorTest::TearDown();
    }
};

TEST_F(MenuBindingTest, MenusListTheRowsTextsOrItsNumbersAndAnIndexedMenuSendsItsEntrysValue)
{
    // The indexed menu's first entry has no name and takes the row's text for 2, "Noise". Its last
    // entry has no value and is dropped, which leaves two.
    auto* editor = makeEditor(R"(<L><CFrame Size="0 0 300 100">
        <CMenu Size="0 0 60 20" Parameter="Row 6" Part="0" Align="Center Bottom" Inset="1 2 3 4"/>
        <CMenu Size="70 0 60 20" Parameter="Row 7" Part="0"/>
        <CIndexedMenu Size="140 0 60 20" Parameter="Row 6" Part="0">
          <Entry Value="2"/><Entry Value="0" Name="First"/><Entry Name="no value"/>
        </CIndexedMenu>
        <CMenu Size="210 0 60 20" Parameter="Internal/Edit" Part="0"/>
      </CFrame></L>)");
    ASSERT_TRUE(editor->open(nullptr));
    CMenu* named = nullptr;
    CIndexedMenu* indexed = nullptr;
    // CIndexedMenu is tried first, so that an indexed menu can't end up in `named` whatever its
    // base class is.
    for (CView* view : viewsAt(editor, 6))
        if (auto* menu = dynamic_cast<CIndexedMenu*>(view))
            indexed = menu;
        else
            named = dynamic_cast<CMenu*>(view);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(outline(named), "Saw, Square, Noise");
    EXPECT_EQ(named->getInsetRect(), (CAbsRect{1, 2, 3, 4}));
    EXPECT_EQ(named->getVerticalTextAlign(), kBottom);
    EXPECT_EQ(named->getHoriAlign(), kCenterText);
    auto* numbers = onlyView<CMenu>(editor, 7);
    ASSERT_NE(numbers, nullptr);
    char zero[256] = {};
    plugIn->getValueDisplayForRealValue(7, 0, zero);
    EXPECT_EQ(numbers->getNbEntries(), 3);
    EXPECT_STREQ(numbers->getEntry(0)->getTitle(), zero) << "the row's own display of its numbers";
    EXPECT_EQ(outline(indexed), "Noise, First");
    EXPECT_EQ(indexed->getValueCount(), 2);

    // A choice of the indexed menu's first entry sends the value it carries.
    COptionMenu::setChooser(
        [](COptionMenu* top, COptionMenu*& chosen, int32& index)
        {
            chosen = top;
            index = 0;
            return true;
        });
    // The point lies in the indexed menu, which spans 140 to 200. Position 0 there carries 2, so
    // the parameter must get 2 and not 0, and the other menu on the row follows.
    harness::click(editor->getFrame(), CPoint(150, 10));
    EXPECT_EQ(plugIn->getValueReal(0, 6), 2.f);
    EXPECT_EQ(named->getValue(), 2.f);
    // The plug-in's value selects the entry carrying it.
    plugIn->setValueRealFromGUI(0, 6, 0);
    EXPECT_EQ(indexed->getValue(), 1.f);
    // A further update must translate the value again: the parameter holds 0, but the entry that
    // carries it is at position 1.
    editor->updateControls();
    EXPECT_EQ(indexed->getValue(), 1.f);

    auto* commands = onlyView<CMenu>(editor, kInternalEdit);
    ASSERT_NE(commands, nullptr);
    EXPECT_FALSE(commands->getWheelChoosing()) << "no command runs by a wheel turn";
    EXPECT_TRUE(named->getWheelChoosing());
    editor->close();
}
} // namespace gui_test
