// Checks of the compiled-in editor layout on the real instrument, without an editor: what
// the editor would silently get wrong (a control bound to nothing, a control that stops
// following automation when another part is shown, a missing picture) fails here instead.
#include "bundlebitmap.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvavocabulary.h"
#include "morvatestsupport.h"
#include "parametertype.h"
#include "resources.h"
#include "xmlhelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Tree = std::unique_ptr<ezxml, void (*)(ezxml_t)>;

struct ArtEntry
{
    std::string file;
    int width = 0;
    int height = 0;
    int frames = 1;
    std::vector<int> glyphWidths;
};

std::map<std::string, ArtEntry> readManifest()
{
    std::map<std::string, ArtEntry> entries;
    std::ifstream file(MORVA_EDITOR_ART_MANIFEST);
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        ArtEntry entry;
        fields >> name >> entry.file >> entry.width >> entry.height >> entry.frames;
        if (!fields)
            continue;
        std::string skipped, widths;
        for (int i = 0; i < 5; ++i)
            fields >> skipped;
        if (fields >> widths)
        {
            std::istringstream list(widths);
            for (std::string width; std::getline(list, width, ',');)
                entry.glyphWidths.push_back(std::stoi(width));
        }
        entries[name] = entry;
    }
    return entries;
}

std::string attribute(ezxml_t element, const char* name)
{
    std::string value;
    XMLGetStringProp(element, name, value);
    return value;
}

// Every element below `element`, in document order.
void collect(ezxml_t element, std::vector<ezxml_t>& into)
{
    for (ezxml_t child = XMLGetFirstChild(element); child; child = XMLGetNextChild(child))
    {
        into.push_back(child);
        collect(child, into);
    }
}

// The elements that show one frame of their background's strip at a time.
const std::set<std::string> kFilmStrips = {"CAnimKnob",    "CMaskedKnob", "CMovieButton",      "CButton",
                                           "CRadioButton", "CMaskedButton", "CMaskedRadioButton"};

// The elements through which a value is edited: knobs, sliders, buttons, menus and fields.
const std::set<std::string> kEditing = {
    "CAnimKnob",     "CVerticalKnob",   "CHorizontalKnob",   "CAlwaysCircularKnob",   "CMaskedKnob",
    "CKickButton",   "CButton",         "CMovieButton",      "CMaskedButton",         "CRadioButton",
    "CMaskedRadioButton", "CIncButton", "CDecButton",        "CRockerSwitch",         "CHorizontalSlider",
    "CVerticalSlider", "CAnimSlider",   "CHorizontalAnimSlider", "CVerticalAnimSlider", "CMenu",
    "CIndexedMenu",  "COptionMenu",     "CEdit",             "CSliderDisplay"};

// Graphic editors bind their rows in child elements (a stage's directions, a step's values).
const std::set<std::string> kGraphicEditors = {"CEnvelope", "CStepSequencer", "CShapeDisplay"};

class EditorLayoutTest : public MorvaTest
{
protected:
    void SetUp() override
    {
        MorvaTest::SetUp();
        layout.reset(morva->openXML("morva_editor.xml"));
        ASSERT_NE(layout, nullptr) << "the layout is compiled in and parses";
        // The views: everything inside the frame (bitmap entries and defaults are no views).
        frame = XMLGetChild(layout.get(), "CFrame");
        ASSERT_NE(frame, nullptr);
        views.push_back(frame);
        collect(frame, views);
    }

    Tree layout{nullptr, XMLFree};
    ezxml_t frame = nullptr;
    std::vector<ezxml_t> views;
};

TEST_F(EditorLayoutTest, EveryBindingResolvesAndPinsItsPartUnlessItIsAPartRow)
{
    int bindings = 0;
    for (ezxml_t view : views)
    {
        const std::string name = attribute(view, "Parameter");
        if (name.empty())
            continue;
        ++bindings;
        int64_t part = -1;
        XMLGetLongProp(view, "Part", part);
        const int64_t index = morva->getParameterIndex(part < 0 ? 0 : part, name);
        ASSERT_NE(index, kParameterInvalidIndex) << name;
        // A part row answers its row within the part, anything else its plain index.
        if (index >= kNumPartParameters)
            EXPECT_EQ(part, 0) << name << " is no part row and must carry Part=\"0\"";
        else
            EXPECT_EQ(part, -1) << name << " is a part row and must follow the part shown";
    }
    EXPECT_GT(bindings, 20);
}

