// The window: the header, the page tabs, the pages, the keyboard and the about box, and the
// document that holds them with the art's bitmaps.
#include "layout.h"

#include "morvaparameterrows.h"
#include "morvaparametertables.h"

#include <algorithm>
#include <cstdio>

namespace
{
// A page: its visibility switch first, then its bands top to bottom.
void writePage(Writer& out, const Page& page, int number)
{
    out.open("CViewContainer", {{"Size", rect(kMargin, kPageTop, kPageWidth, kPageHeight)}}, false);
    out.open("CVisibler",
             {{"Size", rect(0, 0, 0, 0)}, {"Parameter", "Internal/Page A"}, {"Part", "0"}, {"OnValue", std::to_string(number)}},
             true);
    int top = 0;
    for (const Band& band : page.bands)
    {
        int left = 0;
        int bandHeight = 0;
        for (const Column& column : band)
        {
            int y = top;
            for (const Panel& panel : column.panels)
            {
                writePanel(out, panel, left, y, column.width);
                y += panelHeight(panel) + kMargin;
            }
            bandHeight = std::max(bandHeight, y - top - kMargin);
            left += column.width + kMargin;
        }
        if (left - kMargin > kPageWidth)
        {
            std::fprintf(stderr, "make-editor-layout: the page %s is too wide\n", page.tab.c_str());
            gFailed = true;
        }
        top += bandHeight + kMargin;
    }
    if (top - kMargin > kPageHeight)
    {
        std::fprintf(stderr, "make-editor-layout: the page %s needs %d rows of pixels, %d fit\n", page.tab.c_str(),
                     top - kMargin, kPageHeight);
        gFailed = true;
    }
    out.close();
}

// A two-frame selector button with its own text.
void selector(Writer& out, const std::string& parameter, int onValue, const std::string& size, const std::string& bitmap,
              const std::string& text)
{
    check(art(bitmap).frames == 2, bitmap, "needs two frames");
    auto attributes = bound(parameter, size);
    attributes.push_back({"OnValue", std::to_string(onValue)});
    attributes.push_back({"Background", bitmap});
    attributes.push_back({"OffText", text});
    // A style, so the text is drawn; no frame around the picture.
    attributes.push_back({"Style", "NoFrame"});
    attributes.push_back({"Align", "Center Middle"});
    out.open("CRadioButton", attributes, false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();
}

void writeHeader(Writer& out)
{
    out.open("CViewContainer", {{"Size", rect(kMargin, kMargin, kWindowWidth - 2 * kMargin, 50)}, {"Background", "header"}},
             false);
    label(out, 12, 18, 40, 14, "PART", "kNormalFontSmall", kCaptionColour, "Left");
    // Four radio buttons share "Part Select"; each shows lit while its part is the current one.
    const Art& button = art("tab_part");
    for (int part = 0; part < kNumParts; ++part)
        selector(out, "Part Select", part, rect(52 + part * button.width, 13, button.width, frameHeight("tab_part")),
                 "tab_part", std::to_string(part + 1));

    label(out, 260, 18, 70, 14, "PROGRAM", "kNormalFontSmall", kCaptionColour, "Left");
    auto program = bound("Program", rect(330, 13, 190, 24));
    program.push_back({"Background", "field"});
    program.push_back({"Align", "Left Middle"});
    program.push_back({"Inset", "6 0 6 0"});
    program.push_back({"Style", "Check"});
    out.open("CMenu", program, false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();

    // The current program's name, typed over.
    auto name = bound("Program Name", rect(526, 13, 150, 24));
    name.push_back({"Background", "field"});
    name.push_back({"Align", "Left Middle"});
    name.push_back({"Inset", "6 0 6 0"});
    out.open("CNameEdit", name, false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();

    // The command menus in the upper row: each shows its title over a menu without text.
    const char* const commands[][2] = {
        {"Internal/File", "File"}, {"Internal/Edit", "Edit"}, {"Internal/Bank", "Bank"},
        {"Internal/Sound", "Sound"}, {"Internal/All", "All"},
    };
    int x = 690;
    for (const auto& [parameter, title] : commands)
    {
        auto menu = bound(parameter, rect(x, 4, 62, 20));
        menu.push_back({"Background", "field"});
        menu.push_back({"Style", "NoText"});
        out.open("COptionMenu", menu, true);
        label(out, x, 7, 62, 14, title, "kNormalFontSmall", kTitleColour, "Center");
        x += 64;
    }

    // The parameter display in the lower row: name, value and controller of the control
    // under the mouse.
    const int displayColumns[][2] = {{690, 140}, {832, 100}, {934, 76}};
    const char* const displays[] = {"Internal/Display Parameter", "Internal/Display Value",
                                    "Internal/Display Controller"};
    for (int i = 0; i < 3; ++i)
    {
        auto shown = bound(displays[i], rect(displayColumns[i][0], 28, displayColumns[i][1], 16));
        shown.push_back({"Align", i == 0 ? "Left Middle" : "Center Middle"});
        shown.push_back({"Font", "font_small"});
        check(art("font_small").font, "font_small", "must be a glyph sheet");
        out.open("CLabel", shown, false);
        fontChild(out, "kNormalFontSmall", kTitleColour);
        out.close();
    }
    out.close();
}

// One tab a page, in page order, and the about box's button at the row's end.
void writeTabs(Writer& out)
{
    const int tabHeight = frameHeight("tab_page");
    check(art("tab_page").width == kTabWidth, "tab_page", "must be one tab wide");
    for (size_t page = 0; page < pages().size(); ++page)
        selector(out, "Internal/Page A", int(page),
                 rect(kMargin + int(page) * (kTabWidth + kTabGap), kTabTop, kTabWidth, tabHeight), "tab_page",
                 pages()[page].tab);
    if (kMargin + int(pages().size()) * (kTabWidth + kTabGap) > kWindowWidth - kMargin - kAboutWidth)
    {
        std::fprintf(stderr, "make-editor-layout: the page tabs do not fit beside the about button\n");
        gFailed = true;
    }
    check(art("tab_about").width == kAboutWidth, "tab_about", "must be the about button's width");
    selector(out, "Internal/About Box", 1,
             rect(kWindowWidth - kMargin - kAboutWidth, kTabTop, kAboutWidth, frameHeight("tab_about")), "tab_about",
             "ABOUT");
}

// The keyboard plays the part shown; its keys are one white and one black strip repeated.
void writeKeyboard(Writer& out)
{
    out.open("CViewContainer", {{"Size", rect(kMargin, kKeyboardTop, kPageWidth, kKeyboardStrip)}, {"Background", "header"}},
             false);
    const Art& white = art("key_white");
    const Art& black = art("key_black");
    check(white.width == 14 && frameHeight("key_white") == kKeyboardHeight, "key_white", "must be 14 x 64 a frame");
    out.open("CKeyboard",
             {{"Size", rect((kPageWidth - kKeyboardWidth) / 2, (kKeyboardStrip - kKeyboardHeight) / 2, kKeyboardWidth,
                            kKeyboardHeight)},
              {"Start", "C1"},
              {"End", "C6"},
              {"OctaveWidth", "98"}},
             false);
    const char* const whites[] = {"C", "D", "E", "F", "G", "A", "B"};
    for (int i = 0; i < 7; ++i)
        out.open("Key", {{"Name", whites[i]}, {"Background", "key_white"}, {"Size", rect(14 * i, 0, 14, kKeyboardHeight)}},
                 true);
    const std::pair<const char*, int> blacks[] = {{"C#", 9}, {"D#", 23}, {"F#", 51}, {"G#", 65}, {"A#", 79}};
    for (const auto& [name, left] : blacks)
        out.open("Key", {{"Name", name}, {"Background", "key_black"}, {"Size", rect(left, 0, black.width, frameHeight("key_black"))}},
                 true);
    out.close();
    label(out, (kPageWidth - kKeyboardWidth) / 2 - 40, (kKeyboardStrip - kCaptionHeight) / 2, 34, kCaptionHeight, "C1",
          "kNormalFontSmall", kCaptionColour, "Right");
    label(out, (kPageWidth + kKeyboardWidth) / 2 + 6, (kKeyboardStrip - kCaptionHeight) / 2, 34, kCaptionHeight, "C6",
          "kNormalFontSmall", kCaptionColour, "Left");
    out.close();
}

// The about box over the middle of the window, last so it lies over everything. Shown, it
// takes every click; one that falls on none of its children closes it.
void writeAboutBox(Writer& out)
{
    constexpr int width = 440;
    constexpr int height = 210;
    out.open("CSplashContainer",
             {{"Size", rect((kWindowWidth - width) / 2, (kWindowHeight - height) / 2, width, height)},
              {"Background", "panel_blue"}},
             false);
    out.open("CVisibler",
             {{"Size", rect(0, 0, 0, 0)}, {"Parameter", "Internal/About Box"}, {"Part", "0"}, {"OnValue", "1"}}, true);
    label(out, 20, 24, width - 40, 24, "MORVA", "kNormalFontBig", kTitleColour, "Center");
    label(out, 20, 60, width - 40, 16, "Four-part multitimbral synthesizer", "kNormalFont", kCaptionColour, "Center");
    for (const auto& [parameter, top] : {std::pair<const char*, int>{"Internal/Info String", 96},
                                         std::pair<const char*, int>{"Internal/Copyright", 118}})
    {
        auto shown = bound(parameter, rect(20, top, width - 40, 16));
        shown.push_back({"Align", "Center Middle"});
        shown.push_back({"Enabled", "false"});
        out.open("CLabel", shown, false);
        fontChild(out, "kNormalFont", kCaptionColour);
        out.close();
    }
    label(out, 20, height - 36, width - 40, 14, "Click to close", "kNormalFontSmall", kCaptionColour, "Center");
    out.close();
}

// The stock font of each glyph sheet's face and size (make-editor-art draws them in DejaVu
// Sans of 10 and 12 pixels), and the ink it draws them in.
const char* sheetFallbackFont(const std::string& sheet)
{
    return sheet == "font_small" ? "kNormalFontSmaller" : "kNormalFont";
}
const char* const kGlyphInkColour = "219,224,230,255";

} // namespace

std::string layout()
{
    Writer out;
    out.open("MorvaEditor", {}, false);
    out.open("Defaults", {}, false);
    fontChild(out, "kNormalFontSmall", kCaptionColour);
    out.close();

    // Every bitmap of the art is registered, in the manifest's order.
    out.open("Bitmaps", {}, false);
    for (const std::string& name : artOrder())
    {
        const Art& a = art(name);
        Attributes attributes = {{"Name", name}, {"File", a.file}};
        if (a.font)
            attributes.push_back({"IsFont", "true"});
        if (a.tiled)
        {
            attributes.push_back({"Tile", "true"});
            attributes.push_back({"TileRect", std::to_string(a.margins[0]) + " " + std::to_string(a.margins[1]) + " " +
                                                  std::to_string(a.margins[2]) + " " + std::to_string(a.margins[3])});
        }
        if (!a.font)
        {
            out.open("Bitmap", attributes, true);
            continue;
        }
        // Text beyond a glyph sheet is drawn in the sheet's own face, size and ink.
        out.open("Bitmap", attributes, false);
        fontChild(out, sheetFallbackFont(name), kGlyphInkColour);
        out.close();
    }
    out.close();

    // The frame's tag is "Part Select": its changes reload every control for the new part.
    auto frame = bound("Part Select", rect(0, 0, kWindowWidth, kWindowHeight));
    frame.push_back({"Background", "window"});
    frame.push_back({"BackColor", "27,30,35,255"});
    out.open("CFrame", frame, false);
    writeHeader(out);
    writeTabs(out);
    for (size_t page = 0; page < pages().size(); ++page)
        writePage(out, pages()[page], int(page));
    writeKeyboard(out);
    writeAboutBox(out);
    out.close();
    out.close();

    // Every named part row is reachable on some page.
    for (const StaticParameterType* row = kProgramPartParameter; row->name; ++row)
    {
        // The rows of an effect slot that no kind reads are never shown.
        const int64_t index = row - kProgramPartParameter;
        bool unread = false;
        for (const int64_t type : {int64_t(kRowFX1Type), int64_t(kRowFX2Type)})
            unread = unread || (index >= type + kFxSpeed && index < type + kNumFxRows && !readBySomeKind(int(index - type)));
        if (row->name[0] && !unread && !editedRows().count(row->name))
        {
            std::fprintf(stderr, "make-editor-layout: no control edits \"%s\"\n", row->name);
            gFailed = true;
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Generated by make-editor-layout; edit its page "
           "descriptions, not this file. -->\n" +
           out.str();
}
