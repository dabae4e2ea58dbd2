// make-editor-layout: writes the editor's layout document from the page descriptions below.
// Usage: make-editor-layout MANIFEST OUTPUT.xml
//
// Parameter names are checked against the instrument's own tables, so a renamed row fails
// the build instead of leaving a control bound to nothing. A binding that is not a part row
// gets Part="0": without it the control would follow the current part and stop following
// automation whenever another part is shown. Sizes of controls come from the art's manifest.
#include "internalparameters.h"
#include "morvaparametertables.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// --- the page descriptions -------------------------------------------------------------------

enum class Kind
{
    Knob,
    Toggle,
    Menu,
    HorizontalSlider,
    VerticalSlider,
};

struct Control
{
    Kind kind;
    const char* parameter;
    const char* caption; // null: the parameter's name without the panel's prefix
};

struct Panel
{
    const char* title;
    const char* accent; // names the panel, knob, toggle and handle bitmaps of the section
    const char* prefix; // left out of the captions
    int x, y, width;
    std::vector<std::vector<Control>> rows;
};

constexpr int kWindowWidth = 1040;
// The window's height follows the panels; it must stay on a 1366 × 768 screen with the
// host's own frame around it.
constexpr int kMaximumWindowHeight = 660;
constexpr int kMargin = 10;
constexpr int kColumn = (kWindowWidth - 3 * kMargin) / 2;
constexpr int kPanelTop = 70;

const std::vector<Panel>& panels()
{
    static const std::vector<Panel> list = {
        {"OSCILLATOR 1", "blue", "Osc 1 ", kMargin, kPanelTop, kColumn,
         {{{Kind::Knob, "Osc 1 Octave", nullptr},
           {Kind::Knob, "Osc 1 Semitone", nullptr},
           {Kind::Knob, "Osc 1 Detune", nullptr},
           {Kind::Knob, "Osc 1 FM Amount", nullptr},
           {Kind::Knob, "Osc 1 Wave Amount", "Wave Mod"},
           {Kind::Knob, "Osc 1 Brilliance", nullptr}},
          {{Kind::Toggle, "Osc 1 Active", nullptr},
           {Kind::Menu, "Osc 1 Shape", nullptr},
           {Kind::Menu, "Osc 1 FM Source", nullptr},
           {Kind::HorizontalSlider, "Osc 1 Level", "Level"}}}},
        {"FILTER 1", "amber", "F1 ", 2 * kMargin + kColumn, kPanelTop, kColumn,
         {{{Kind::Knob, "F1 Cutoff", nullptr},
           {Kind::Knob, "F1 Resonance", nullptr},
           {Kind::Knob, "F1 Drive", nullptr},
           {Kind::Knob, "F1 Keytrack", nullptr},
           {Kind::Knob, "F1 Envelope Amount", "Env Amount"},
           {Kind::Knob, "F1 Pan", nullptr}},
          {{Kind::Toggle, "F1 Active", nullptr},
           {Kind::Menu, "F1 Type", nullptr},
           {Kind::Menu, "F1 Drive Curve", nullptr},
           {Kind::HorizontalSlider, "F1 Level", nullptr}}}},
        {"AMP ENVELOPE", "green", "AE ", kMargin, 0, kColumn,
         {{{Kind::VerticalSlider, "AE Attack", nullptr},
           {Kind::VerticalSlider, "AE Attack Level", "Att Level"},
           {Kind::VerticalSlider, "AE Decay", nullptr},
           {Kind::VerticalSlider, "AE Sustain", "Sustain"},
           {Kind::VerticalSlider, "AE Decay 2", "Dec 2"},
           {Kind::VerticalSlider, "AE Sustain 2", "Sus 2"},
           {Kind::VerticalSlider, "AE Release", nullptr},
           {Kind::Menu, "AE Mode", nullptr}}}},
        {"AMPLIFIER", "green", "Amp ", 2 * kMargin + kColumn, 0, kColumn,
         {{{Kind::Knob, "Part Volume", "Volume"},
           {Kind::Knob, "Amp Velocity", nullptr},
           {Kind::Knob, "Amp Mod Amount", nullptr},
           {Kind::Menu, "Amp Mod Source", nullptr}},
          {{Kind::Toggle, "Part Active", "Active"},
           {Kind::Toggle, "Bass Boost", nullptr},
           {Kind::Menu, "Filter Routing", nullptr}}}},
    };
    return list;
}

