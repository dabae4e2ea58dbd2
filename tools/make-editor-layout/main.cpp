// make-editor-layout: writes the editor's layout document from the page descriptions below.
// Usage: make-editor-layout MANIFEST OUTPUT.xml
//
// Parameter names are checked against the instrument's own tables, so a renamed row fails
// the build instead of leaving a control bound to nothing. A binding that is not a part row
// gets Part="0": without it the control would follow the current part and stop following
// automation whenever another part is shown. Sizes of controls come from the art's manifest.
//
// The window is a header (part, program, commands, parameter display), a row of page tabs
// and one page area in which each page is a container switched by "Internal/Page A". A page
// is a stack of bands, a band a row of columns, a column a stack of panels, a panel rows of
// controls. Areas kept free for the graphic editors that come later are sunk fields. Where
// what a part reads depends on a row (an envelope's mode, an effect slot's kind), a switch
// holds one set of rows for each of its values and shows the set of the value it has.
#include "internalparameters.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvavocabulary.h"
#include "xprint.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// --- the page descriptions -------------------------------------------------------------------

enum class Kind
{
    Knob,             // CMaskedKnob over the section's knob strip
    Toggle,           // CButton, a two-frame on/off button
    Menu,             // CMenu over the value texts
    Choice,           // CIndexedMenu over some values with their texts
    Display,          // CSliderDisplay: the value as text, dragged or typed
    HorizontalSlider, // the toolkit's sliders over a track and a handle
    VerticalSlider,
    Text,     // a caption of its own, for the heads of a grid
    Reserved, // room kept for a graphic editor, or the editor itself when it has a writer
    Switch,   // rows of controls, one set for each value of a parameter, the set of its value shown
};

class Writer;
// Writes a graphic editor into the room of a Reserved cell: the writer, the cell's corner
// within the panel, and its size.
using Place = std::function<void(Writer&, int, int, int, int)>;

struct Control;

// The rows a Switch shows while its parameter has the value.
struct Alternative
{
    int value;
    std::vector<std::vector<Control>> rows;
};

struct Control
{
    Kind kind;
    std::string parameter; // the caption for Text
    std::string caption;   // empty: the parameter's name without the panel's prefix
    int width = 0;         // the cell; 0 takes the kind's
    int height = 0;        // Reserved only
    Place place = {};      // Reserved only: what fills the room
    std::vector<std::pair<int, std::string>> entries = {}; // Choice only: the values offered, with their texts
    std::vector<Alternative> alternatives = {};             // Switch only
};

Control knob(const std::string& parameter, const std::string& caption = "")
{
    return {Kind::Knob, parameter, caption};
}
Control toggle(const std::string& parameter, const std::string& caption = "", int width = 0)
{
    return {Kind::Toggle, parameter, caption, width};
}
Control menu(const std::string& parameter, const std::string& caption = "", int width = 0)
{
    return {Kind::Menu, parameter, caption, width};
}
Control display(const std::string& parameter, const std::string& caption = "", int width = 0)
{
    return {Kind::Display, parameter, caption, width};
}
Control vslider(const std::string& parameter, const std::string& caption = "", int width = 0)
{
    return {Kind::VerticalSlider, parameter, caption, width};
}
Control text(const std::string& caption, int width)
{
    return {Kind::Text, "", caption, width};
}
Control reserved(int width, int height, Place place = {})
{
    return {Kind::Reserved, "", "", width, height, std::move(place)};
}
Control choice(const std::string& parameter, const std::string& caption, std::vector<std::pair<int, std::string>> entries,
               int width = 0)
{
    return {Kind::Choice, parameter, caption, width, 0, {}, std::move(entries)};
}
// Shows, in a room `width` wide, the rows of the alternative for the parameter's value.
Control switched(const std::string& parameter, int width, std::vector<Alternative> alternatives)
{
    return {Kind::Switch, parameter, "", width, 0, {}, {}, std::move(alternatives)};
}

// The graphic editors, written where their rooms are (below, with the writing helpers).
void writeOscillatorShape(Writer& out, int n, int x, int y, int w, int h);
void writeFilterResponses(Writer& out, int x, int y, int w, int h);
void writeEnvelopeEditor(Writer& out, const std::string& prefix, const std::string& accent, int mode, int x, int y,
                         int w, int h);
void writeLFOShape(Writer& out, int n, int x, int y, int w, int h);
void writeLFOStepEditor(Writer& out, int x, int y, int w, int h);
void writeArpeggiatorStepEditors(Writer& out, int x, int y, int w, int h);
void writeEqualizerCurve(Writer& out, int x, int y, int w, int h);
void writeLibrary(Writer& out, int x, int y, int w, int h);

using Row = std::vector<Control>;

int cellWidth(const Control& control);
void check(bool condition, const std::string& parameter, const char* what);

struct Panel
{
    std::string title;
    std::string accent; // names the panel, knob, toggle and handle bitmaps of the section
    std::string prefix; // left out of the captions
    bool captions = true; // false: a grid whose heads are Text rows
    std::vector<Row> rows;
};

struct Column
{
    int width;
    std::vector<Panel> panels;
};

using Band = std::vector<Column>;

struct Page
{
    std::string tab;
    std::vector<Band> bands;
};

constexpr int kWindowWidth = 1040;
constexpr int kMargin = 10;
constexpr int kTabTop = 64;
constexpr int kTabWidth = 114;
constexpr int kTabGap = 4;
constexpr int kAboutWidth = 70;
constexpr int kPageTop = 92;
constexpr int kPageWidth = kWindowWidth - 2 * kMargin;
constexpr int kPageHeight = 496;
// The on-screen keyboard's strip under the pages, five octaves and a C of 14-pixel keys.
constexpr int kKeyboardTop = kPageTop + kPageHeight + kMargin;
constexpr int kKeyboardWidth = 5 * 98 + 14;
constexpr int kKeyboardHeight = 64;
constexpr int kKeyboardStrip = kKeyboardHeight + 8;
constexpr int kWindowHeight = kKeyboardTop + kKeyboardStrip + kMargin;
// On a 1366 × 768 screen with room for a window's title and a host's plug-in toolbar above it.
static_assert(kWindowHeight <= 680 && kWindowWidth <= 1366, "the window fits a laptop's screen inside a host");
constexpr int kHalf = (kPageWidth - kMargin) / 2;
constexpr int kThird = (kPageWidth - 2 * kMargin) / 3;
constexpr int kQuarter = (kPageWidth - 3 * kMargin) / 4;
constexpr int kPanelInset = 8;
// The arpeggiator's step grid: the heads of its rows, then a column a step.
constexpr int kArpHead = 57;
constexpr int kArpCell = 55;

