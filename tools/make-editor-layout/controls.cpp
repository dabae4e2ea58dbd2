// The panels and the controls in their rows: the sizes of cells, captions and rows, and the
// elements of each kind of control.
#include "layout.h"

#include <algorithm>
#include <cstdio>

// A control's own width wins, and zero stands for the default of its kind. A Reserved or Switch
// control has no default, so it must bring a width to take up any room in its row.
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

namespace
{
// The height without a caption. Controls drawn from a bitmap take it from the art, so rows follow
// when a picture is redrawn in another size. The accent only picks the knob and toggle pictures.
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

// Both rowHeight and writeControl ask this, so the room measured for a caption and the room used
// for it agree. A Text control is itself a caption, and a Switch leaves captions to the controls
// inside it.
bool captioned(const Panel& panel, const Control& control)
{
    return panel.captions && control.kind != Kind::Reserved && control.kind != Kind::Text &&
           control.kind != Kind::Switch;
}

// Declared ahead because it and rowHeight call each other: a switch holds rows, and those rows may
// hold a switch again.
int switchHeight(const Panel& panel, const Control& control);

// The tallest control decides, its caption counted in; an empty row is 0 high.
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
        // Each row adds a gap after it and the last gap is taken off again, so two rows come to
        // both heights and one gap. An alternative without rows would go below zero here, which
        // the maximum with height prevents.
        int rows = 0;
        for (const Row& row : alternative.rows)
            rows += rowHeight(panel, row) + rowGap(panel);
        height = std::max(height, rows - rowGap(panel));
    }
    return height;
}

} // namespace

// Title, rows with a gap between them, then the inset at the bottom. It expects at least one row,
// because the gap taken off is the one after the last row. writePanel walks the rows with the same
// steps, so both must change together.
int panelHeight(const Panel& panel)
{
    int height = kPanelTitle;
    for (const Row& row : panel.rows)
        height += rowHeight(panel, row) + rowGap(panel);
    return height + kPanelInset - rowGap(panel);
}

