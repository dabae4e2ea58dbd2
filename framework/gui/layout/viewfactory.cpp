// The view factory: one configured view for one element of the layout document.
#include "ceditor.h"

#include "cbitmapfont.h"
#include "cbitmapmanager.h"
#include "cbuttons.h"
#include "ccontainer.h"
#include "cedit.h"
#include "ceditorframe.h"
#include "cfontdesc.h"
#include "cforwarddragcontainer.h"
#include "cknob.h"
#include "cmoviebuttonbc.h"
#include "coptionmenu.h"
#include "crockerswitch.h"
#include "cscopeview.h"
#include "cscrollview.h"
#include "cslider.h"
#include "ctabview.h"
#include "ctiledbitmap.h"
#include "debugout.h"
#include "parametertype.h"
#include "plugin.h"
#include "viewattributes.h"
#include "xmlhelpers.h"

#include <cmath>
#include <numbers>

namespace
{
struct ViewTypeRow
{
    const char* name;
    int64_t type;
};

// The element names of the layout and the view types they build; the type, not the row,
// chooses the construction.
constexpr ViewTypeRow kViewType[] = {
    {"CFrame", 0},
    {"CForwardDragContainer", 1},
    {"CViewContainer", 2},
    {"CVisibler", 3},
    {"CTabView", 4},
    {"CAnimKnob", 5},
    {"CVerticalKnob", 6},
    {"CHorizontalKnob", 7},
    {"CAlwaysCircularKnob", 9},
    {"CMaskedKnob", 8},
    {"CKickButton", 10},
    {"CButton", 12},
    {"CMovieButton", 11},
    {"CMaskedButton", 13},
    {"CRadioButton", 14},
    {"CMaskedRadioButton", 15},
    {"CIncButton", 16},
    {"CDecButton", 17},
    {"CRockerSwitch", 18},
    {"CHorizontalSlider", 19},
    {"CVerticalSlider", 20},
    {"CAnimSlider", 21},
    {"CHorizontalAnimSlider", 22},
    {"CVerticalAnimSlider", 23},
    {"CMenu", 24},
    {"CIndexedMenu", 25},
    {"COptionMenu", 26},
    {"CLabel", 27},
    {"CEdit", 28},
    {"CNameEdit", 29},
    {"CSliderDisplay", 30},
    {"CShapeDisplay", 31},
    {"CEnvelope", 32},
    {"CStepSequencer", 33},
    {"CKeyboard", 34},
    {"CTable", 35},
    {"CProgramTable", 36},
    {"CBrowser", 37},
    {"CFileBrowser", 38},
    {"CSearchFieldContainer", 39},
    {"CSearchRecentMenu", 40},
    {"CSearchEdit", 41},
    {"CSearchClearButton", 42},
    {"CFileBrowserFilterMenu", 43},
    {"CScopeView", 44},
    {"CScrollView", 45},
    {"CSplashContainer", 46},
    {"CURLButton", 47},
    {"", -1},
};

struct Keyword
{
    const char* text;
    int32_t value;
};

constexpr Keyword kStyleKeywords[] = {
    {"Horizontal", 1}, {"Vertical", 2},       {"ShadowText", 4},  {"Left", 8},
    {"Right", 16},     {"Top", 32},           {"Bottom", 64},     {"3DIn", 128},
    {"3DOut", 256},    {"Popup", 512},        {"Check", 1024},    {"NoText", 2048},
    {"NoDraw", 4096},  {"DoubleClick", 8192}, {"NoFrame", 16384}, {"MultipleCheck", 32768},
};

constexpr Keyword kBrowserStyleKeywords[] = {
    {"HorizontalScrollbar", 1}, {"VerticalScrollbar", 2}, {"NoFrame", 4},
    {"RowLines", 16},           {"ColLines", 32},         {"Header", 64},
};

template <size_t n> int32_t keywordBits(const std::string& text, const Keyword (&keywords)[n])
{
    int32_t bits = 0;
    for (const Keyword& keyword : keywords)
        if (text.find(keyword.text) != std::string::npos)
            bits |= keyword.value;
    return bits;
}

} // namespace