// One oscillator: its pitch, its wave and its sources.
Panel oscillator(int n, const std::string& accent)
{
    const std::string p = "Osc " + std::to_string(n) + " ";
    Panel panel{"OSCILLATOR " + std::to_string(n), accent, p, true, {}};
    panel.rows.push_back({knob(p + "Octave"), knob(p + "Semitone"), knob(p + "Detune"), knob(p + "Bend Range", "Bend"),
                          knob(p + "Keytrack"), knob(p + "FM Amount"), knob(p + "Brilliance")});
    Row wave = {knob(p + "Wave"), knob(p + "Wave Amount", "Wave Mod"), knob(p + "Startphase", "Phase")};
    if (n != 3)
    {
        wave.push_back(knob(p + "Sub Osc Octave", "Sub Oct"));
        wave.push_back(knob(p + "Sub Osc Level", "Sub Level"));
    }
    wave.push_back(toggle(p + "Active"));
    if (n != 3)
        wave.push_back(toggle(p + "Limit Wavetable", "Limit WT"));
    panel.rows.push_back(wave);
    // The wave beside the menus that choose it.
    Row sources = {menu(p + "Shape"), menu(p + "FM Source", "FM Src"), menu(p + "Wave Source", "Wave Src")};
    int used = 0;
    for (const Control& control : sources)
        used += cellWidth(control);
    sources.push_back(reserved(kHalf - 2 * kPanelInset - used, 56, [n](Writer& out, int x, int y, int w, int h)
                               { writeOscillatorShape(out, n, x, y, w, h); }));
    panel.rows.push_back(sources);
    return panel;
}

Panel filter(int n)
{
    const std::string p = "F" + std::to_string(n) + " ";
    Panel panel{"FILTER " + std::to_string(n), "amber", p, true, {}};
    panel.rows.push_back({knob(p + "Cutoff"), knob(p + "Resonance"), knob(p + "Drive"), knob(p + "Keytrack"),
                          knob(p + "Envelope Amount", "Env Amt"), knob(p + "Envelope Velocity", "Env Velo"),
                          knob(p + "Level")});
    panel.rows.push_back({knob(p + "Cutoff Mod Amount", "Cutoff Mod"), knob(p + "FM Amount"), knob(p + "Pan"),
                          knob(p + "Pan Mod Amount", "Pan Mod"), toggle(p + "Active"),
                          menu(p + "FM Source", "FM Src")});
    panel.rows.push_back({menu(p + "Type"), menu(p + "Drive Curve"), menu(p + "Cutoff Mod Source", "Cutoff Src"),
                          menu(p + "Pan Mod Source", "Pan Src")});
    return panel;
}

// A panel that keeps room for a graphic editor below its title.
Panel room(const std::string& title, const std::string& accent, int width, int height, Place place)
{
    return {title, accent, "", true, {{reserved(width, height, std::move(place))}}};
}

// The envelope modes as the Mode row numbers them.
enum EnvelopeMode
{
    kADSR,
    kADS1DS2R,
    kOneShot,
    kLoopS1S2,
    kLoopAll,
    kEnvelopeModes,
};

// An envelope's picture and the sliders of the stages its mode plays, one set a mode: the
// attack level counts only in ADS1DS2R, the second decay and sustain not in ADSR.
Panel envelope(const std::string& prefix, const std::string& title, const std::string& accent)
{
    const std::string& p = prefix;
    const int width = kQuarter - 2 * kPanelInset;
    Panel panel{title, accent, p, true, {}};
    std::vector<Alternative> modes;
    for (int mode = 0; mode < kEnvelopeModes; ++mode)
    {
        std::vector<std::pair<std::string, std::string>> stages = {{"Attack", "Att"}};
        if (mode == kADS1DS2R)
            stages.push_back({"Attack Level", "Lvl"});
        stages.push_back({"Decay", "Dec"});
        stages.push_back({"Sustain", "Sus"});
        if (mode != kADSR)
        {
            stages.push_back({"Decay 2", "Dec2"});
            stages.push_back({"Sustain 2", "Sus2"});
        }
        stages.push_back({"Release", "Rel"});
        Row sliders;
        const int cell = width / int(stages.size());
        for (const auto& [row, caption] : stages)
            sliders.push_back(vslider(p + row, caption, cell));
        modes.push_back({mode,
                         {{reserved(width, 264,
                                    [p, accent, mode](Writer& out, int x, int y, int w, int h)
                                    { writeEnvelopeEditor(out, p, accent, mode, x, y, w, h); })},
                          sliders}});
    }
    panel.rows.push_back({switched(p + "Mode", width, std::move(modes))});
    panel.rows.push_back({menu(p + "Mode", "", 112), menu(p + "Trigger", "", 112)});
    return panel;
}

Panel lfo(int n)
{
    const std::string p = "LFO" + std::to_string(n) + " ";
    Panel panel{"LFO " + std::to_string(n), "green", p, true, {}};
    panel.rows.push_back({knob(p + "Speed"), knob(p + "Startphase", "Phase"), knob(p + "Delay"), knob(p + "Fade")});
    panel.rows.push_back({knob(p + "Keytrack"), toggle(p + "Sync"), toggle(p + "Clock"), menu(p + "Shape")});
    // The curve in the third row, beside the third LFO's step knobs: every panel as tall.
    const Place shape = [n](Writer& out, int x, int y, int w, int h) { writeLFOShape(out, n, x, y, w, h); };
    constexpr int shapeHeight = 66;
    if (n == 3)
        panel.rows.push_back({knob(p + "Step Count", "Steps"), knob(p + "Contour"),
                              reserved(kThird - 2 * kPanelInset - 2 * 64, shapeHeight, shape)});
    else
        panel.rows.push_back({reserved(kThird - 2 * kPanelInset, shapeHeight, shape)});
    return panel;
}

Panel lfoSteps()
{
    Panel panel{"LFO 3 STEPS", "green", "LFO3 Step ", true, {{}}};
    for (int step = 1; step <= 16; ++step)
        panel.rows[0].push_back(vslider("LFO3 Step " + std::to_string(step)));
    panel.rows[0].push_back(reserved(kPageWidth - 2 * kPanelInset - 16 * 40, 130, writeLFOStepEditor));
    return panel;
}

Panel modulationMatrix(int width)
{
    Panel panel{"MODULATION MATRIX", "blue", "", false, {}};
    Row head;
    for (int side = 0; side < 2; ++side)
    {
        head.push_back(text("", 20));
        head.push_back(text("Source", 104));
        head.push_back(text("Destination", 124));
        head.push_back(text("Amount", 56));
        if (side == 0)
            head.push_back(text("", width - 2 * kPanelInset - 2 * 304));
    }
    panel.rows.push_back(head);
    for (int slot = 1; slot <= 8; ++slot)
    {
        Row row;
        for (int side = 0; side < 2; ++side)
        {
            const std::string n = std::to_string(slot + 8 * side);
            const std::string p = "Modulation " + n + " ";
            row.push_back(text(n, 20));
            row.push_back(menu(p + "Source", "", 104));
            row.push_back(menu(p + "Destination", "", 124));
            row.push_back(display(p + "Amount"));
            if (side == 0)
                row.push_back(text("", width - 2 * kPanelInset - 2 * 304));
        }
        panel.rows.push_back(row);
    }
    return panel;
}