namespace
{
// Without a caption of its own, a control shows its parameter's name less the panel's prefix: "Osc
// 1 Shape" under the prefix "Osc 1 " reads "Shape". A name that does not start with the prefix is
// shown whole.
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
    // The list is a copy, so the caller's stays unchanged. The caller must not set these three
    // itself, or they would appear twice.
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
    // Text, Reserved and Switch controls are dealt with first and return, as the code further down
    // binds the parameter and counts it as edited. A Text without a caption writes nothing but
    // still takes up its cell, which makes it a spacer.
    if (control.kind == Kind::Text)
    {
        // Level with the fields of its row.
        if (!control.caption.empty())
            label(out, x, y + (height - kCaptionHeight) / 2, cell, kCaptionHeight, control.caption, "kNormalFontSmall",
                  kCaptionColour, "Center");
        return;
    }
    // A Reserved control that has a place function fills its room itself, in the coordinates of
    // the panel; without one it becomes an empty field of the same size.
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
        // The containers all lie on the same rectangle, as high as the row, and differ in the
        // value that shows them.
        for (const Alternative& alternative : control.alternatives)
        {
            out.open("CViewContainer", {{"Size", rect(x, y, control.width, height)}}, false);
            Attributes switcher = bound(control.parameter, rect(0, 0, 0, 0));
            switcher.push_back({"OnValue", std::to_string(alternative.value)});
            out.open("CVisibler", switcher, true);
            // Positions start again at zero, since the inner controls are placed relative to their
            // container. They go through writeControl like the others, so captions, accent and
            // nested switches work as in the panel itself.
            int top = 0;
            for (const Row& row : alternative.rows)
            {
                int left = 0;
                for (const Control& inner : row)
                {
                    writeControl(out, panel, inner, left, top, rowHeight(panel, row));
                    left += inner.kind == Kind::Reserved ? inner.width : cellWidth(inner);
                }
                // Only the width needs a check, and a row may fill it exactly. The height fits by
                // itself, because switchHeight has already made room for the tallest alternative.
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
        // From here on y is the top of the control proper. The height still includes the caption,
        // but the kinds below don't use it.
        y += kCaptionHeight + kCaptionGap;
    }
    const Binding binding = bind(control.parameter);
    edited(control.parameter);
    switch (control.kind)
    {
    case Kind::Knob:
    {
        const std::string bitmap = "knob_" + accent;
        const Art& a = art(bitmap);
        // Centred by splitting the spare width: a knob 48 wide in a cell of 64 starts 8 in. The
        // view is one frame high, as the art's own height is that of the whole strip.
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
        // The row is tested first, since the binding may have none; the range must be exactly 0 to
        // 1, one value for each of the two frames.
        check(binding.row && binding.row->minValue == 0 && binding.row->maxValue == 1, control.parameter,
              "is no on/off parameter for a toggle");
        const int h = frameHeight(bitmap);
        // Under a caption the toggle hangs 2 below it. Without captions it is centred on the
        // height of a field, which puts it level with the menus and displays in its row.
        const int top = panel.captions ? y + 2 : y + (kFieldHeight - h) / 2;
        auto attributes = bound(control.parameter, rect(x + (cell - a.width) / 2, top, a.width, h));
        attributes.push_back({"Background", bitmap});
        out.open("CButton", attributes, true);
        break;
    }
    case Kind::Menu:
        // The span is the highest value less the lowest: 1023 still passes, 1024 does not. A
        // longer range needs another kind of control.
        check(binding.row && binding.row->stepCount >= 2 && binding.row->maxValue - binding.row->minValue < 1024,
              control.parameter, "has no short list of values for a menu");
        {
            // Fields keep 4 free on each side so that neighbours don't touch: the default cell of
            // 96 gives a menu 88 wide.
            auto attributes = bound(control.parameter, rect(x + 4, y, cell - 8, kFieldHeight));
            // The same picture as the background, so the field looks no different while it is
            // pressed.
            attributes.push_back({"Clicked", "field"});
            // The open menu marks the current value.
            attributes.push_back({"Style", "Check"});
            field(out, "CMenu", attributes);
        }
        break;
    case Kind::Choice:
    {
        check(!control.entries.empty(), control.parameter, "offers no values");
        // Repeats the look that field() gives a menu instead of calling it, because field() closes
        // its element and the entries have to go inside.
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
    case Kind::VerticalSlider:
    {
        const bool horizontal = control.kind == Kind::HorizontalSlider;
        const std::string bitmap = horizontal ? "slider_h_track" : "slider_v_track";
        const Art& track = art(bitmap);
        // The horizontal track, 144 wide, sits 6 in from the side of its default cell of 156, and
        // the vertical one, 20 wide, 10 in from that of its 40.
        auto attributes = bound(control.parameter, rect(x + (cell - track.width) / 2, y, track.width, track.height));
        attributes.push_back({"Background", bitmap});
        // The track is shared by all panels; only the handle comes in the panel's accent.
        attributes.push_back({"Handle", (horizontal ? "slider_h_handle_" : "slider_v_handle_") + accent});
        // Either way the handle travels over the whole track: a horizontal slider takes insets
        // at its two ends, a vertical one the handle's positions within the view, top to bottom.
        attributes.push_back({"MinPos", "0"});
        attributes.push_back({"MaxPos", horizontal ? "0" : std::to_string(track.height)});
        out.open(horizontal ? "CHorizontalSlider" : "CVerticalSlider", attributes, true);
        break;
    }
    // Already returned above; listed so that the switch names every kind without a default.
    case Kind::Text:
    case Kind::Reserved:
    case Kind::Switch: break;
    }
}
} // namespace

// The position is in the parent's coordinates, while the title and the rows inside count from the
// panel's own corner. The width is the caller's choice, but the height follows from the rows.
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
        // The inset on the right counts as well, so cells may use the width less two insets. A
        // panel that is too narrow is reported and marks the run as failed, but writing goes on,
        // so one run names all such panels.
        if (left + kPanelInset > width)
        {
            std::fprintf(stderr, "make-editor-layout: the panel %s is too narrow\n", panel.title.c_str());
            gFailed = true;
        }
        top += rowHeight(panel, row) + rowGap(panel);
    }
    out.close();
}

