#pragma once
// What the parts of make-editor-layout share: the page descriptions' vocabulary and the
// window's geometry, the art's manifest, the parameter bindings and their checks, the XML
// writer, and the writers of panels, graphic editors and the library that the pages name.
#include "staticparametertype.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

using Row = std::vector<Control>;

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

// The program table: 128 programs in four columns.
constexpr int kProgramRows = 32;
constexpr int kProgramRowHeight = 14;

// The pages in tab order.
const std::vector<Page>& pages();
// Whether some kind of effect reads the entry of its slot: the rows of the others are never shown.
bool readBySomeKind(int entry);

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

bool readManifest(const std::string& path);
// The bitmaps of the manifest in its order.
const std::vector<std::string>& artOrder();
// A bitmap of the art; one it lacks fails the layout.
const Art& art(const std::string& name);
int frameHeight(const std::string& name);

// --- the parameters --------------------------------------------------------------------------

// Set by any check that fails: the layout is then not written.
extern bool gFailed;

struct Binding
{
    bool partRow = false;
    const StaticParameterType* row = nullptr;
};

// The row of the instrument's tables with the name; none fails the layout.
Binding bind(const std::string& name);
void check(bool condition, const std::string& parameter, const char* what);
// The part rows some control edits, for the check that none is left out.
void edited(const std::string& parameter);
const std::set<std::string>& editedRows();

// --- writing ---------------------------------------------------------------------------------

using Attributes = std::vector<std::pair<std::string, std::string>>;

class Writer
{
public:
    void open(const std::string& element, const Attributes& attributes, bool empty);
    void close();
    std::string str() const { return text.str(); }

private:
    std::ostringstream text;
    int depth = 0;
    std::vector<std::string> stack;
};

std::string rect(int x, int y, int w, int h);

inline const char* const kCaptionColour = "200,205,212,255";
inline const char* const kTitleColour = "235,238,242,255";

void fontChild(Writer& out, const char* font, const char* colour);
void label(Writer& out, int x, int y, int w, int h, const std::string& text, const char* font, const char* colour,
           const char* align);
// A control's binding attributes: the name, and Part="0" unless it is a part row.
Attributes bound(const std::string& parameter, const std::string& size);

constexpr int kCaptionHeight = 14;
constexpr int kCaptionGap = 4;
constexpr int kFieldHeight = 20;
constexpr int kPanelTitle = 30;
constexpr int kRowGap = 8;
constexpr int kGridGap = 4;

// The panels and their controls.
int cellWidth(const Control& control);
int panelHeight(const Panel& panel);
void writePanel(Writer& out, const Panel& panel, int x, int y, int width);

// The accent of a section as a colour of the layout, at some opacity.
std::string accentColour(const std::string& accent, int alpha);

// The graphic editors and the library, written where their rooms are.
void writeOscillatorShape(Writer& out, int n, int x, int y, int w, int h);
void writeFilterResponses(Writer& out, int x, int y, int w, int h);
void writeEnvelopeEditor(Writer& out, const std::string& prefix, const std::string& accent, int mode, int x, int y,
                         int w, int h);
void writeLFOShape(Writer& out, int n, int x, int y, int w, int h);
void writeLFOStepEditor(Writer& out, int x, int y, int w, int h);
void writeArpeggiatorStepEditors(Writer& out, int x, int y, int w, int h);
void writeEqualizerCurve(Writer& out, int x, int y, int w, int h);
void writeLibrary(Writer& out, int x, int y, int w, int h);

// The whole document.
std::string layout();
