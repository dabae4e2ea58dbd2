// The view factory: one configured view for one element of the layout document.
#include "ceditor.h"

#include "cbitmapfont.h"
#include "cbitmapmanager.h"
#include "cfontdesc.h"
#include "cparamdisplay.h"
#include "ctabview.h"
#include "ctiledbitmap.h"
#include "debugout.h"
#include "parametertype.h"
#include "plugin.h"
#include "viewattributes.h"
#include "viewtypes.h"
#include "xmlhelpers.h"

#include <cstring>

namespace
{
// Builds one configured view for one layout element. The element's name selects a table row, which
// gives a view type and the editor member function that builds that family. Before that call the
// attributes common to all elements are read into one struct; the family function receives it by
// reference and may change it. Only afterwards are tag, range and step fraction taken from the
// struct and applied, together with the part, mouse and MIDI settings. The keyword and alignment
// helpers turn attribute text into flags, and the bitmap and parameter lookups report names they
// cannot resolve.
struct ViewTypeRow
{
    const char* name;
    ViewType type;
    // A pointer to member function, so createView has to call it on an editor object with ->*.
    CEditor::ViewFamily CEditor::*family;
};

// The element names of the layout, the view types they build and the family that builds
// each; the type, not the row, chooses the construction within the family.
constexpr ViewTypeRow kViewType[] = {
    {"CFrame", kFrameView, &CEditor::createContainerView},
    {"CForwardDragContainer", kForwardDragContainerView, &CEditor::createContainerView},
    {"CViewContainer", kContainerView, &CEditor::createContainerView},
    {"CVisibler", kVisiblerView, &CEditor::createPageView},
    {"CTabView", kTabView, &CEditor::createContainerView},
    {"CAnimKnob", kAnimKnobView, &CEditor::createKnobView},
    {"CVerticalKnob", kVerticalKnobView, &CEditor::createKnobView},
    {"CHorizontalKnob", kHorizontalKnobView, &CEditor::createKnobView},
    {"CAlwaysCircularKnob", kAlwaysCircularKnobView, &CEditor::createKnobView},
    {"CMaskedKnob", kMaskedKnobView, &CEditor::createKnobView},
    {"CKickButton", kKickButtonView, &CEditor::createButtonView},
    {"CButton", kButtonView, &CEditor::createButtonView},
    {"CMovieButton", kMovieButtonView, &CEditor::createButtonView},
    {"CMaskedButton", kMaskedButtonView, &CEditor::createButtonView},
    {"CRadioButton", kRadioButtonView, &CEditor::createButtonView},
    {"CMaskedRadioButton", kMaskedRadioButtonView, &CEditor::createButtonView},
    {"CIncButton", kIncButtonView, &CEditor::createButtonView},
    {"CDecButton", kDecButtonView, &CEditor::createButtonView},
    {"CRockerSwitch", kRockerSwitchView, &CEditor::createButtonView},
    {"CHorizontalSlider", kHorizontalSliderView, &CEditor::createKnobView},
    {"CVerticalSlider", kVerticalSliderView, &CEditor::createKnobView},
    {"CAnimSlider", kAnimSliderView, &CEditor::createKnobView},
    {"CHorizontalAnimSlider", kHorizontalAnimSliderView, &CEditor::createKnobView},
    {"CVerticalAnimSlider", kVerticalAnimSliderView, &CEditor::createKnobView},
    {"CMenu", kMenuView, &CEditor::createMenuView},
    {"CIndexedMenu", kIndexedMenuView, &CEditor::createMenuView},
    {"COptionMenu", kOptionMenuView, &CEditor::createMenuView},
    {"CLabel", kLabelView, &CEditor::createTextView},
    {"CEdit", kEditView, &CEditor::createTextView},
    {"CNameEdit", kNameEditView, &CEditor::createTextView},
    {"CSliderDisplay", kSliderDisplayView, &CEditor::createKnobView},
    {"CShapeDisplay", kShapeDisplayView, &CEditor::createGraphicView},
    {"CEnvelope", kEnvelopeView, &CEditor::createGraphicEditorView},
    {"CStepSequencer", kStepSequencerView, &CEditor::createGraphicEditorView},
    {"CKeyboard", kKeyboardView, &CEditor::createGraphicView},
    {"CTable", kTableView, &CEditor::createTableView},
    {"CProgramTable", kProgramTableView, &CEditor::createTableView},
    {"CBrowser", kBrowserView, &CEditor::createBrowserView},
    {"CFileBrowser", kFileBrowserView, &CEditor::createBrowserView},
    {"CSearchFieldContainer", kSearchFieldContainerView, &CEditor::createContainerView},
    {"CSearchRecentMenu", kSearchRecentMenuView, &CEditor::createMenuView},
    {"CSearchEdit", kSearchEditView, &CEditor::createTextView},
    {"CSearchClearButton", kSearchClearButtonView, &CEditor::createTableView},
    {"CFileBrowserFilterMenu", kFileBrowserFilterMenuView, &CEditor::createMenuView},
    {"CScopeView", kScopeView, &CEditor::createGraphicView},
    {"CScrollView", kScrollView, &CEditor::createContainerView},
    {"CSplashContainer", kSplashContainerView, &CEditor::createContainerView},
    {"CURLButton", kURLButtonView, &CEditor::createButtonView},
};

// Searches the table from the top and compares the whole name, case included. The result points
// into the constant table and is never released; null stands for an unknown or missing name.
const ViewTypeRow* findViewType(const char* name)
{
    // strcmp must not be given a null pointer.
    if (!name)
        return nullptr;
    for (const ViewTypeRow& row : kViewType)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

// A word to look for in an attribute's text and the bit it sets.
struct Keyword
{
    const char* text;
    int32_t value;
};

// Each value is a bit of its own, so styles combine with a bitwise or. Words are found as
// substrings: "MultipleCheck" also contains "Check" and therefore yields 32768 + 1024 = 33792. A
// new word must not contain an existing one unless both bits are wanted.
constexpr Keyword kStyleKeywords[] = {
    {"Horizontal", 1}, {"Vertical", 2},       {"ShadowText", 4},  {"Left", 8},
    {"Right", 16},     {"Top", 32},           {"Bottom", 64},     {"3DIn", 128},
    {"3DOut", 256},    {"Popup", 512},        {"Check", 1024},    {"NoText", 2048},
    {"NoDraw", 4096},  {"DoubleClick", 8192}, {"NoFrame", 16384}, {"MultipleCheck", 32768},
};

// A numbering separate from the general styles: "NoFrame" is 4 here and 16384 there, so bits from
// one table must not be passed where the other's are expected.
constexpr Keyword kBrowserStyleKeywords[] = {
    {"HorizontalScrollbar", 1}, {"VerticalScrollbar", 2}, {"NoFrame", 4},
    {"RowLines", 16},           {"ColLines", 32},         {"Header", 64},
};

// Ors together the bits of the keywords that occur anywhere in the text. Order and separators do
// not matter and unknown words are ignored: "Left Top" in the general table gives 8 + 32 = 40.
// Empty text gives 0. The array reference lets the compiler supply the table's length.
template <size_t n> int32_t keywordBits(const std::string& text, const Keyword (&keywords)[n])
{
    int32_t bits = 0;
    for (const Keyword& keyword : keywords)
        if (text.find(keyword.text) != std::string::npos)
            bits |= keyword.value;
    return bits;
}

// What the factory reads of every element before the family builds the view. A font the
// element gives is made for it and comes back in ownFont, which the caller releases.
ViewAttributes readAttributes(CEditor& editor, ezxml_t element, long tagOffset, VSTGUI::CFontDesc*& ownFont)
{
    PlugIn* plugIn = editor.getPlugIn();
    // The braces zero the struct, so pointers and numbers have a defined value before the reads
    // below.
    ViewAttributes attributes{};
    // Preset of 32 by 32. The result of readRect is not checked, so this size stands wherever it
    // leaves the rectangle alone.
    attributes.size = VSTGUI::CRect(0, 0, 32, 32);
    readRect(element, "Size", attributes.size);
    int64_t tag = readNumber<int64_t>(element, "Index", kParameterInvalidIndex);
    // Only a real index is shifted: Index 5 with an offset of 100 becomes tag 105. Shifting a
    // negative or invalid index could turn "no parameter" into the tag of some parameter.
    if (tag >= 0 && tag != kParameterInvalidIndex)
        tag += tagOffset;
    readPoint(element, "BackOffset", attributes.backOffset);
    VSTGUI::CBitmap* background = editor.XMLGetBitmapProp(element, "Background");
    attributes.background = background;
    attributes.clicked = editor.XMLGetBitmapProp(element, "Clicked");
    attributes.handle = editor.XMLGetBitmapProp(element, "Handle");
    // Neither of these two fonts belongs to the element, so ownFont stays null unless the element
    // describes a font of its own.
    attributes.font = editor.getDefaultFont() ? editor.getDefaultFont() : VSTGUI::kNormalFont;
    VSTGUI::CColor textColour = VSTGUI::kBlackCColor;
    {
        FontDescription description;
        ::CColor colour{0, 0, 0, 255};
        if (XMLGetFont(element, description, colour))
        {
            // ownFont and attributes.font now point to the same object. Only ownFont records that
            // there is a reference to give back, since attributes.font may just as well be a
            // shared font.
            ownFont = new VSTGUI::CFontDesc(description.name.c_str(), description.size, description.style);
            attributes.font = ownFont;
            textColour = VSTGUI::CColor{colour.red, colour.green, colour.blue, colour.alpha};
        }
    }
    // ForeColor takes precedence; the font's colour, or black without a font, is only the
    // fallback.
    attributes.textColour = readColour(element, "ForeColor", textColour);
    attributes.backColour = readColour(element, "BackColor", VSTGUI::kWhiteCColor);
    attributes.styleText = readText(element, "Style");
    attributes.style = editor.getStyle(attributes.styleText);
    attributes.alignText = readText(element, "Align");
    attributes.horizontalAlign = VSTGUI::CHoriTxtAlign(editor.getHorizontalTextAlign(attributes.alignText));
    // Has to be read before the Parameter lookup below, which passes the part along with the name.
    attributes.part = readNumber<int64_t>(element, "Part", -1);
    // Text margins: the tile margins of a tiled background unless the element gives its own.
    if (background && background->isTypeOf("CTiledBitmap"))
        attributes.inset = static_cast<CTiledBitmap*>(background)->getTileRect();
    if (present(element, "Inset"))
    {
        // Parsed into a separate rectangle, so an unreadable Inset leaves the tile margins in
        // force.
        CAbsRect given;
        if (XMLGetAbsRectProp(element, "Inset", given))
            attributes.inset = given;
        else
            unreadable(element, "Inset");
    }
    attributes.bitmapFont = nullptr;
    if (std::string fontName; XMLGetStringProp(element, "Font", fontName))
    {
        // The name is looked up among the bitmaps. A bitmap of another kind is ignored, because
        // the static_cast is only valid after the type check.
        VSTGUI::CBitmap* named = editor.getBitmap(fontName);
        if (named && named->isTypeOf("CBitmapFont"))
            attributes.bitmapFont = static_cast<CBitmapFont*>(named);
    }
    // A parameter given by name replaces the tag from Index and is not shifted by tagOffset. A
    // name that resolves to nothing also replaces it, with the invalid index.
    if (plugIn && present(element, "Parameter"))
        tag = editor.XMLGetParameter(element, long(attributes.part), "Parameter");
    // The tag must be final here, because the minimum, maximum and step count are all looked up by
    // it. Without a plug-in the range is 0 to 1.
    attributes.tag = tag;
    // The range comes from the plug-in, never from the document.
    attributes.minimum = plugIn ? plugIn->getMinValue(tag) : 0;
    attributes.maximum = plugIn ? plugIn->getMaxValue(tag) : 1;
    attributes.fraction = stepFraction(plugIn ? plugIn->getStepCount(tag) : 0);
    return attributes;
}
} // namespace

// Unknown and null names both give kNoViewType.
int64_t CEditor::getViewType(const char* name)
{
    const ViewTypeRow* row = findViewType(name);
    return row ? row->type : kNoViewType;
}

int32_t CEditor::getStyle(std::string text)
{
    return keywordBits(text, kStyleKeywords);
}

int32_t CEditor::getBrowserStyle(std::string text)
{
    return keywordBits(text, kBrowserStyleKeywords);
}

// The first match decides: text with both "Center" and "Right" is centred. Anything else,
// including empty text, is left-aligned.
int32_t CEditor::getHorizontalTextAlign(std::string text)
{
    if (text.find("Center") != std::string::npos)
        return VSTGUI::kCenterText;
    if (text.find("Right") != std::string::npos)
        return VSTGUI::kRightText;
    return VSTGUI::kLeftText;
}

int32_t CEditor::getVerticalTextAlign(std::string text)
{
    // The middle has no flag: 0 means neither kTop nor kBottom.
    if (text.find("Middle") != std::string::npos)
        return 0;
    if (text.find("Bottom") != std::string::npos)
        return VSTGUI::kBottom;
    return VSTGUI::kTop;
}

// Tested in the order left, right, bottom; the top is what remains when none of these words
// occurs.
int32_t CEditor::getTabPosition(std::string text)
{
    if (text.find("Left") != std::string::npos)
        return VSTGUI::CTabView::kPositionLeft;
    if (text.find("Right") != std::string::npos)
        return VSTGUI::CTabView::kPositionRight;
    if (text.find("Bottom") != std::string::npos)
        return VSTGUI::CTabView::kPositionBottom;
    return VSTGUI::CTabView::kPositionTop;
}

CEditor::CBitmap* CEditor::getBitmap(const std::string& name)
{
    // Runs before the manager is looked at, so a lookup may come before anything else has asked
    // for the layout. Without a manager the result is null.
    readLayout();
    return bitmapManager ? bitmapManager->getBitmap(name) : nullptr;
}

// Null covers both a missing attribute and an unknown name. Only the second is reported, since
// leaving a bitmap out is ordinary.
CEditor::CBitmap* CEditor::XMLGetBitmapProp(ezxml_t element, const char* attribute)
{
    std::string name;
    if (!XMLGetStringProp(element, attribute, name))
        return nullptr;
    CBitmap* bitmap = getBitmap(name);
    if (!bitmap)
        DebugOut("layout: %s of %s names the unknown bitmap \"%s\"\n", attribute, ezxml_name(element),
                 name.c_str());
    return bitmap;
}

int64_t CEditor::XMLGetParameter(ezxml_t element, long part, const char* attribute)
{
    std::string name;
    PlugIn* plugIn = getPlugIn();
    // No plug-in or no attribute is answered quietly; only a name the plug-in does not know is
    // reported below.
    if (!plugIn || !XMLGetStringProp(element, attribute, name))
        return kParameterInvalidIndex;
    const int64_t index = plugIn->getParameterIndex(part, name);
    if (index == kParameterInvalidIndex)
        DebugOut("layout: %s of %s names no parameter (\"%s\")\n", attribute, ezxml_name(element),
                 name.c_str());
    return index;
}

// Returns null for an unknown element name or when the family builds nothing. From readAttributes
// on, each way out must release ownFont exactly once.
CEditor::CView* CEditor::createView(ezxml_t element, VSTGUI::CControlListener* listener, long tagOffset)
{
    const ViewTypeRow* row = findViewType(ezxml_name(element));
    if (!row)
    {
        DebugOut("layout: <%s> is no view and is skipped with what it holds\n", ezxml_name(element));
        return nullptr;
    }
    PlugIn* plugIn = getPlugIn();
    VSTGUI::CFontDesc* ownFont = nullptr;
    ViewAttributes attributes = readAttributes(*this, element, tagOffset, ownFont);
    // The family gets the attributes by reference and may change them, so the locals below are
    // copied after this call; copied earlier, they would miss a changed tag or range.
    CView* view = (this->*row->family)(row->type, element, attributes, listener);
    if (!view)
    {
        DebugOut("layout: <%s> is not built\n", ezxml_name(element));
        // No view took over the font here, but the reference made while reading still has to be
        // given back.
        if (ownFont)
            ownFont->forget();
        return nullptr;
    }
    const int64_t tag = attributes.tag;
    const int64_t part = attributes.part;
    const float minimum = attributes.minimum;
    const float maximum = attributes.maximum;
    const float fraction = attributes.fraction;
    VSTGUI::CFontDesc* font = attributes.font;

    // What every view gets.
    view->setAttribute(kPartAttribute, sizeof part, &part);
    view->setTransparency(readBool(element, "Transparent", true));
    view->setMouseEnabled(readBool(element, "Enabled", true));
    if (view->isTypeOf("CControl"))
    {
        auto* control = static_cast<CControl*>(view);
        control->setMin(minimum);
        // For a maximum of 1e10 or more the control keeps the one it already has.
        if (maximum < 1e10f)
            control->setMax(maximum);
        CRect mouseable;
        if (readRect(element, "MouseableArea", mouseable))
            control->setMouseableArea(mouseable);
        // Discrete controls get their default in the parameter's own units, the others a
        // normalized one. A discrete knob still takes the wheel increment as a fraction, while
        // other controls need it in units: with a range of 0 to 4 and a fraction of 0.25 the wheel
        // moves by 1.
        if (isDiscreteControl(control, tag))
        {
            control->setDefaultValue(plugIn ? plugIn->getDefaultValue(tag) : 0);
            control->setWheelInc(control->isTypeOf("CKnob") ? fraction : (maximum - minimum) * fraction);
        }
        else
        {
            control->setDefaultValue(plugIn ? plugIn->getDefaultValueNormalized(tag) : 0);
            control->setWheelInc(fraction);
        }
        // A value in steps moves a whole step, also where a finer one is asked for.
        if (plugIn && plugIn->getStepCount(tag) > 1)
            control->setValueStep(control->getWheelInc());
        if (control->isTypeOf("CParamDisplay"))
        {
            auto* display = static_cast<VSTGUI::CParamDisplay*>(control);
            display->setHoriAlign(attributes.horizontalAlign);
            display->setBackColor(attributes.backColour);
            display->setFontColor(attributes.textColour);
            display->setFont(font);
        }
    }
    // IMIDIControl has no base in common with the views, so the object itself is asked by
    // dynamic_cast; views that play no MIDI give null.
    if (auto* midi = dynamic_cast<IMIDIControl*>(view))
    {
        midi->setMIDIListener(this);
        midiControls.push_back(midi);
    }
    // Comes after the last use of the font in this method. From here on only a reference held by
    // someone else, such as the view, keeps it alive.
    if (ownFont)
        ownFont->forget();
    return view;
}