// --- the art ---------------------------------------------------------------------------------

struct Art
{
    std::string file;
    int width = 0;
    int height = 0;
    int frames = 1;
    bool tiled = false;
    bool font = false;
    int margins[4] = {0, 0, 0, 0};
};

std::map<std::string, Art> gArt;
std::vector<std::string> gArtOrder;

bool readManifest(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        Art art;
        int tiled = 0;
        fields >> name >> art.file >> art.width >> art.height >> art.frames >> tiled >> art.margins[0] >>
            art.margins[1] >> art.margins[2] >> art.margins[3];
        if (!fields || art.frames < 1 || art.width <= 0 || art.height <= 0)
            return false;
        art.tiled = tiled != 0;
        // Glyph sheets end with their glyph widths.
        std::string widths;
        art.font = bool(fields >> widths) && !widths.empty();
        gArt[name] = art;
        gArtOrder.push_back(name);
    }
    return !gArt.empty();
}

bool gFailed = false;

const Art& art(const std::string& name)
{
    static const Art none;
    auto found = gArt.find(name);
    if (found == gArt.end())
    {
        std::fprintf(stderr, "make-editor-layout: the art has no bitmap \"%s\"\n", name.c_str());
        gFailed = true;
        return none;
    }
    return found->second;
}

int frameHeight(const std::string& name)
{
    const Art& a = art(name);
    return a.height / a.frames;
}

// --- the parameters --------------------------------------------------------------------------

struct Binding
{
    bool partRow = false;
    const StaticParameterType* row = nullptr;
};

const StaticParameterType* findRow(const StaticParameterType* table, const std::string& name)
{
    for (const StaticParameterType* row = table; row->name; ++row)
    {
        if (name == row->name)
            return row;
    }
    return nullptr;
}

Binding bind(const std::string& name)
{
    Binding binding;
    if ((binding.row = findRow(kProgramPartParameter, name)))
    {
        binding.partRow = true;
        return binding;
    }
    for (const StaticParameterType* table :
         {kProgramMultiParameter, kGlobalParameter, kPreferenceParameter, kInternalParameter})
    {
        if ((binding.row = findRow(table, name)))
            return binding;
    }
    std::fprintf(stderr, "make-editor-layout: no parameter is named \"%s\"\n", name.c_str());
    gFailed = true;
    return binding;
}

// --- writing ---------------------------------------------------------------------------------

std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string rect(int x, int y, int w, int h)
{
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

class Writer
{
public:
    void open(const std::string& element, const std::vector<std::pair<std::string, std::string>>& attributes,
              bool empty)
    {
        text << std::string(depth * 2, ' ') << '<' << element;
        for (const auto& [name, value] : attributes)
            text << ' ' << name << "=\"" << escape(value) << '"';
        text << (empty ? "/>\n" : ">\n");
        if (!empty)
        {
            ++depth;
            stack.push_back(element);
        }
    }
    void close()
    {
        --depth;
        text << std::string(depth * 2, ' ') << "</" << stack.back() << ">\n";
        stack.pop_back();
    }
    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
    int depth = 0;
    std::vector<std::string> stack;
};

const char* const kCaptionColour = "200,205,212,255";
const char* const kTitleColour = "235,238,242,255";

void label(Writer& out, int x, int y, int w, int h, const std::string& text, const char* font, const char* colour,
           const char* align)
{
    out.open("CLabel", {{"Size", rect(x, y, w, h)}, {"Text", text}, {"Align", align}}, false);
    out.open("Font", {{"Name", font}, {"Color", colour}}, true);
    out.close();
}

// A control's binding attributes: the name, and Part="0" unless it is a part row.
std::vector<std::pair<std::string, std::string>> bound(const std::string& parameter, const std::string& size)
{
    std::vector<std::pair<std::string, std::string>> attributes = {{"Parameter", parameter}};
    if (!bind(parameter).partRow)
        attributes.push_back({"Part", "0"});
    attributes.push_back({"Size", size});
    return attributes;
}

void check(bool condition, const std::string& parameter, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "make-editor-layout: \"%s\" %s\n", parameter.c_str(), what);
        gFailed = true;
    }
}

