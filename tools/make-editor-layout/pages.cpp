// The page descriptions: what each page of the editor shows, panel by panel.
#include "layout.h"

#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvavocabulary.h"
#include "xprint.h"

#include <algorithm>
#include <set>

namespace
{
// These helpers fill Control by position, so reordering its fields breaks them. An empty caption
// is later derived from the parameter's name without the panel's prefix, and a width of 0 takes
// the kind's own.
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
// The words go into the caption field and the parameter stays empty. With an empty caption the
// cell is a spacer, which the grids use above their row heads and between their halves.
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
    // The 0 and the empty braces stand in for height and place, which a Choice does not use, so
    // that the entries land in their own field.
    return {Kind::Choice, parameter, caption, width, 0, {}, std::move(entries)};
}
// Shows, in a room `width` wide, the rows of the alternative for the parameter's value.
Control switched(const std::string& parameter, int width, std::vector<Alternative> alternatives)
{
    return {Kind::Switch, parameter, "", width, 0, {}, {}, std::move(alternatives)};
}


// One oscillator: its pitch, its wave and its sources.
Panel oscillator(int n, const std::string& accent)
{
    const std::string p = "Osc " + std::to_string(n) + " ";
    Panel panel{"OSCILLATOR " + std::to_string(n), accent, p, true, {}};
    panel.rows.push_back({knob(p + "Octave"), knob(p + "Semitone"), knob(p + "Detune"), knob(p + "Bend Range", "Bend"),
                          knob(p + "Keytrack"), knob(p + "FM Amount"), knob(p + "Brilliance")});
    Row wave = {knob(p + "Wave"), knob(p + "Wave Amount", "Wave Mod"), knob(p + "Startphase", "Phase")};
    // The third oscillator has no sub oscillator rows and no wavetable limit. Parameter names are
    // checked against the instrument's tables, so asking for them would fail the layout.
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
    // The menus are measured rather than assumed, so the picture takes exactly the rest of the
    // row: the inside of a half-width panel is 505 - 16 = 489, less the three menus. n is captured
    // by value because the writer runs long after this function has returned.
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
    // The trailing space matters: the prefix both builds the parameter names and is cut from
    // captions, so "F1 Cutoff" shows as "Cutoff". Captions are given where the remaining name is
    // to be shortened.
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
    // The panel has one row with one cell, so the width passed in must already leave out the
    // insets on both sides, as the filter response's does.
    return {title, accent, "", true, {{reserved(width, height, std::move(place))}}};
}

// An envelope's picture and the sliders of the stages its mode plays, one set a mode: the
// attack level counts only in ADS1DS2R, the second decay and sustain not in ADSR.
Panel envelope(const std::string& prefix, const std::string& title, const std::string& accent)
{
    // Although p is a reference, the lambda below captures it by value and so holds its own copy
    // of the string, which it needs once the caller's temporary is gone.
    const std::string& p = prefix;
    const int width = kQuarter - 2 * kPanelInset;
    Panel panel{title, accent, p, true, {}};
    std::vector<Alternative> modes;
    // The loop's number is also the value the Switch compares with the Mode row, so the
    // enumeration must count from 0 without gaps and keep kEnvelopeModes last.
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
        // The sliders share the width whatever their number. The inside of a quarter panel is 247
        // - 16 = 231, which gives 57 each for the 4 stages of ADSR, 33 for the 7 of ADS1DS2R and
        // 38 for the 6 of the other modes; the remainder of the division stays free at the right.
        const int cell = width / int(stages.size());
        for (const auto& [row, caption] : stages)
            sliders.push_back(vslider(p + row, caption, cell));
        // Each mode carries its own picture above its sliders, as the editor is written for a
        // fixed mode. The picture has the same height in all of them, so the sliders do not jump
        // when the mode changes.
        modes.push_back({mode,
                         {{reserved(width, 264,
                                    [p, accent, mode](Writer& out, int x, int y, int w, int h)
                                    { writeEnvelopeEditor(out, p, accent, mode, x, y, w, h); })},
                          sliders}});
    }
    panel.rows.push_back({switched(p + "Mode", width, std::move(modes))});
    // The Mode menu stands outside the Switch it controls, so it can be reached in all modes
    // without being repeated in each set. Two menus of 112 take 224 of the 231 pixels.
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
    // One height for both branches keeps the three panels level. The inside of a third is 333 - 16
    // = 317; the third LFO gives 2 * 64 of it to its two knobs, which leaves 189 for the curve.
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
    // The inner braces create one empty row, which the rows[0] below relies on. With the prefix
    // cut off, the sliders are captioned 1 to 16.
    Panel panel{"LFO 3 STEPS", "green", "LFO3 Step ", true, {{}}};
    for (int step = 1; step <= 16; ++step)
        panel.rows[0].push_back(vslider("LFO3 Step " + std::to_string(step)));
    // Sixteen sliders are counted at 40 pixels, 640 of the 1004 inside the panel, so the editor
    // gets 364. A different slider width has to be changed here too.
    panel.rows[0].push_back(reserved(kPageWidth - 2 * kPanelInset - 16 * 40, 130, writeLFOStepEditor));
    return panel;
}