TEST_F(EditorLayoutTest, TheFrameIsTaggedWithThePartSelection)
{
    EXPECT_EQ(attribute(frame, "Parameter"), "Part Select");
    EXPECT_EQ(attribute(frame, "Part"), "0");
    CRect size;
    ASSERT_TRUE(XMLGetRectProp(frame, "Size", size));
    // Legible at 100 % on a 1366 × 768 screen, with room for a window's title and a host's
    // plug-in toolbar above it.
    EXPECT_LE((size.right - size.left), 1366);
    EXPECT_LE((size.bottom - size.top), 680);
}

TEST_F(EditorLayoutTest, EveryBitmapIsRegisteredCompiledInAndOfTheManifestsSize)
{
    const std::map<std::string, ArtEntry> manifest = readManifest();
    ASSERT_FALSE(manifest.empty());

    std::map<std::string, std::string> registered;
    ezxml_t bitmaps = XMLGetChild(layout.get(), "Bitmaps");
    ASSERT_NE(bitmaps, nullptr);
    for (ezxml_t entry = XMLGetFirstChild(bitmaps); entry; entry = XMLGetNextChild(entry))
    {
        const std::string name = attribute(entry, "Name");
        EXPECT_TRUE(registered.emplace(name, attribute(entry, "File")).second) << name << " is registered twice";
    }

    // Each registered picture loads through the toolkit's lookup, at the size the art drew.
    for (const auto& [name, file] : registered)
    {
        auto art = manifest.find(name);
        ASSERT_NE(art, manifest.end()) << name << " is not drawn by the art";
        EXPECT_EQ(art->second.file, file);
        ASSERT_NE(findCompiledResource(file.c_str()), nullptr) << file;
        int width = 0, height = 0;
        ASSERT_TRUE(loadBundleBitmap(file, width, height)) << file;
        EXPECT_EQ(width, art->second.width) << file;
        EXPECT_EQ(height, art->second.height) << file;
    }

    for (ezxml_t view : views)
    {
        for (const char* role : {"Background", "Clicked", "Handle", "Font"})
        {
            const std::string name = attribute(view, role);
            if (name.empty())
                continue;
            ASSERT_TRUE(registered.count(name)) << ezxml_name(view) << " names " << name;
            // A film strip shows all its frames only when one frame is the view's height.
            const std::string type = ezxml_name(view);
            if (std::string(role) == "Background" && kFilmStrips.count(type))
            {
                CRect size;
                ASSERT_TRUE(XMLGetRectProp(view, "Size", size));
                const ArtEntry& art = manifest.at(name);
                EXPECT_EQ((size.bottom - size.top) * art.frames, art.height) << name;
                EXPECT_EQ((size.right - size.left), art.width) << name;
            }
        }
    }
}

TEST_F(EditorLayoutTest, EveryGlyphSheetIsAFontWhoseAnalysisFindsTheDrawnGlyphs)
{
    const std::map<std::string, ArtEntry> manifest = readManifest();
    std::map<std::string, bool> registeredAsFont;
    for (ezxml_t entry = XMLGetFirstChild(XMLGetChild(layout.get(), "Bitmaps")); entry; entry = XMLGetNextChild(entry))
    {
        bool font = false;
        XMLGetBoolProp(entry, "IsFont", font);
        registeredAsFont[attribute(entry, "Name")] = font;
    }
    int fonts = 0;
    for (const auto& [name, art] : manifest)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(registeredAsFont[name], !art.glyphWidths.empty());
        if (art.glyphWidths.empty())
            continue;
        ++fonts;
        ASSERT_EQ(art.glyphWidths.size(), 96u) << "space to DEL";
        std::vector<int> found;
        int lineHeight = 0;
        ASSERT_TRUE(analyseBundleFont(art.file, found, lineHeight));
        EXPECT_EQ(found, art.glyphWidths);
        EXPECT_GT(lineHeight, 0);
        EXPECT_LE(lineHeight, 18);
        EXPECT_EQ(art.height, 6 * (lineHeight + 2)) << "16 glyphs a line";
    }
    EXPECT_GE(fonts, 2);
}