constexpr int kCaptionHeight = 14;
constexpr int kKnobCell = 72;
constexpr int kToggleCell = 64;
constexpr int kMenuCell = 132;
constexpr int kHorizontalCell = 160;
constexpr int kVerticalCell = 50;
constexpr int kRowGap = 10;
constexpr int kPanelTitle = 30;

int cellWidth(Kind kind)
{
    switch (kind)
    {
    case Kind::Knob: return kKnobCell;
    case Kind::Toggle: return kToggleCell;
    case Kind::Menu: return kMenuCell;
    case Kind::HorizontalSlider: return kHorizontalCell;
    case Kind::VerticalSlider: return kVerticalCell;
    }
    return 0;
}

int controlHeight(Kind kind, const std::string& accent)
{
    switch (kind)
    {
    case Kind::Knob: return frameHeight("knob_" + accent);
    case Kind::Toggle: return frameHeight("toggle_" + accent);
    case Kind::Menu: return 20;
    case Kind::HorizontalSlider: return frameHeight("slider_h_track");
    case Kind::VerticalSlider: return frameHeight("slider_v_track");
    }
    return 0;
}

int rowHeight(const std::vector<Control>& row, const std::string& accent)
{
    int height = 0;
    for (const Control& control : row)
        height = std::max(height, controlHeight(control.kind, accent));
    return kCaptionHeight + 4 + height;
}

int panelHeight(const Panel& panel)
{
    int height = kPanelTitle;
    for (const auto& row : panel.rows)
        height += rowHeight(row, panel.accent) + kRowGap;
    return height;
}

std::string caption(const Panel& panel, const Control& control)
{
    if (control.caption)
        return control.caption;
    std::string text = control.parameter;
    const std::string prefix = panel.prefix;
    if (text.compare(0, prefix.size(), prefix) == 0)
        text.erase(0, prefix.size());
    return text;
}