int64_t CEditor::getViewType(const char* name)
{
    if (!name)
        return -1;
    for (const ViewTypeRow* row = kViewType; row->type != -1; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row->type;
    return -1;
}

int32_t CEditor::getStyle(std::string text)
{
    return keywordBits(text, kStyleKeywords);
}

int32_t CEditor::getBrowserStyle(std::string text)
{
    return keywordBits(text, kBrowserStyleKeywords);
}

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
    if (text.find("Middle") != std::string::npos)
        return 0;
    if (text.find("Bottom") != std::string::npos)
        return VSTGUI::kBottom;
    return VSTGUI::kTop;
}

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
    return bitmapManager ? bitmapManager->getBitmap(name) : nullptr;
}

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
    if (!plugIn || !XMLGetStringProp(element, attribute, name))
        return kParameterInvalidIndex;
    const int64_t index = plugIn->getParameterIndex(part, name);
    if (index == kParameterInvalidIndex)
        DebugOut("layout: %s of %s names no parameter (\"%s\")\n", attribute, ezxml_name(element),
                 name.c_str());
    return index;
}

CEditor::CView* CEditor::createView(ezxml_t element, VSTGUI::CControlListener* listener, long tagOffset)
{
    const int64_t type = getViewType(ezxml_name(element));
    if (type == -1)
    {
        DebugOut("layout: <%s> is no view and is skipped with what it holds\n", ezxml_name(element));
        return nullptr;
    }
    PlugIn* plugIn = getPlugIn();

    // The attributes every element may carry.
    CRect size(0, 0, 32, 32);
    readRect(element, "Size", size);
    int64_t tag = readNumber<int64_t>(element, "Index", kParameterInvalidIndex);
    if (tag >= 0 && tag != kParameterInvalidIndex)
        tag += tagOffset;
    CPoint backOffset;
    readPoint(element, "BackOffset", backOffset);
    CBitmap* background = XMLGetBitmapProp(element, "Background");
    CBitmap* clicked = XMLGetBitmapProp(element, "Clicked");
    CBitmap* handle = XMLGetBitmapProp(element, "Handle");
    VSTGUI::CFontDesc* font = defaultFont ? defaultFont : VSTGUI::kNormalFont;
    CColor textColour = VSTGUI::kBlackCColor;
    VSTGUI::CFontDesc* ownFont = nullptr;
    {
        FontDescription description;
        ::CColor colour{0, 0, 0, 255};
        if (XMLGetFont(element, description, colour))
        {
            ownFont = new VSTGUI::CFontDesc(description.name.c_str(), description.size, description.style);
            font = ownFont;
            textColour = CColor{colour.red, colour.green, colour.blue, colour.alpha};
        }
    }
    textColour = readColour(element, "ForeColor", textColour);
    const CColor backColour = readColour(element, "BackColor", VSTGUI::kWhiteCColor);
    const bool transparent = readBool(element, "Transparent", true);
    const bool enabled = readBool(element, "Enabled", true);
    const std::string styleText = readText(element, "Style");
    int32_t style = getStyle(styleText);
    const std::string alignText = readText(element, "Align");
    const auto horizontalAlign = VSTGUI::CHoriTxtAlign(getHorizontalTextAlign(alignText));
    const int64_t part = readNumber<int64_t>(element, "Part", -1);
    // Text margins: the tile margins of a tiled background unless the element gives its own.
    CAbsRect insetDefault;
    if (background && background->isTypeOf("CTiledBitmap"))
        insetDefault = static_cast<CTiledBitmap*>(background)->getTileRect();
    if (present(element, "Inset"))
    {
        CAbsRect given;
        if (XMLGetAbsRectProp(element, "Inset", given))
            insetDefault = given;
        else
            unreadable(element, "Inset");
    }
    CBitmapFont* bitmapFont = nullptr;
    if (std::string fontName; XMLGetStringProp(element, "Font", fontName))
    {
        CBitmap* named = getBitmap(fontName);
        if (named && named->isTypeOf("CBitmapFont"))
            bitmapFont = static_cast<CBitmapFont*>(named);
    }
    if (plugIn && present(element, "Parameter"))
        tag = XMLGetParameter(element, long(part), "Parameter");

    // The range comes from the plug-in, never from the document.
    float minimum = plugIn ? plugIn->getMinValue(tag) : 0;
    float maximum = plugIn ? plugIn->getMaxValue(tag) : 1;
    const float fraction = stepFraction(plugIn ? plugIn->getStepCount(tag) : 0);
    const auto toolkitTag = VSTGUI::int32(tag);

    CView* view = nullptr;
    switch (type)
    {
    case 0:
        if (frame)
        {
            DebugOut("layout: a second CFrame is skipped\n");
            break;
        }
        frameTag = tag;
        {
            auto* editorFrame = new CEditorFrame(size, systemWindow, this);
            editorFrame->setBackground(background);
            editorFrame->setBackgroundOffset(backOffset);
            editorFrame->setBackgroundColor(backColour);
            view = editorFrame;
        }
        break;
    case 1:
    case 2:
    {
        auto* container = type == 1 ? new CForwardDragContainer(size, frame, background)
                                    : new CContainer(size, frame, background);
        container->setBackgroundOffset(backOffset);
        container->setBackgroundColor(backColour);
        view = container;
        break;
    }
    case 4:
        view = new VSTGUI::CTabView(
            size, frame, nullptr, background,
            VSTGUI::CTabView::TabPosition(getTabPosition(readText(element, "TabPosition"))), style);
        break;
    case 5:
    {
        auto* knob = new VSTGUI::CAnimKnob(size, listener, toolkitTag, background, backOffset);
        setAngles(knob, element);
        view = knob;
        break;
    }
    case 10:
        view = new VSTGUI::CKickButton(size, listener, toolkitTag, background, backOffset);
        break;
    case 11:
    {
        auto* button = new CMovieButtonBC(size, listener, toolkitTag, background, backOffset);
        button->setMax(1);
        view = button;
        break;
    }
    case 18:
        view = new VSTGUI::CRockerSwitch(size, listener, toolkitTag, background, backOffset, style);
        break;
    case 19:
    {
        // MinPos and MaxPos are insets from the left and right edges.
        const int32_t minPos = readNumber<int32_t>(element, "MinPos", 0);
        const int32_t maxPos = readNumber<int32_t>(element, "MaxPos", 0);
        const int32_t left = int32_t(size.left);
        const int32_t right = int32_t(size.right);
        style |= VSTGUI::kHorizontal;
        if (!((style & VSTGUI::kLeft) && (style & VSTGUI::kRight)))
            style |= VSTGUI::kLeft;
        // The toolkit takes the travel's ends in the parent's coordinates, as the view's size.
        auto* slider = new VSTGUI::CHorizontalSlider(size, listener, toolkitTag, left + minPos,
                                                     right - maxPos, handle, background, backOffset, style);
        slider->setBackOffset(backOffset);
        view = slider;
        break;
    }
    case 20:
    {
        // MinPos and MaxPos are the handle's travel from the top of the view.
        const int32_t minPos = readNumber<int32_t>(element, "MinPos", 0);
        const int32_t maxPos = readNumber<int32_t>(element, "MaxPos", int32_t(size.getHeight()));
        style |= VSTGUI::kVertical;
        if (!((style & VSTGUI::kTop) && (style & VSTGUI::kBottom)))
            style |= VSTGUI::kBottom;
        const int32_t top = int32_t(size.top);
        auto* slider = new VSTGUI::CVerticalSlider(size, listener, toolkitTag, top + minPos, top + maxPos,
                                                   handle, background, backOffset, style);
        slider->setBackOffset(backOffset);
        view = slider;
        break;
    }
    case 26:
        view = new VSTGUI::COptionMenu(size, listener, toolkitTag, background, clicked, style);
        break;
    case 27:
    case 28:
    case 29:
    {
        const std::string text = readText(element, "Text");
        CEdit* edit = nullptr;
        if (type == 27)
        {
            if (!present(element, "Index") && !present(element, "Parameter"))
                tag = kNoControlKey;
            edit = new CLabel(size, listener, VSTGUI::int32(tag), text.c_str(), background, style);
            edit->setWantsFocus(false);
            if (tag != kNoControlKey)
                edit->setStringConvert(stringConvert, nullptr);
        }
        else
        {
            if (type == 28)
                edit = new CEdit(size, listener, toolkitTag, text.c_str(), background, style);
            else
                edit = new CNameEdit(size, listener, toolkitTag, text.c_str(), background, style);
            edit->setStringConvert(stringConvert, nullptr);
            const float initial = readNumber<float>(element, "Value", 0);
            if (initial > maximum)
            {
                maximum = initial;
                edit->setMax(initial);
            }
            edit->setValue(initial);
        }
        edit->setBackOffset(backOffset);
        edit->setHoriAlign(horizontalAlign);
        edit->setVerticalTextAlign(getVerticalTextAlign(alignText));
        edit->setInsetRect(insetDefault);
        edit->setBitmapFont(bitmapFont);
        view = edit;
        break;
    }
    case 44:
        view = new CScopeView(size, listener, toolkitTag, background);
        break;
    case 45:
    {
        CRect containerSize = size;
        readRect(element, "ContainerSize", containerSize);
        const double scrollbarSize = readNumber<double>(element, "ScrollbarSize", 16);
        auto* scroll = new VSTGUI::CScrollView(size, containerSize, frame, getBrowserStyle(styleText),
                                               scrollbarSize > 0 ? scrollbarSize : 16, background);
        colourScrollbars(scroll, element);
        view = scroll;
        break;
    }
    default:
    {
        // The widget families, each in a file of its own.
        ViewAttributes attributes{size,       tag,       backOffset,      background, clicked,
                                  handle,     font,      textColour,      backColour, style,
                                  styleText,  alignText, horizontalAlign, part,       insetDefault,
                                  bitmapFont, minimum,   maximum,         fraction};
        for (auto family :
             {&CEditor::createKnobView, &CEditor::createButtonView, &CEditor::createMenuView,
              &CEditor::createPageView, &CEditor::createGraphicView, &CEditor::createGraphicEditorView,
              &CEditor::createTableView, &CEditor::createBrowserView})
            if ((view = (this->*family)(type, element, attributes, listener)))
                break;
        tag = attributes.tag;
        minimum = attributes.minimum;
        maximum = attributes.maximum;
        if (!view)
            DebugOut("layout: <%s> is not built\n", ezxml_name(element));
        break;
    }
    }
    if (!view)
    {
        if (ownFont)
            ownFont->forget();
        return nullptr;
    }

    // What every view gets.
    view->setAttribute(kPartAttribute, sizeof part, &part);
    view->setTransparency(transparent);
    view->setMouseEnabled(enabled);
    if (view->isTypeOf("CControl"))
    {
        auto* control = static_cast<CControl*>(view);
        control->setMin(minimum);
        if (maximum < 1e10f)
            control->setMax(maximum);
        CRect mouseable;
        if (readRect(element, "MouseableArea", mouseable))
            control->setMouseableArea(mouseable);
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
            display->setHoriAlign(horizontalAlign);
            display->setBackColor(backColour);
            display->setFontColor(textColour);
            display->setFont(font);
        }
    }
    if (auto* midi = dynamic_cast<IMIDIControl*>(view))
    {
        midi->setMIDIListener(this);
        midiControls.push_back(midi);
    }
    if (ownFont)
        ownFont->forget();
    return view;
}