// Sixteen slots in two halves side by side, under one row of heads. Head and rows must use the
// same cell widths in the same order, because the columns line up by nothing else.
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
        // 304 is the sum of one half, 20 + 104 + 124 + 56, and the spacer takes what two halves
        // leave: 670 - 16 - 608 = 46. It is repeated in the rows below, so a changed column means
        // changing all of these.
        if (side == 0)
            head.push_back(text("", width - 2 * kPanelInset - 2 * 304));
    }
    panel.rows.push_back(head);
    for (int slot = 1; slot <= 8; ++slot)
    {
        Row row;
        for (int side = 0; side < 2; ++side)
        {
            // The left half counts down 1 to 8 and the right 9 to 16: in the third row slot is 3,
            // which gives 3 and 3 + 8 = 11.
            const std::string n = std::to_string(slot + 8 * side);
            const std::string p = "Modulation " + n + " ";
            row.push_back(text(n, 20));
            row.push_back(menu(p + "Source", "", 104));
            row.push_back(menu(p + "Destination", "", 124));
            // No width is given, so the cell takes the kind's own, which has to match the 56 of
            // the "Amount" head.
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
    // The five columns add up to 20 + 100 + 100 + 48 + 56 = 324, exactly the inside of the
    // 340-pixel column this panel stands in. Widening one means narrowing another.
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
    // One entry makes one row of the grid: its head, the start of the parameter names and the kind
    // of control. The step's number is appended directly, so the prefix must end in a space.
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
        // The caption stays empty because the panel shows none; the row's head and the numbers
        // above name the cell.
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
    // Indexed by the kind's number without a range check, so the lists must stand in the order of
    // the kinds. An entry is an offset from the slot's Type row, and the order within a list is
    // the order of the controls on the page.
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

} // namespace

// Outside the unnamed namespace because layout.h declares it, which is why that namespace is
// closed before it and opened again after. It searches the same lists that effect() builds its
// controls from, so the two cannot disagree.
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

namespace
{
// The values of a row that show texts of their own, each text once; none for a row of numbers.
std::vector<std::pair<int, std::string>> valueTexts(int64_t displayType)
{
    std::vector<std::pair<int, std::string>> texts;
    std::set<std::string> seen;
    // The lowest value that shows a text stands for all that show it: if 0 to 63 read "Off" and 64
    // to 127 "On", the result is 0 with "Off" and 64 with "On". The buffer starts zeroed, so a
    // value that prints nothing is passed over.
    for (int value = 0; value <= 127; ++value)
    {
        char text[64] = {};
        xprint(text, sizeof text, displayType, value);
        if (text[0] && seen.insert(text).second)
            texts.push_back({value, text});
    }
    // More than 8 different texts count as a row of numbers and give an empty list, which makes
    // effectControl choose a knob instead of a menu.
    return texts.size() <= 8 ? texts : std::vector<std::pair<int, std::string>>{};
}

// A kind's control of one entry of a slot, captioned with the kind's own name for it: a knob,
// or a menu of the row's texts. Wide enough for the caption.
Control effectControl(int slot, int kind, int entry)
{
    const FXParameterEntry& e = kFX2List[kind].table->entries[entry];
    // The Type row is entry 0 of its slot, so adding the entry gives the row in the part's table.
    // Both slots take names and display types from kFX2List; just the parameter differs between
    // them.
    const int row = (slot == 1 ? kRowFX1Type : kRowFX2Type) + entry;
    const std::string parameter = kProgramPartParameter[row].name;
    const std::string caption = e.name;
    check(!caption.empty(), parameter, "is read by a kind that does not name it");
    // An estimate of 7 pixels a character plus 4: "Feedback" needs 60 and fits the least width of
    // a knob, 64, while a name of 10 characters widens the cell to 74.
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
    // What the switch, the kind's menu and the mix knob leave of the 489 pixels inside the panel;
    // it is both the limit for the upper controls and the width of the upper Switch.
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
            // Once one control has gone below, the rest follow even if they would fit, which keeps
            // the table's order. With 200 pixels free and cells of 64, 64, 96 and 64, the third
            // would reach 224 and goes below, and so does the fourth, though 192 would fit.
            if (bottom.empty() && left + cellWidth(control) <= beside)
            {
                left += cellWidth(control);
                top.push_back(std::move(control));
            }
            else
                bottom.push_back(std::move(control));
        }
        // A kind with no controls for a row gets no alternative in that row's Switch.
        if (!top.empty())
            upper.push_back({kind, {top}});
        if (!bottom.empty())
            lower.push_back({kind, {bottom}});
    }
    // Both Switches follow the same Type parameter, so the upper and the lower part of a kind's
    // controls change together.
    first.push_back(switched(p + "Type", beside, std::move(upper)));
    panel.rows.push_back(first);
    panel.rows.push_back({switched(p + "Type", width, std::move(lower))});
    return panel;
}

Panel equalizer()
{
    // The row is started with the switch so that the loop can append to rows[0]; the four bands
    // then add three knobs each, in order of frequency.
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
    // The prefix shortens "Amp Velocity" to "Velocity". Rows whose names start otherwise, such as
    // "Part Volume", are given their captions outright.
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

// Used by the modulation page, not the library: 1020 - 10 - 340 = 670 for the matrix. The 340 is
// the modifiers' column and appears again as a literal in the page list, so change both together.
constexpr int kLibraryWidth = kPageWidth - kMargin - 340;
// The library page's own split: the program table and the browser want the width.
constexpr int kSettingsWidth = 240;
// 1020 - 10 - 240 = 770, of which 754 lie inside the insets.
constexpr int kLibraryPanelWidth = kPageWidth - kMargin - kSettingsWidth;

Panel library()
{
    // The reserved height is the table's rows and nothing more, as writeLibrary puts the search
    // field and the filter up in the title's band.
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

} // namespace

const std::vector<Page>& pages()
{
    // Built on the first call and kept for the whole run, so references into it stay valid and the
    // checks made while building the effects run once. The widths of a band and the gaps between
    // its columns must fit 1020: two halves make 505 + 10 + 505, while thirds and quarters come to
    // 1019 and 1018 because their division rounds down.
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