// Each control sits centred in its cell under its caption, in the panel's coordinates.
void writeControl(Writer& out, const Panel& panel, const Control& control, int x, int y)
{
    const std::string accent = panel.accent;
    const int cell = cellWidth(control.kind);
    label(out, x, y, cell, kCaptionHeight, caption(panel, control), "kNormalFontSmall", kCaptionColour, "Center");
    const Binding binding = bind(control.parameter);
    const int top = y + kCaptionHeight + 4;
    switch (control.kind)
    {
    case Kind::Knob:
    {
        const std::string bitmap = "knob_" + accent;
        const Art& a = art(bitmap);
        auto attributes = bound(control.parameter, rect(x + (cell - a.width) / 2, top, a.width, frameHeight(bitmap)));
        attributes.push_back({"Background", bitmap});
        out.open("CAnimKnob", attributes, true);
        break;
    }
    case Kind::Toggle:
    {
        const std::string bitmap = "toggle_" + accent;
        const Art& a = art(bitmap);
        check(art(bitmap).frames == 2, bitmap, "needs two frames");
        check(binding.row && binding.row->minValue == 0 && binding.row->maxValue == 1, control.parameter,
              "is no on/off parameter for a toggle");
        const int h = frameHeight(bitmap);
        auto attributes = bound(control.parameter, rect(x + (cell - a.width) / 2, top + 2, a.width, h));
        attributes.push_back({"Background", bitmap});
        out.open("CMovieButton", attributes, true);
        break;
    }
    case Kind::Menu:
    {
        check(binding.row && binding.row->stepCount >= 2 && binding.row->maxValue - binding.row->minValue < 1024,
              control.parameter, "has no short list of values for a menu");
        auto attributes = bound(control.parameter, rect(x + 6, top, cell - 12, 20));
        attributes.push_back({"Background", "field"});
        attributes.push_back({"Align", "Center"});
        out.open("COptionMenu", attributes, false);
        out.open("Font", {{"Name", "kNormalFontSmall"}, {"Color", kTitleColour}}, true);
        out.close();
        break;
    }
    case Kind::HorizontalSlider:
    {
        const Art& track = art("slider_h_track");
        auto attributes = bound(control.parameter,
                                rect(x + (cell - track.width) / 2, top, track.width, track.height));
        attributes.push_back({"Background", "slider_h_track"});
        attributes.push_back({"Handle", "slider_h_handle_" + accent});
        // Insets at the two ends: the handle travels over the whole track.
        attributes.push_back({"MinPos", "0"});
        attributes.push_back({"MaxPos", "0"});
        out.open("CHorizontalSlider", attributes, true);
        break;
    }
    case Kind::VerticalSlider:
    {
        const Art& track = art("slider_v_track");
        auto attributes = bound(control.parameter, rect(x + (cell - track.width) / 2, top, track.width, track.height));
        attributes.push_back({"Background", "slider_v_track"});
        attributes.push_back({"Handle", "slider_v_handle_" + accent});
        // Handle positions within the view, top to bottom.
        attributes.push_back({"MinPos", "0"});
        attributes.push_back({"MaxPos", std::to_string(track.height)});
        out.open("CVerticalSlider", attributes, true);
        break;
    }
    }
}

void writePanel(Writer& out, const Panel& panel, int y)
{
    const int height = panelHeight(panel);
    out.open("CViewContainer",
             {{"Size", rect(panel.x, y, panel.width, height)}, {"Background", "panel_" + std::string(panel.accent)}},
             false);
    label(out, 12, 8, panel.width - 24, 16, panel.title, "kNormalFont", kTitleColour, "Left");
    int top = kPanelTitle;
    for (const auto& row : panel.rows)
    {
        int x = 8;
        for (const Control& control : row)
        {
            writeControl(out, panel, control, x, top);
            x += cellWidth(control.kind);
        }
        if (x + 8 > panel.width)
        {
            std::fprintf(stderr, "make-editor-layout: the panel %s is too narrow\n", panel.title);
            gFailed = true;
        }
        top += rowHeight(row, panel.accent) + kRowGap;
    }
    out.close();
}