Panel modifiers()
{
    Panel panel{"MODIFIERS", "amber", "", false, {}};
    panel.rows.push_back({text("", 20), text("Source A", 100), text("Source B", 100), text("Op", 48),
                          text("Const", 56)});
    for (int n = 1; n <= 4; ++n)
    {
        const std::string p = "Modifier " + std::to_string(n) + " ";
        panel.rows.push_back({text(std::to_string(n), 20), menu(p + "Source A", "", 100),
                              menu(p + "Source B", "", 100), menu(p + "Operand", "", 48),
                              display(p + "Constant")});
    }
    return panel;
}

Panel arpeggiator()
{
    Panel panel{"ARPEGGIATOR", "amber", "Arp ", true, {}};
    panel.rows.push_back({knob("Arp Clock"), knob("Arp Length"), knob("Arp Octave Range", "Octaves"),
                          knob("Arp Maximum Notes", "Max Notes"), knob("Arp Timing Factor", "Timing"),
                          knob("Arp Pattern Length", "Pat Length"), knob("Arp Tempo"), toggle("Arp Active"),
                          toggle("Arp Same Note Overlap", "Overlap"), toggle("Arp Pattern Reset", "Reset")});
    panel.rows.push_back({menu("Arp Mode"), menu("Arp Pattern"), menu("Arp Direction"), menu("Arp Sort Order"),
                          menu("Arp Velocity Mode", "Velocity")});
    return panel;
}

// The sixteen steps as a grid, one column a step, under the room for the step editor.
Panel arpeggiatorSteps()
{
    constexpr int head = kArpHead;
    constexpr int cell = kArpCell;
    Panel panel{"ARPEGGIATOR STEPS", "amber", "", false, {}};
    panel.rows.push_back({reserved(kPageWidth - 2 * kPanelInset, 160, writeArpeggiatorStepEditors)});
    Row numbers = {text("", head)};
    for (int step = 1; step <= 16; ++step)
        numbers.push_back(text(std::to_string(step), cell));
    panel.rows.push_back(numbers);
    const struct
    {
        const char* title;
        const char* prefix;
        Kind kind;
    } lines[] = {
        {"Step", "Arp Step ", Kind::Menu},    {"Glide", "Glide ", Kind::Toggle},
        {"Position", "Position ", Kind::Display}, {"Length", "Length ", Kind::Display},
        {"Accent", "Accent ", Kind::Display},
    };
    for (const auto& line : lines)
    {
        Row row = {text(line.title, head)};
        for (int step = 1; step <= 16; ++step)
            row.push_back({line.kind, line.prefix + std::to_string(step), "", cell});
        panel.rows.push_back(row);
    }
    return panel;
}

