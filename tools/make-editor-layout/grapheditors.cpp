// The graphic editors: the curves of the oscillators, filters, LFOs and the equalizer, the
// envelope editors and the step editors, each over the room its panel keeps.
#include "layout.h"

#include <algorithm>

std::string accentColour(const std::string& accent, int alpha)
{
    const char* rgb = accent == "amber" ? "242,166,56," : accent == "green" ? "102,204,115," : "77,158,237,";
    return rgb + std::to_string(alpha);
}

namespace
{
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

} // namespace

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

namespace
{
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
} // namespace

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

namespace
{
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
} // namespace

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

// Two editors over the step grid, a column a step: the accents with each step's position
// and length, and under them the glides. The accents keep a step's room free at either end
// for the positions that move out of their columns.
void writeArpeggiatorStepEditors(Writer& out, int x, int y, int w, int h)
{
    constexpr int gap = 6;
    const int glideHeight = (h - gap) / 3;
    const int accentHeight = h - gap - glideHeight;
    check(kArpHead >= kArpCell && kArpHead + 17 * kArpCell <= w, "Arp Pattern Length", "has no room for its steps");

    openStepEditor(out, "Arp Pattern Length", "amber", x + kArpHead - kArpCell, y, 18 * kArpCell, accentHeight);
    for (int step = 1; step <= 16; ++step)
    {
        const std::string n = std::to_string(step);
        out.open("Step", row("Arp Step " + n), false);
        out.open("Value", row("Accent " + n), true);
        Attributes position = row("Position " + n);
        position.push_back({"Editable", "true"});
        out.open("Position", position, true);
        Attributes length = row("Length " + n);
        length.push_back({"Editable", "true"});
        out.open("Length", length, true);
        out.close();
    }
    out.close();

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
    corner(out, x + kArpHead - kArpCell, y, 80, "Accent");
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