// The strip of part buttons under a sliding highlight: the slider's four positions line up
// with the four buttons, so a click on a button selects its part.
void writeHeader(Writer& out)
{
    const Art& buttons = art("part_buttons");
    out.open("CViewContainer", {{"Size", rect(kMargin, kMargin, kWindowWidth - 2 * kMargin, 50)}, {"Background", "header"}},
             false);
    label(out, 12, 18, 40, 14, "PART", "kNormalFontSmall", kCaptionColour, "Left");
    auto part = bound("Part Select", rect(52, 13, buttons.width, buttons.height));
    part.push_back({"Background", "part_buttons"});
    part.push_back({"Handle", "part_highlight"});
    part.push_back({"MinPos", "0"});
    part.push_back({"MaxPos", "0"});
    out.open("CHorizontalSlider", part, true);
    check(art("part_highlight").width * kNumParts == buttons.width, "part_buttons", "must hold one button per part");

    label(out, 260, 18, 70, 14, "PROGRAM", "kNormalFontSmall", kCaptionColour, "Left");
    auto program = bound("Program", rect(330, 13, 190, 24));
    program.push_back({"Background", "field"});
    program.push_back({"Align", "Left"});
    out.open("COptionMenu", program, false);
    out.open("Font", {{"Name", "kNormalFontSmall"}, {"Color", kTitleColour}}, true);
    out.close();

    // The current program's name, typed over.
    auto name = bound("Program Name", rect(526, 13, 150, 24));
    name.push_back({"Background", "field"});
    name.push_back({"Align", "Left Middle"});
    name.push_back({"Inset", "6 0 6 0"});
    out.open("CNameEdit", name, false);
    out.open("Font", {{"Name", "kNormalFontSmall"}, {"Color", kTitleColour}}, true);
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
        auto display = bound(displays[i], rect(displayColumns[i][0], 28, displayColumns[i][1], 16));
        display.push_back({"Align", i == 0 ? "Left Middle" : "Center Middle"});
        display.push_back({"Font", "font_small"});
        check(art("font_small").font, "font_small", "must be a glyph sheet");
        out.open("CLabel", display, false);
        out.open("Font", {{"Name", "kNormalFontSmall"}, {"Color", kTitleColour}}, true);
        out.close();
    }
    out.close();
}

std::string layout()
{
    Writer out;
    out.open("MorvaEditor", {}, false);
    out.open("Defaults", {}, false);
    out.open("Font", {{"Name", "kNormalFontSmall"}, {"Color", kCaptionColour}}, true);
    out.close();

    // Every bitmap of the art is registered, in the manifest's order.
    out.open("Bitmaps", {}, false);
    for (const std::string& name : gArtOrder)
    {
        const Art& a = gArt[name];
        std::vector<std::pair<std::string, std::string>> attributes = {{"Name", name}, {"File", a.file}};
        if (a.font)
            attributes.push_back({"IsFont", "true"});
        if (a.tiled)
        {
            attributes.push_back({"Tile", "true"});
            attributes.push_back({"TileRect", std::to_string(a.margins[0]) + " " + std::to_string(a.margins[1]) + " " +
                                                  std::to_string(a.margins[2]) + " " + std::to_string(a.margins[3])});
        }
        out.open("Bitmap", attributes, true);
    }
    out.close();

    // Panels are stacked per column in the order given, from kPanelTop down.
    std::vector<int> tops;
    int columnTop[2] = {kPanelTop, kPanelTop};
    for (const Panel& panel : panels())
    {
        const int column = panel.x > kMargin ? 1 : 0;
        tops.push_back(panel.y ? panel.y : columnTop[column]);
        columnTop[column] = tops.back() + panelHeight(panel) + kMargin;
    }
    const int windowHeight = std::max(columnTop[0], columnTop[1]);
    if (windowHeight > kMaximumWindowHeight)
    {
        std::fprintf(stderr, "make-editor-layout: the panels need a window %d high\n", windowHeight);
        gFailed = true;
    }

    // The frame's tag is "Part Select": its changes reload every control for the new part.
    auto frame = bound("Part Select", rect(0, 0, kWindowWidth, windowHeight));
    frame.push_back({"Background", "window"});
    frame.push_back({"BackColor", "27,30,35,255"});
    out.open("CFrame", frame, false);
    writeHeader(out);
    for (size_t i = 0; i < panels().size(); ++i)
        writePanel(out, panels()[i], tops[i]);
    out.close();
    out.close();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Generated by make-editor-layout; edit its page "
           "descriptions, not this file. -->\n" +
           out.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s MANIFEST OUTPUT.xml\n", argv[0]);
        return 2;
    }
    if (!readManifest(argv[1]))
    {
        std::fprintf(stderr, "make-editor-layout: cannot read the manifest %s\n", argv[1]);
        return 1;
    }
    const std::string text = layout();
    if (gFailed)
        return 1;
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output << text;
    output.close();
    if (!output)
    {
        std::fprintf(stderr, "make-editor-layout: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