// A page is a container whose first child switches it by "Internal/Page A"; the tabs choose
// among the same values.
TEST_F(EditorLayoutTest, NoTwoPagesShareAValueAndEveryTabShowsAPage)
{
    std::map<int64_t, int> pages;
    std::vector<int64_t> tabs;
    for (ezxml_t view : views)
    {
        const std::string type = ezxml_name(view);
        if (type == "CViewContainer")
        {
            ezxml_t first = XMLGetFirstChild(view);
            if (!first || std::string(ezxml_name(first)) != "CVisibler" ||
                attribute(first, "Parameter") != "Internal/Page A")
                continue;
            int64_t onValue = 1;
            XMLGetLongProp(first, "OnValue", onValue);
            ++pages[onValue];
        }
        else if (kEditing.count(type) && attribute(view, "Parameter") == "Internal/Page A")
        {
            int64_t onValue = 1;
            XMLGetLongProp(view, "OnValue", onValue);
            tabs.push_back(onValue);
        }
    }
    EXPECT_EQ(pages.size(), 8u);
    for (const auto& [onValue, count] : pages)
        EXPECT_EQ(count, 1) << "pages sharing the value " << onValue;
    EXPECT_EQ(tabs.size(), pages.size()) << "one tab a page";
    for (int64_t tab : tabs)
        EXPECT_EQ(pages.count(tab), 1u) << "the tab for " << tab << " shows no page";
}

TEST_F(EditorLayoutTest, EveryNamedPartRowHasAControl)
{
    std::set<std::string> edited;
    std::vector<ezxml_t> inside;
    for (ezxml_t view : views)
    {
        const std::string type = ezxml_name(view);
        if (kEditing.count(type))
            edited.insert(attribute(view, "Parameter"));
        else if (kGraphicEditors.count(type))
        {
            inside.clear();
            collect(view, inside);
            for (ezxml_t child : inside)
                edited.insert(attribute(child, "Parameter"));
        }
    }
    // The rows of an effect slot that no kind names: the host sees no name for them whatever
    // the kind, and nothing reads them.
    const auto unnamedByEveryKind = [](int64_t index)
    {
        for (const int64_t type : {int64_t(kRowFX1Type), int64_t(kRowFX2Type)})
            if (index >= type + kFxSpeed && index < type + kNumFxRows)
            {
                for (const FXKind& kind : kFX2List)
                    if (kind.table->entries[index - type].name[0])
                        return false;
                return true;
            }
        return false;
    };
    int named = 0;
    for (const StaticParameterType* row = kProgramPartParameter; row->name; ++row)
    {
        if (!row->name[0] || unnamedByEveryKind(row - kProgramPartParameter))
            continue;
        ++named;
        EXPECT_TRUE(edited.count(row->name)) << "no knob, slider, button or menu edits \"" << row->name << "\"";
    }
    EXPECT_GT(named, 300);
}
} // namespace

TEST_F(EditorLayoutTest, EveryMenuOfAValueMarksTheCurrentOne)
{
    // Menus of commands run what is chosen; they have no current entry.
    const std::set<std::string> commands = {"Internal/File", "Internal/Edit", "Internal/Bank", "Internal/Sound",
                                            "Internal/All"};
    int menus = 0;
    for (ezxml_t view : views)
    {
        const std::string element = ezxml_name(view);
        const std::string name = attribute(view, "Parameter");
        if (element.find("Menu") == std::string::npos || element == "CSearchRecentMenu" || name.empty() ||
            commands.count(name))
            continue;
        ++menus;
        EXPECT_TRUE(element == "CMenu" || element == "CIndexedMenu") << name << " is a " << element;
        EXPECT_NE(attribute(view, "Style").find("Check"), std::string::npos) << name << " marks no entry";
    }
    EXPECT_GT(menus, 50);
}