// The entries of its slot each kind of effect reads, in its table's order: the flanger's
// "Delay" and the delay's "High Pass" are named, but nothing turns with them.
const std::vector<int>& readEntries(int kind)
{
    static const std::vector<int> entries[kNumFXKinds] = {
        {kFxSpeed, kFxDepth, kFxSpread, kFxDelay, kFxFeedback, kFxPolarity, kFxStages},
        {kFxSpeed, kFxDepth, kFxFeedback, kFxPolarity},
        {kFxSpeed, kFxDepth, kFxFeedback, kFxCenter, kFxSpacing, kFxPolarity},
        {kFxDrive, kFxPostGain, kFxCutoff},
        {kFxSpeed, kFxDepth, kFxSpread, kFxDelay, kFxFeedback, kFxLowPass, kFxClock, kFxPolarity},
        {2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    };
    return entries[kind];
}

// Whether some kind reads the entry: the rows of the others are never shown.
bool readBySomeKind(int entry)
{
    for (int kind = 0; kind < kNumFXKinds; ++kind)
    {
        const std::vector<int>& read = readEntries(kind);
        if (std::find(read.begin(), read.end(), entry) != read.end())
            return true;
    }
    return false;
}

// The values of a row that show texts of their own, each text once; none for a row of numbers.
std::vector<std::pair<int, std::string>> valueTexts(int64_t displayType)
{
    std::vector<std::pair<int, std::string>> texts;
    std::set<std::string> seen;
    for (int value = 0; value <= 127; ++value)
    {
        char text[64] = {};
        xprint(text, sizeof text, displayType, value);
        if (text[0] && seen.insert(text).second)
            texts.push_back({value, text});
    }
    return texts.size() <= 8 ? texts : std::vector<std::pair<int, std::string>>{};
}

// A kind's control of one entry of a slot, captioned with the kind's own name for it: a knob,
// or a menu of the row's texts. Wide enough for the caption.
Control effectControl(int slot, int kind, int entry)
{
    const FXParameterEntry& e = kFX2List[kind].table->entries[entry];
    const int row = (slot == 1 ? kRowFX1Type : kRowFX2Type) + entry;
    const std::string parameter = kProgramPartParameter[row].name;
    const std::string caption = e.name;
    check(!caption.empty(), parameter, "is read by a kind that does not name it");
    const int captionWidth = 7 * int(caption.size()) + 4;
    std::vector<std::pair<int, std::string>> texts = valueTexts(e.displayType);
    if (!texts.empty())
        return choice(parameter, caption, std::move(texts), std::max(96, captionWidth));
    return {Kind::Knob, parameter, caption, std::max(64, captionWidth)};
}

// A slot: its switch, kind and mix, then the controls of the kind chosen, the first beside
// them while they fit and the rest in the row below.
Panel effect(int n)
{
    const std::string p = "FX" + std::to_string(n) + " ";
    Panel panel{"EFFECT " + std::to_string(n), "blue", p, true, {}};
    Row first = {toggle(p + "Active"), menu(p + "Type"), knob(p + "Mix")};
    int used = 0;
    for (const Control& control : first)
        used += cellWidth(control);
    const int width = kHalf - 2 * kPanelInset;
    const int beside = width - used;
    std::vector<Alternative> upper;
    std::vector<Alternative> lower;
    for (int kind = 0; kind < kNumFXKinds; ++kind)
    {
        Row top;
        Row bottom;
        int left = 0;
        for (int entry : readEntries(kind))
        {
            Control control = effectControl(n, kind, entry);
            if (bottom.empty() && left + cellWidth(control) <= beside)
            {
                left += cellWidth(control);
                top.push_back(std::move(control));
            }
            else
                bottom.push_back(std::move(control));
        }
        if (!top.empty())
            upper.push_back({kind, {top}});
        if (!bottom.empty())
            lower.push_back({kind, {bottom}});
    }
    first.push_back(switched(p + "Type", beside, std::move(upper)));
    panel.rows.push_back(first);
    panel.rows.push_back({switched(p + "Type", width, std::move(lower))});
    return panel;
}

Panel equalizer()
{
    Panel panel{"EQUALIZER", "green", "EQ ", true, {{toggle("EQ Active")}}};
    for (const char* band : {"Low", "Mid 1", "Mid 2", "High"})
    {
        const std::string b = band;
        panel.rows[0].push_back(knob("EQ " + b + " Frequency", b + " Freq"));
        panel.rows[0].push_back(knob("EQ " + b + " Quality", b + " Q"));
        panel.rows[0].push_back(knob("EQ " + b + " Gain", b + " Gain"));
    }
    panel.rows.push_back({reserved(kPageWidth - 2 * kPanelInset, 150, writeEqualizerCurve)});
    return panel;
}

Panel mixer()
{
    return {"MIXER",
            "blue",
            "",
            true,
            {{knob("Osc 1 Level", "Osc 1"), knob("Osc 2 Level", "Osc 2"), knob("Osc 3 Level", "Osc 3"),
              knob("Noise Level", "Noise"), knob("Noise Colour", "Colour"), knob("Ring Modulation", "Ring Mod")},
             {knob("Osc 1 Balance", "Osc 1 Bal"), knob("Osc 2 Balance", "Osc 2 Bal"), knob("Osc 3 Balance", "Osc 3 Bal"),
              knob("Noise Balance", "Noise Bal"), knob("Ring Mod Balance", "Ring Bal")}}};
}

Panel amplifier()
{
    return {"AMPLIFIER",
            "green",
            "Amp ",
            true,
            {{knob("Part Volume", "Volume"), knob("Amp Velocity"), knob("Amp Mod Amount", "Mod Amt"), toggle("Part Active", "Active"),
              toggle("Bass Boost", "Boost")},
             {menu("Amp Mod Source", "Mod Src"), menu("Filter Routing", "Routing")}}};
}

Panel voice()
{
    return {"VOICE",
            "green",
            "",
            true,
            {{knob("Pitch Mod Amount", "Pitch Mod"), knob("Glide Time"), knob("Unisono Voices", "Unisono"),
              knob("Unisono Detune", "Uni Detune"), knob("Unisono Spread", "Uni Spread"),
              toggle("Osc 2 Sync To Osc 3", "Sync 2-3"), toggle("Glide Active", "Glide")},
             {toggle("Glide Steps", "Steps"), menu("Pitch Mod Source", "Pitch Src"), menu("Glide Mode"), menu("Allocation")}}};
}

constexpr int kLibraryWidth = kPageWidth - kMargin - 340;
// The program table: 128 programs in four columns.
constexpr int kProgramRows = 32;
constexpr int kProgramRowHeight = 14;
// The library page's own split: the program table and the browser want the width.
constexpr int kSettingsWidth = 240;
constexpr int kLibraryPanelWidth = kPageWidth - kMargin - kSettingsWidth;

Panel library()
{
    const int width = kLibraryPanelWidth - 2 * kPanelInset;
    return {"LIBRARY", "blue", "", true, {{reserved(width, kProgramRows * kProgramRowHeight, writeLibrary)}}};
}

std::vector<Panel> multiAndGlobals()
{
    return {
        {"MULTI",
         "green",
         "",
         true,
         {{toggle("Part"), toggle("Stereo Only", "Stereo"), display("Number of Voices", "Voices")}}},
        {"GLOBAL", "green", "", true, {{knob("Master Tune", "Tune"), menu("Control Mode", "Knob Mode")}}},
        {"CATEGORY",
         "amber",
         "",
         true,
         {{display("Category", "1"), display("Category2", "2"), display("Category3", "3"), display("Category4", "4")}}},
    };
}

const std::vector<Page>& pages()
{
    static const std::vector<Page> list = {
        {"OSCILLATORS",
         {{{kHalf, {oscillator(1, "blue"), oscillator(2, "blue")}},
           {kHalf, {oscillator(3, "blue"), mixer()}}}}},
        {"FILTERS & AMP",
         {{{kHalf, {filter(1), filter(2)}},
           {kHalf, {amplifier(), voice(), room("FILTER RESPONSE", "amber", kHalf - 2 * kPanelInset, 136, writeFilterResponses)}}}}},
        {"ENVELOPES",
         {{{kQuarter, {envelope("FE ", "FILTER ENVELOPE", "amber")}},
           {kQuarter, {envelope("AE ", "AMP ENVELOPE", "green")}},
           {kQuarter, {envelope("E3 ", "ENVELOPE 3", "blue")}},
           {kQuarter, {envelope("E4 ", "ENVELOPE 4", "blue")}}}}},
        {"LFOS", {{{kThird, {lfo(1)}}, {kThird, {lfo(2)}}, {kThird, {lfo(3)}}}, {{kPageWidth, {lfoSteps()}}}}},
        {"MODULATION", {{{kLibraryWidth, {modulationMatrix(kLibraryWidth)}}, {340, {modifiers()}}}}},
        {"ARPEGGIATOR", {{{kPageWidth, {arpeggiator()}}}, {{kPageWidth, {arpeggiatorSteps()}}}}},
        {"EFFECTS & EQ", {{{kHalf, {effect(1)}}, {kHalf, {effect(2)}}}, {{kPageWidth, {equalizer()}}}}},
        {"LIBRARY", {{{kLibraryPanelWidth, {library()}}, {kSettingsWidth, multiAndGlobals()}}}},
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

// A row whose texts run from negative to positive: its knob's arc starts at the centre.
bool isBipolar(const StaticParameterType* row)
{
    if (!row || !(row->maxValue > row->minValue))
        return false;
    char low[64] = {};
    char high[64] = {};
    xprint(low, sizeof low, row->converterIndex, int32_t(row->minValue));
    xprint(high, sizeof high, row->converterIndex, int32_t(row->maxValue));
    return low[0] == '-' && high[0] == '+';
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

using Attributes = std::vector<std::pair<std::string, std::string>>;

void fontChild(Writer& out, const char* font, const char* colour)
{
    out.open("Font", {{"Name", font}, {"Color", colour}}, true);
}

// Captions are mouse-blind, so a click on one reaches what lies below: the splash's own
// closing click among them.
void label(Writer& out, int x, int y, int w, int h, const std::string& text, const char* font, const char* colour,
           const char* align)
{
    out.open("CLabel", {{"Size", rect(x, y, w, h)}, {"Text", text}, {"Align", align}, {"Enabled", "false"}}, false);
    fontChild(out, font, colour);
    out.close();
}

// A control's binding attributes: the name, and Part="0" unless it is a part row.
Attributes bound(const std::string& parameter, const std::string& size)
{
    Attributes attributes = {{"Parameter", parameter}};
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

// The part rows some control edits, for the check that none is left out.
std::set<std::string> gEdited;

void edited(const std::string& parameter)
{
    if (bind(parameter).partRow)
        gEdited.insert(parameter);
}

constexpr int kCaptionHeight = 14;
constexpr int kCaptionGap = 4;
constexpr int kFieldHeight = 20;
constexpr int kPanelTitle = 30;
constexpr int kRowGap = 8;
constexpr int kGridGap = 4;

int cellWidth(const Control& control)
{
    if (control.width)
        return control.width;
    switch (control.kind)
    {
    case Kind::Knob: return 64;
    case Kind::Toggle: return 56;
    case Kind::Menu:
    case Kind::Choice: return 96;
    case Kind::Display: return 56;
    case Kind::HorizontalSlider: return 156;
    case Kind::VerticalSlider: return 40;
    case Kind::Text: return 40;
    case Kind::Reserved:
    case Kind::Switch: return 0;
    }
    return 0;
}

int controlHeight(const Control& control, const std::string& accent)
{
    switch (control.kind)
    {
    case Kind::Knob: return frameHeight("knob_" + accent);
    case Kind::Toggle: return frameHeight("toggle_" + accent);
    case Kind::Menu:
    case Kind::Choice:
    case Kind::Display: return kFieldHeight;
    case Kind::HorizontalSlider: return frameHeight("slider_h_track");
    case Kind::VerticalSlider: return frameHeight("slider_v_track");
    case Kind::Text: return kCaptionHeight;
    case Kind::Reserved: return control.height;
    case Kind::Switch: return 0; // its rows'
    }
    return 0;
}

bool captioned(const Panel& panel, const Control& control)
{
    return panel.captions && control.kind != Kind::Reserved && control.kind != Kind::Text &&
           control.kind != Kind::Switch;
}

int switchHeight(const Panel& panel, const Control& control);

int rowHeight(const Panel& panel, const Row& row)
{
    int height = 0;
    for (const Control& control : row)
        height = std::max(height, control.kind == Kind::Switch
                                      ? switchHeight(panel, control)
                                      : (captioned(panel, control) ? kCaptionHeight + kCaptionGap : 0) +
                                            controlHeight(control, panel.accent));
    return height;
}

int rowGap(const Panel& panel)
{
    return panel.captions ? kRowGap : kGridGap;
}

// As tall as its tallest set of rows.
int switchHeight(const Panel& panel, const Control& control)
{
    int height = 0;
    for (const Alternative& alternative : control.alternatives)
    {
        int rows = 0;
        for (const Row& row : alternative.rows)
            rows += rowHeight(panel, row) + rowGap(panel);
        height = std::max(height, rows - rowGap(panel));
    }
    return height;
}

int panelHeight(const Panel& panel)
{
    int height = kPanelTitle;
    for (const Row& row : panel.rows)
        height += rowHeight(panel, row) + rowGap(panel);
    return height + kPanelInset - rowGap(panel);
}

std::string captionOf(const Panel& panel, const Control& control)
{
    if (!control.caption.empty())
        return control.caption;
    std::string text = control.parameter;
    if (!panel.prefix.empty() && text.compare(0, panel.prefix.size(), panel.prefix) == 0)
        text.erase(0, panel.prefix.size());
    return text;
}

// A field with its text in the small font, for menus and slider displays.
void field(Writer& out, const char* element, Attributes attributes)
{
    attributes.push_back({"Background", "field"});
    attributes.push_back({"Align", "Center Middle"});
    attributes.push_back({"Inset", "3 0 3 0"});
    out.open(element, attributes, false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();
}

// Each control sits centred in its cell, under its caption when the panel has them, in the
// panel's coordinates.
void writeControl(Writer& out, const Panel& panel, const Control& control, int x, int y, int height)
{
    const std::string& accent = panel.accent;
    const int cell = cellWidth(control);
    if (control.kind == Kind::Text)
    {
        // Level with the fields of its row.
        if (!control.caption.empty())
            label(out, x, y + (height - kCaptionHeight) / 2, cell, kCaptionHeight, control.caption, "kNormalFontSmall",
                  kCaptionColour, "Center");
        return;
    }
    if (control.kind == Kind::Reserved && control.place)
    {
        control.place(out, x, y, control.width, control.height);
        return;
    }
    if (control.kind == Kind::Reserved)
    {
        out.open("CViewContainer", {{"Size", rect(x, y, control.width, control.height)}, {"Background", "field"}},
                 true);
        return;
    }
    if (control.kind == Kind::Switch)
    {
        // A container a value, shown by its switch while the parameter has that value.
        check(bind(control.parameter).partRow, control.parameter, "is no part row to switch by");
        for (const Alternative& alternative : control.alternatives)
        {
            out.open("CViewContainer", {{"Size", rect(x, y, control.width, height)}}, false);
            Attributes switcher = bound(control.parameter, rect(0, 0, 0, 0));
            switcher.push_back({"OnValue", std::to_string(alternative.value)});
            out.open("CVisibler", switcher, true);
            int top = 0;
            for (const Row& row : alternative.rows)
            {
                int left = 0;
                for (const Control& inner : row)
                {
                    writeControl(out, panel, inner, left, top, rowHeight(panel, row));
                    left += inner.kind == Kind::Reserved ? inner.width : cellWidth(inner);
                }
                check(left <= control.width, control.parameter, "shows more than its room holds");
                top += rowHeight(panel, row) + rowGap(panel);
            }
            out.close();
        }
        return;
    }
    if (captioned(panel, control))
    {
        label(out, x, y, cell, kCaptionHeight, captionOf(panel, control), "kNormalFontSmall", kCaptionColour,
              "Center");
        y += kCaptionHeight + kCaptionGap;
    }
    const Binding binding = bind(control.parameter);
    edited(control.parameter);
    switch (control.kind)
    {
    case Kind::Knob:
    {
        const std::string bitmap = "knob_" + accent + (isBipolar(binding.row) ? "_bipolar" : "");
        const Art& a = art(bitmap);
        auto attributes = bound(control.parameter, rect(x + (cell - a.width) / 2, y, a.width, frameHeight(bitmap)));
        attributes.push_back({"Background", bitmap});
        out.open("CMaskedKnob", attributes, true);
        break;
    }
    case Kind::Toggle:
    {
        const std::string bitmap = "toggle_" + accent;
        const Art& a = art(bitmap);
        check(a.frames == 2, bitmap, "needs two frames");
        check(binding.row && binding.row->minValue == 0 && binding.row->maxValue == 1, control.parameter,
              "is no on/off parameter for a toggle");
        const int h = frameHeight(bitmap);
        const int top = panel.captions ? y + 2 : y + (kFieldHeight - h) / 2;
        auto attributes = bound(control.parameter, rect(x + (cell - a.width) / 2, top, a.width, h));
        attributes.push_back({"Background", bitmap});
        out.open("CButton", attributes, true);
        break;
    }
    case Kind::Menu:
        check(binding.row && binding.row->stepCount >= 2 && binding.row->maxValue - binding.row->minValue < 1024,
              control.parameter, "has no short list of values for a menu");
        {
            auto attributes = bound(control.parameter, rect(x + 4, y, cell - 8, kFieldHeight));
            attributes.push_back({"Clicked", "field"});
            // The open menu marks the current value.
            attributes.push_back({"Style", "Check"});
            field(out, "CMenu", attributes);
        }
        break;
    case Kind::Choice:
    {
        check(!control.entries.empty(), control.parameter, "offers no values");
        auto attributes = bound(control.parameter, rect(x + 4, y, cell - 8, kFieldHeight));
        attributes.push_back({"Clicked", "field"});
        attributes.push_back({"Background", "field"});
        attributes.push_back({"Align", "Center Middle"});
        attributes.push_back({"Inset", "3 0 3 0"});
        attributes.push_back({"Style", "Check"});
        out.open("CIndexedMenu", attributes, false);
        fontChild(out, "kNormalFontSmall", kTitleColour);
        // The texts as the row shows them for the kind: the menu's entries are filled once,
        // whichever kind the slot has then.
        for (const auto& [value, text] : control.entries)
            out.open("Entry", {{"Value", std::to_string(value)}, {"Name", text}}, true);
        out.close();
        break;
    }
    case Kind::Display:
    {
        auto attributes = bound(control.parameter, rect(x + 4, y, cell - 8, kFieldHeight));
        attributes.push_back({"Style", "DoubleClick"});
        field(out, "CSliderDisplay", attributes);
        break;
    }
    case Kind::HorizontalSlider:
    {
        const Art& track = art("slider_h_track");
        auto attributes = bound(control.parameter, rect(x + (cell - track.width) / 2, y, track.width, track.height));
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
        auto attributes = bound(control.parameter, rect(x + (cell - track.width) / 2, y, track.width, track.height));
        attributes.push_back({"Background", "slider_v_track"});
        attributes.push_back({"Handle", "slider_v_handle_" + accent});
        // Handle positions within the view, top to bottom.
        attributes.push_back({"MinPos", "0"});
        attributes.push_back({"MaxPos", std::to_string(track.height)});
        out.open("CVerticalSlider", attributes, true);
        break;
    }
    case Kind::Text:
    case Kind::Reserved:
    case Kind::Switch: break;
    }
}

// --- the graphic editors ---------------------------------------------------------------------

// The accent of a section as a colour of the layout, at some opacity.
std::string accentColour(const std::string& accent, int alpha)
{
    const char* rgb = accent == "amber" ? "242,166,56," : accent == "green" ? "102,204,115," : "77,158,237,";
    return rgb + std::to_string(alpha);
}

const char* const kCurveColour = "220,224,230,255";

// A part row named in a child element: it must exist, and counts as edited there.
Attributes row(const std::string& parameter)
{
    check(bind(parameter).partRow, parameter, "is no part row for a graphic editor");
    edited(parameter);
    return {{"Parameter", parameter}};
}

void dirty(Writer& out, const std::string& parameter)
{
    out.open("Dirty", row(parameter), true);
}

// A curve over the recessed shape background; its X (and Y) rows choose what it draws and
// are what a drag changes, the Dirty rows only redraw it.
void shapeDisplay(Writer& out, const std::string& accent, int x, int y, int w, int h, const std::string& xRow,
                  const std::string& yRow, const std::vector<std::string>& dirtyRows, bool unipolar)
{
    Attributes attributes = {{"Size", rect(x, y, w, h)}, {"Background", "shape_back"}};
    art("shape_back");
    check(bind(xRow).partRow, xRow, "is no part row for a curve");
    edited(xRow);
    attributes.push_back({"XParameter", xRow});
    if (!yRow.empty())
    {
        check(bind(yRow).partRow, yRow, "is no part row for a curve");
        edited(yRow);
        attributes.push_back({"YParameter", yRow});
    }
    attributes.push_back({"DisplayMin", unipolar ? "0" : "-1"});
    attributes.push_back({"DisplayMax", "1"});
    attributes.push_back({"LineColor", kCurveColour});
    attributes.push_back({"LineWidth", "1.5"});
    attributes.push_back({"BrightFillColor", accentColour(accent, 150)});
    attributes.push_back({"DarkFillColor", accentColour(accent, 25)});
    out.open("CShapeDisplay", attributes, dirtyRows.empty());
    if (dirtyRows.empty())
        return;
    for (const std::string& name : dirtyRows)
        dirty(out, name);
    out.close();
}

// A small caption in a curve's upper corner.
void corner(Writer& out, int x, int y, int w, const std::string& text)
{
    label(out, x + 6, y + 4, w - 12, kCaptionHeight, text, "kNormalFontSmall", kCaptionColour, "Left");
}

void writeOscillatorShape(Writer& out, int n, int x, int y, int w, int h)
{
    const std::string p = "Osc " + std::to_string(n) + " ";
    std::vector<std::string> rows = {p + "Shape", p + "Octave", p + "Semitone", p + "Detune", p + "Startphase"};
    if (n != 3)
        rows.push_back(p + "Limit Wavetable");
    shapeDisplay(out, "blue", x, y, w, h, p + "Wave", "", rows, false);
}

void writeFilterResponses(Writer& out, int x, int y, int w, int h)
{
    constexpr int gap = 8;
    const int each = (w - gap) / 2;
    for (int n = 1; n <= 2; ++n)
    {
        const std::string p = "F" + std::to_string(n) + " ";
        const int left = x + (n - 1) * (each + gap);
        const int width = n == 2 ? w - each - gap : each;
        shapeDisplay(out, "amber", left, y, width, h, p + "Cutoff", p + "Resonance",
                     {p + "Type", p + "Active", p + "Drive", p + "Drive Curve"}, true);
        corner(out, left, y, width, "FILTER " + std::to_string(n));
    }
}

// One point of an envelope's picture: the time that leads to it and the level it reaches,
// each a row, or a level of its own (silence, or full), or a hold at the level before it.
struct EnvelopePoint
{
    std::string time;  // empty: a hold, half a unit of time
    std::string level; // empty: `fixed`
    double fixed = 0;
    bool editable = true; // false: a stage drawn once more as it repeats, which only follows
    bool guide = false;   // an end of what loops
};

// The stages in the order the mode plays them while a note is held, then the release. Only
// ADS1DS2R attacks to its Attack Level, the others to full; ADSR and ADS1DS2R hold their last
// sustain, One Shot goes on into its release; the loops are drawn once, between guides, with
// the stage that loops back drawn again.
std::vector<EnvelopePoint> envelopePoints(int mode)
{
    const EnvelopePoint attack = {"Attack", mode == kADS1DS2R ? "Attack Level" : "", 1};
    const EnvelopePoint decay = {"Decay", "Sustain"};
    const EnvelopePoint decay2 = {"Decay 2", "Sustain 2"};
    const EnvelopePoint hold = {"", "", 0, false};
    const EnvelopePoint release = {"Release", "", 0};
    switch (mode)
    {
    case kADSR: return {attack, decay, hold, release};
    case kADS1DS2R: return {attack, decay, decay2, hold, release};
    case kOneShot: return {attack, decay, decay2, release};
    case kLoopS1S2:
    {
        EnvelopePoint looped = decay;
        looped.guide = true;
        EnvelopePoint back = decay;
        back.editable = false;
        back.guide = true;
        return {attack, looped, decay2, back, release};
    }
    default:
    {
        EnvelopePoint last = release;
        last.guide = true;
        return {attack, decay, decay2, last};
    }
    }
}

// The envelope's picture in one mode: a start, then a stage a point, each stage up to a unit
// of time wide.
void writeEnvelopeEditor(Writer& out, const std::string& prefix, const std::string& accent, int mode, int x, int y,
                         int w, int h)
{
    const std::string handle = "envelope_handle_" + accent;
    art(handle);
    const std::vector<EnvelopePoint> points = envelopePoints(mode);
    out.open("CEnvelope",
             {{"Size", rect(x, y, w, h)},
              {"Background", "shape_back"},
              {"Stages", std::to_string(points.size() + 1)},
              {"Handle", handle},
              {"LineColor", kCurveColour},
              {"GuideColor", accentColour(accent, 150)},
              {"BrightFillColor", accentColour(accent, 160)},
              {"DarkFillColor", accentColour(accent, 20)}},
             false);
    out.open("Inset", {{"x", "6"}, {"y", "6"}}, true);
    // Loop All loops from the start.
    out.open("Stage", {{"Handle", ""}}, false);
    out.open("Time", {{"Behaviour", "absolute"}}, true);
    Attributes start = {{"Behaviour", "absolute"}};
    if (mode == kLoopAll)
        start.push_back({"Guide", "true"});
    out.open("Vertical", start, true);
    out.close();
    for (const EnvelopePoint& point : points)
    {
        const bool hold = point.time.empty();
        const std::string editable = point.editable ? "true" : "false";
        out.open("Stage", point.editable ? Attributes{} : Attributes{{"Handle", ""}}, false);
        Attributes time = {{"Offset", "0.5"}};
        if (!hold)
        {
            time = row(prefix + point.time);
            time.push_back({"Editable", editable});
            time.push_back({"Bounds", "1"});
        }
        out.open("Time", time, true);
        Attributes level = {{"Behaviour", hold ? "slave" : "absolute"}};
        if (!hold && !point.level.empty())
        {
            for (const auto& attribute : row(prefix + point.level))
                level.push_back(attribute);
            level.push_back({"Editable", editable});
            level.push_back({"Bounds", "1"});
        }
        else if (!hold)
        {
            level.push_back({"Bounds", "1"});
            level.push_back({"Value", point.fixed == 0 ? "0" : "1"});
        }
        if (point.guide)
            level.push_back({"Guide", "true"});
        out.open("Vertical", level, true);
        out.close();
    }
    out.close();
}

void writeLFOShape(Writer& out, int n, int x, int y, int w, int h)
{
    const std::string p = "LFO" + std::to_string(n) + " ";
    std::vector<std::string> rows = {p + "Shape", p + "Startphase", p + "Delay", p + "Fade"};
    if (n == 3)
    {
        rows.push_back(p + "Step Count");
        rows.push_back(p + "Contour");
        for (int step = 1; step <= 16; ++step)
            rows.push_back(p + "Step " + std::to_string(step));
    }
    shapeDisplay(out, "green", x, y, w, h, p + "Speed", "", rows, false);
}

// A step that keeps its place and width: a step's position and length are editable unless
// told otherwise.
void fixedInTime(Writer& out)
{
    out.open("Position", {{"Editable", "false"}}, true);
    out.open("Length", {{"Editable", "false"}}, true);
}

// A step editor's opening tag over a sunk field (the editor itself draws only its bars),
// bound by its length row, with any settings of its own.
void openStepEditor(Writer& out, const std::string& length, const std::string& accent, int x, int y, int w,
                    int h, const Attributes& own = {})
{
    out.open("CViewContainer", {{"Size", rect(x, y, w, h)}, {"Background", "field"}}, true);
    Attributes attributes = row(length);
    attributes.insert(attributes.end(), own.begin(), own.end());
    for (const std::pair<std::string, std::string>& attribute :
         std::vector<std::pair<std::string, std::string>>{{"Size", rect(x, y, w, h)},
                                                          {"LineColor", kCurveColour},
                                                          {"GuideColor", "235,238,242,28"},
                                                          {"BrightFillColor", accentColour(accent, 170)},
                                                          {"DarkFillColor", accentColour(accent, 60)},
                                                          {"HighlightColor", "235,238,242,90"}})
        attributes.push_back(attribute);
    out.open("CStepSequencer", attributes, false);
}

// The sixteen steps of the third LFO as bars around the middle; Step Count says how many play.
void writeLFOStepEditor(Writer& out, int x, int y, int w, int h)
{
    openStepEditor(out, "LFO3 Step Count", "green", x, y, w, h);
    for (int step = 1; step <= 16; ++step)
    {
        out.open("Step", {}, false);
        out.open("Value", row("LFO3 Step " + std::to_string(step)), true);
        fixedInTime(out);
        out.close();
    }
    out.close();
}

// Two editors over the step grid, a column a step under each step's number: the accents and
// under them the glides, each captioned at its left. A step's position and length are set in
// their rows of the grid, so each bar fills its own column.
void writeArpeggiatorStepEditors(Writer& out, int x, int y, int w, int h)
{
    constexpr int gap = 6;
    const int glideHeight = (h - gap) / 3;
    const int accentHeight = h - gap - glideHeight;
    check(kArpHead + 16 * kArpCell <= w, "Arp Pattern Length", "has no room for its steps");

    openStepEditor(out, "Arp Pattern Length", "amber", x + kArpHead, y, 16 * kArpCell, accentHeight);
    for (int step = 1; step <= 16; ++step)
    {
        const std::string n = std::to_string(step);
        out.open("Step", row("Arp Step " + n), false);
        out.open("Value", row("Accent " + n), true);
        fixedInTime(out);
        out.close();
    }
    out.close();
    label(out, x, y + (accentHeight - kCaptionHeight) / 2, kArpHead, kCaptionHeight, "Accent", "kNormalFontSmall",
          kCaptionColour, "Center");

    // A glide is on or off: on fills its column from the bottom, off draws nothing.
    const int glideTop = y + accentHeight + gap;
    openStepEditor(out, "Arp Pattern Length", "amber", x + kArpHead, glideTop, 16 * kArpCell, glideHeight,
                   {{"DisplayMin", "0"}, {"SilenceMax", "0.5"}});
    for (int step = 1; step <= 16; ++step)
    {
        out.open("Step", {}, false);
        out.open("Value", row("Glide " + std::to_string(step)), true);
        fixedInTime(out);
        out.close();
    }
    out.close();
    label(out, x, glideTop + (glideHeight - kCaptionHeight) / 2, kArpHead, kCaptionHeight, "Glide", "kNormalFontSmall",
          kCaptionColour, "Center");
}

void writeEqualizerCurve(Writer& out, int x, int y, int w, int h)
{
    std::vector<std::string> rows = {"EQ Active"};
    for (const char* band : {"Low", "Mid 1", "Mid 2", "High"})
        for (const char* what : {" Frequency", " Quality", " Gain"})
            rows.push_back(std::string("EQ ") + band + what);
    // A drag moves the first middle band: right in frequency, up in gain.
    shapeDisplay(out, "green", x, y, w, h, "EQ Mid 1 Frequency", "EQ Mid 1 Gain", rows, false);
}

constexpr int kSearchHeight = 18;
constexpr int kProgramColumnWidth = 128;
// The room the library panel's title keeps left of the search field, which stands in the title's band.
constexpr int kLibraryTitleWidth = 72;

// The search field, the program table and the file browser side by side in one container:
// the search reaches every list beside it. The lists fill the room; the search field and
// the filter stand above them, level with the panel's title.
void writeLibrary(Writer& out, int x, int y, int w, int h)
{
    const int tableWidth = 4 * kProgramColumnWidth;
    const int listsTop = y;
    const int listsHeight = kProgramRows * kProgramRowHeight;
    check(listsTop + listsHeight <= y + h, "Program List", "has no room for its rows");
    const int searchTop = y - kPanelTitle + (kPanelTitle - kSearchHeight) / 2;
    const int browserLeft = x + tableWidth + kRowGap;
    const int browserWidth = x + w - browserLeft;
    check(browserWidth >= 200, "Internal/Search Edit", "leaves no room for the file browser");

    const Art& recent = art("search_recent");
    const Art& clear = art("search_clear");
    art("search_recent_clicked");
    art("search_field");
    constexpr int searchWidth = 320;
    out.open("CSearchFieldContainer",
             {{"Size", rect(x + kLibraryTitleWidth, searchTop, searchWidth, kSearchHeight)}, {"Background", "search_field"}},
             false);
    auto menu = bound("Internal/Search Recent", rect(0, 0, recent.width, recent.height));
    menu.push_back({"Background", "search_recent"});
    menu.push_back({"Clicked", "search_recent_clicked"});
    // The magnifier says what it is; the recent searches show when it opens.
    menu.push_back({"Style", "NoText"});
    out.open("CSearchRecentMenu", menu, true);
    auto edit = bound("Internal/Search Edit", rect(recent.width, 0, searchWidth - recent.width - clear.width - 4,
                                                    kSearchHeight));
    edit.push_back({"Align", "Left Middle"});
    out.open("CSearchEdit", edit, false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();
    auto button = bound("Internal/Search Clear", rect(searchWidth - clear.width - 2, (kSearchHeight - frameHeight("search_clear")) / 2,
                                                       clear.width, frameHeight("search_clear")));
    button.push_back({"Background", "search_clear"});
    out.open("CSearchClearButton", button, true);
    out.close();

    auto table = bound("Program List", rect(x, listsTop, tableWidth, listsHeight));
    for (const std::pair<std::string, std::string>& attribute :
         std::vector<std::pair<std::string, std::string>>{{"PostfixParameter", "Program Category List"},
                                                          {"RowCount", std::to_string(kProgramRows)},
                                                          {"ColCount", "4"},
                                                          {"FirstIndex", "0"},
                                                          {"Style", "ColLines"},
                                                          {"Transparent", "false"},
                                                          {"BackColor", "20,22,26,255"},
                                                          {"AlternateBackColor", "30,33,39,255"},
                                                          {"SelectedFrameColor", accentColour("blue", 255)},
                                                          {"SelectedFillColor", accentColour("blue", 110)},
                                                          {"DragHighlightColor", accentColour("blue", 200)},
                                                          {"ForeColor", kTitleColour},
                                                          {"PrefixWidth", "22"},
                                                          {"EntryInset", "3 0 2 0"},
                                                          {"EntryLength", "23"}})
        table.push_back(attribute);
    check(bind("Program Category List").row != nullptr, "Program Category List", "is no parameter");
    out.open("CProgramTable", table, false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();

    // The filter by file kind, over the browser it binds itself to.
    constexpr int filterWidth = 120;
    out.open("CFileBrowserFilterMenu",
             {{"Size", rect(x + w - filterWidth, searchTop - 1, filterWidth, kFieldHeight)},
              {"Background", "field"},
              {"Style", "MultipleCheck"},
              {"Align", "Center"}},
             false);
    fontChild(out, "kNormalFontSmall", kTitleColour);
    out.close();
    label(out, browserLeft, searchTop + 2, x + w - filterWidth - browserLeft - 8, kCaptionHeight, "FILES", "kNormalFontSmall",
          kCaptionColour, "Left");

    art("disclosure");
    art("disclosure_clicked");
    out.open("CFileBrowser",
             {{"Size", rect(browserLeft, listsTop, browserWidth, listsHeight)},
              {"Style", "VerticalScrollbar"},
              {"BackColor", "20,22,26,255"},
              {"AlternateBackColor", "30,33,39,255"},
              {"ForeColor", kTitleColour},
              {"SelectedFrameColor", accentColour("blue", 255)},
              {"SelectedFillColor", accentColour("blue", 110)},
              {"DragHighlightColor", accentColour("blue", 200)},
              {"RowHeight", "16"},
              {"DisclosureNormal", "disclosure"},
              {"DisclosureClicked", "disclosure_clicked"},
              {"Font", "font_small"},
              {"ColumnCount", "1"},
              {"ScrollbarSize", "12"},
              {"ScrollbarLineColor", "20,22,26,255"},
              {"ScrollbarHandleColor", "90,98,110,255"},
              {"ScrollbarBackColor", "30,33,39,255"}},
             false);
    out.open("Column", {{"Index", "0"}, {"Width", std::to_string(browserWidth - 12)}, {"Indent", "2 2 2 2"}, {"String", "Left"}},
             true);
    out.close();
}

void writePanel(Writer& out, const Panel& panel, int x, int y, int width)
{
    out.open("CViewContainer", {{"Size", rect(x, y, width, panelHeight(panel))}, {"Background", "panel_" + panel.accent}},
             false);
    label(out, 12, 8, width - 24, 16, panel.title, "kNormalFont", kTitleColour, "Left");
    int top = kPanelTitle;
    for (const Row& row : panel.rows)
    {
        int left = kPanelInset;
        for (const Control& control : row)
        {
            writeControl(out, panel, control, left, top, rowHeight(panel, row));
            left += control.kind == Kind::Reserved ? control.width : cellWidth(control);
        }
        if (left + kPanelInset > width)
        {
            std::fprintf(stderr, "make-editor-layout: the panel %s is too narrow\n", panel.title.c_str());
            gFailed = true;
        }
        top += rowHeight(panel, row) + rowGap(panel);
    }
    out.close();
}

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

std::string layout()
{
    Writer out;
    out.open("MorvaEditor", {}, false);
    out.open("Defaults", {}, false);
    fontChild(out, "kNormalFontSmall", kCaptionColour);
    out.close();

    // Every bitmap of the art is registered, in the manifest's order.
    out.open("Bitmaps", {}, false);
    for (const std::string& name : gArtOrder)
    {
        const Art& a = gArt[name];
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
        if (row->name[0] && !unread && !gEdited.count(row->name))
        {
            std::fprintf(stderr, "make-editor-layout: no control edits \"%s\"\n", row->name);
            gFailed = true;
        }
    }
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
