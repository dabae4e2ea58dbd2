/*
 * Holds the fixed texts and effect tables that turn parameter values into words, and proves their
 * layout while compiling. A reader adds a value to a group's first position to reach a text in
 * kTextList, or uses an effect kind's number to pick an element of kFX2List, whose table then
 * describes the slot's sixteen rows. Position is the whole contract, so the helper functions only
 * build the constants and feed the static_asserts. A text or entry that slips out of place stops
 * the build where one of those checks covers it.
 */
#include "morvavocabulary.h"

#include "displaycodes.h"
#include "morvaparameterrows.h"

#include <iterator>
#include <string_view>

// clang-format off
// The group comments give each group's first position; list display types point there.
constexpr const char* const kTextList[kNumTextList] = {
    // 0 file menu
    "Load Bank", "Save Bank", "Load Sound", "Save Sound", "Load WT1", "Load WT2", "Import zQ", "File Menu",
    // 8
    "off", "on",
    // 10
    "poly", "mono",
    // 12 oscillator shapes; higher values are wavetables
    "Pulse", "Saw", "Triangle", "Sine",
    // 16
    "Noise", "ExtLeft", "ExtRight", "ExtL+R", "LFO1", "LFO2", "LFO3",
    // 23 filter 1 types
    "24dB LP", "12dB LP", "24dB BP", "12dB BP", "24dB HP", "12dB HP", "24dB Notch", "12dB Notch", "Comb+",
    "Comb-", "S&H",
    // 34 filter 2 types
    "24dB LP", "12dB LP", "24dB BP", "12dB BP", "24dB HP", "12dB HP", "24dB Notch", "12dB Notch", "Comb+",
    "Comb-", "S&H",
    // 45
    "Key", "One Shot", "Hold",
    // 48
    "Up", "Down", "Alt Up", "Alt Down",
    // 52
    "as played", "reversed", "Key Lo>Hi", "Key Hi>Lo", "Vel Lo>Hi", "Vel Hi>Lo", "All",
    // 59
    "off", "user", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
    // 76
    "normal", "pause", "previous", "first", "last", "first+last", "chord", "random",
    // 84
    "EachNote", "FirstNote", "LastNote",
    // 87 a retired destination list, kept only to hold the later positions; no row shows it
    "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
    "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
    // 118 a retired source list, likewise
    "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
    // 132 modulation destinations
    "Pitch", "O1 Pitch", "O1 FM", "O1 Wave", "O2 Pitch", "O2 FM", "O2 Wave", "O3 Pitch", "O3 FM", "O3 Wave",
    "O1 Level", "O1 Balance", "O2 Level", "O2 Balance", "O3 Level", "O3 Balance", "Ring Level",
    "Ring Balance", "Noise Level", "Noise Balance", "F1 Cutoff", "F1 Reson.", "F1 FM", "F1 Drive", "F1 Pan",
    "F2 Cutoff", "F2 Reson.", "F2 FM", "F2 Drive", "F2 Pan", "Volume", "LFO1 Speed", "LFO2 Speed",
    "LFO3 Speed", "FE Attack", "FE Decay", "FE Sustain", "FE Release", "AE Attack", "AE Decay", "AE Sustain",
    "AE Release", "E3 Attack", "E3 Decay", "E3 Sustain", "E3 Release", "E4 Attack", "E4 Decay", "E4 Sustain",
    "E4 Release", "M1 Amount", "M2 Amount", "M3 Amount", "M4 Amount", "O1SubDiv", "O1SubVol", "O2SubDiv",
    "O2SubVol",
    // 190 drive curves
    "Light", "Tube", "Medium", "Hard", "Shaper", "Fuzz", "Pickup 1", "Pickup 2",
    // 198
    "left", "right", "left + right",
    // 201 modulation sources
    "off", "LFO1", "LFO1*ModWhl", "LFO2", "LFO2*Press", "LFO3", "FilterEnv", "AmpEnv", "Env3", "Env4",
    "Keytrack", "Velocity", "Rel Vel", "Pressure", "Poly Press", "Pitchbend", "Modwheel", "Sustain Ctrl",
    "Foot Ctrl", "Breath Ctrl", "Control W", "Control X", "Control Y", "Control Z", "Ctrl Delay",
    "Modifier 1", "Modifier 2", "Modifier 3", "Modifier 4", "Minimum", "Maximum", "Voice Num", "Voice %16",
    "Voice %8", "Voice %4", "Voice %2", "Unisono V", "Uni Detune", "Uni Spread", "U. De-Oct",
    // 241 modifier second sources
    "Constant", "LFO1", "LFO1*ModWhl", "LFO2", "LFO2*Press", "LFO3", "FilterEnv", "AmpEnv", "Env3", "Env4",
    "Keytrack", "Velocity", "Rel Vel", "Pressure", "Poly Press", "Pitchbend", "Modwheel", "Sustain Ctrl",
    "Foot Ctrl", "Breath Ctrl", "Control W", "Control X", "Control Y", "Control Z", "Ctrl Delay",
    "Modifier 1", "Modifier 2", "Modifier 3", "Modifier 4", "Minimum", "Maximum", "Voice Num", "Voice %16",
    "Voice %8", "Voice %4", "Voice %2", "Unisono V", "Uni Detune", "Uni Spread", "U. De-Oct",
    // 281 modifier operands
    "+", "-", "*", "AND", "OR", "XOR", "Max", "Min",
    // 289 FM sources
    "off", "Osc1", "Osc2", "Osc3", "Noise", "LFO1", "LFO2", "LFO3", "FilterEnv", "AmpEnv", "Env3", "Env4",
    // 301 glide modes
    "Porta", "F. Porta", "Glissando", "F. Gliss",
    // 305 LFO shapes
    "Sine", "Triangle", "Square", "Saw", "Random", "S&H", "Step",
    // 312 envelope modes
    "ADSR", "ADS1DS2R", "One Shot", "Loop S1S2", "Loop All",
    // 317
    "Parallel", "Serial",
    // 319
    "Multiple", "Single",
    // 321
    "Positive", "Negative",
};
// clang-format on

namespace
{
// One group's edges: where it starts, what stands there and what stands just before it.
struct GroupBounds
{
    int first;
    const char* firstText;
    // Null for the group at position 0, which has no text before it.
    const char* lastTextBefore;
};

// A miscounted group shifts every later one; checking both edges of each group pins all of them.
constexpr GroupBounds kGroupBounds[] = {
    {0, "Load Bank", nullptr},      {8, "off", "File Menu"},     {10, "poly", "on"},
    {12, "Pulse", "mono"},          {16, "Noise", "Sine"},       {23, "24dB LP", "LFO3"},
    {34, "24dB LP", "S&H"},         {45, "Key", "S&H"},          {48, "Up", "Hold"},
    {52, "as played", "Alt Down"},  {59, "off", "All"},          {76, "normal", "15"},
    {84, "EachNote", "random"},     {87, "-", "LastNote"},       {132, "Pitch", "-"},
    {190, "Light", "O2SubVol"},     {198, "left", "Pickup 2"},   {201, "off", "left + right"},
    {241, "Constant", "U. De-Oct"}, {281, "+", "U. De-Oct"},     {289, "off", "Min"},
    {301, "Porta", "Env4"},         {305, "Sine", "F. Gliss"},   {312, "ADSR", "Step"},
    {317, "Parallel", "Loop All"},  {319, "Multiple", "Serial"}, {321, "Positive", "Single"},
};

// Checks the group edges, then the filler, then the end of the list. Order inside a group is not
// looked at: swapping Saw and Triangle passes, while dropping one filter 1 text puts "12dB LP" at
// position 34 and fails.
constexpr bool groupsInPlace()
{
    for (const GroupBounds& group : kGroupBounds)
    {
        // string_view makes this compare characters; two plain pointers would compare addresses.
        if (std::string_view(kTextList[group.first]) != group.firstText)
            return false;
        // The null test has to come first, because for the group at 0 the index would be -1.
        if (group.lastTextBefore && std::string_view(kTextList[group.first - 1]) != group.lastTextBefore)
            return false;
    }
    // The retired groups are placeholders throughout, so only their outer edges can be pinned.
    for (int i = 87; i < 132; ++i)
    {
        // Runs across the border at 118, which has no entry in kGroupBounds; what counts is the 45
        // fillers in all, 31 and 14.
        if (std::string_view(kTextList[i]) != "-")
            return false;
    }
    // Too many texts do not fit the declared size, but too few would leave nulls at the end; this
    // comparison catches those.
    return std::string_view(kTextList[kNumTextList - 1]) == "Negative";
}
static_assert(groupsInPlace(), "every text group starts where the list display types point");
} // namespace

namespace
{
// Builds one row. The maximum is 127 for every row made here, and a row given only a default gets
// an empty name and the plain number display.
constexpr FXParameterEntry entry(int8_t defaultValue, const char* name = "",
                                 int64_t displayType = kNumberDisplay)
{
    // The order follows FXParameterEntry. Maximum and default are both int8_t, so exchanging them
    // would still compile.
    return {127, defaultValue, name, displayType};
}

// Entries 0 and 1 stand for the slot's Type and Mix rows.
constexpr FXParameterEntry kType = entry(1);
// The usual Mix default; a kind that needs another one writes its own entry in position 1, as
// Overdrive does.
constexpr FXParameterEntry kMix = entry(64);
// Keeps a position filled so that later entries stay at their offsets. The default of -1 sets it
// apart from other nameless rows, whose defaults lie within 0 to 127.
constexpr FXParameterEntry kUnused = entry(-1);
} // namespace

// An entry's place in the list is its row offset in the slot: Speed is 2, Depth 3, Polarity 10 and
// Stages 11. The Stages default of 0 prints as "2". The header's extern declaration gives these
// constexpr tables external linkage; without it they would be local to this file.
constexpr FXParameterTable Chorfx = {
    "Chorus",
    {kType, kMix, entry(45, "Speed"), entry(64, "Depth"), entry(127, "Spread"), entry(20, "Delay"),
     entry(0, "Feedback"), kUnused, kUnused, kUnused, entry(0, "Polarity", kPolarityDisplay),
     entry(0, "Stages", kChorusStagesDisplay), kUnused, kUnused, kUnused, kUnused},
};

// Shares the Chorus offsets for the rows both have, but Polarity starts at 1 here, and positions 4
// and 11 stay unused.
constexpr FXParameterTable Flfx = {
    "Flanger",
    {kType, kMix, entry(32, "Speed"), entry(64, "Depth"), kUnused, entry(32, "Delay"), entry(64, "Feedback"),
     kUnused, kUnused, kUnused, entry(1, "Polarity", kPolarityDisplay), kUnused, kUnused, kUnused, kUnused,
     kUnused},
};

// Center and Spacing sit at 7 and 8, where Delay has Low Pass and High Pass, so what a row means
// depends on the slot's kind.
constexpr FXParameterTable Phasefx = {
    "Phaser",
    {kType, kMix, entry(5, "Speed"), entry(50, "Depth"), kUnused, kUnused, entry(64, "Feedback"),
     entry(80, "Center"), entry(0, "Spacing"), kUnused, entry(0, "Polarity", kPolarityDisplay), kUnused,
     kUnused, kUnused, kUnused, kUnused},
};

// Mix defaults to 127 instead of the 64 of kMix. Position 2 is unused, which leaves Drive at 3,
// the offset that Chorus uses for Depth.
constexpr FXParameterTable Overfx = {
    "Overdrive",
    {kType, entry(127), kUnused, entry(100, "Drive"), entry(32, "Post Gain"), kUnused, kUnused,
     entry(64, "Cutoff"), kUnused, kUnused, kUnused, kUnused, kUnused, kUnused, kUnused, kUnused},
};

// Spread is shown signed, so its default of 64 reads as "+00". Positions 11 to 13 have no name but
// carry real defaults (0, 15 and 64), so they are not interchangeable with kUnused.
constexpr FXParameterTable Dlfx = {
    "Delay",
    {kType, kMix, entry(20, "Speed"), entry(0, "Depth"), entry(64, "Spread", kSignedDisplay),
     entry(105, "Delay"), entry(100, "Feedback"), entry(100, "Low Pass"), entry(64, "High Pass"),
     entry(0, "Clock", kOnOffDisplay), entry(0, "Polarity", kPolarityDisplay), entry(0), entry(15), entry(64),
     kUnused, kUnused},
};

// Its rows reuse offsets with other meanings: 9 is Diffusion where Delay has Clock, and 10 is High
// Damping where Chorus has Polarity. The offset checks below do not include this table, so its
// order has to be kept by hand.
constexpr FXParameterTable Revfx = {
    "Reverb",
    {kType, kMix, entry(96, "Size"), entry(75, "Shape"), entry(40, "Decay"), entry(0, "Predelay"),
     entry(96, "Density"), entry(80, "High Cut"), entry(0, "Low Cut"), entry(90, "Diffusion"),
     entry(84, "High Damping"), entry(0, "Low Damping"), kUnused, kUnused, kUnused, kUnused},
};

// The index is the stored kind number, so 3 selects Overdrive; reordering would change the effect
// that existing values name. A missing element would compile as null pointers, so kNumFXKinds has
// to grow together with the list.
constexpr FXKind kFX2List[kNumFXKinds] = {
    {"Chorus", &Chorfx},    {"Flanger", &Flfx}, {"Phaser", &Phasefx},
    {"Overdrive", &Overfx}, {"Delay", &Dlfx},   {"Reverb", &Revfx},
};

// Short names are padded with spaces to keep four characters. The size counts thirteen names and
// the closing null, so a new name also needs a larger size here and in the header.
constexpr const char* const kMainCategory[14] = {
    "Lead", "Keys", "Poly", "Wave", "Mono", "Pad ", "Bass",
    "Perc", "Seq ", "Arp ", "Atmo", "Drum", "FX  ", nullptr,
};

// Each format takes exactly one int. The natural notes end in a space to be as wide as the sharps:
// octave 3 gives "C3 " and "C#3".
constexpr const char* const kKeyName[12] = {
    "C%i ", "C#%i", "D%i ", "D#%i", "E%i ", "F%i ", "F#%i", "G%i ", "G#%i", "A%i ", "A#%i", "B%i ",
};

namespace
{
// The destination enumeration against the texts a destination row shows: kDst and the text
// without its spaces and stops, each word capitalised.
constexpr int kFirstDestinationText = 132;

// Consumes the enumerator character by character while walking the text. "F1 Reson." matches
// "F1Reson": the space and the stop are skipped, the rest must agree.
constexpr bool sameName(std::string_view text, std::string_view enumerator)
{
    // False at first, so the text's first character is compared as it stands.
    bool wordStart = false;
    for (const char c : text)
    {
        if (c == ' ' || c == '.')
        {
            wordStart = true;
            continue;
        }
        const char wanted = wordStart && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        // The empty test guards front(), which must not be called on an empty view.
        if (enumerator.empty() || enumerator.front() != wanted)
            return false;
        enumerator.remove_prefix(1);
        wordStart = false;
    }
    // Characters left over mean the enumerator is longer than the text, which is also a mismatch.
    return enumerator.empty();
}

// Pairs an enumerator's value with its spelling, so that both can be checked against one text.
struct NamedDestination
{
    int32_t destination;
    std::string_view name;
};

constexpr NamedDestination named(int32_t destination, std::string_view enumerator)
{
    return {destination, enumerator.substr(4)}; // without its kDst
}
// Takes value and spelling from the same token, so the two cannot drift apart.
#define NAMED(e) named(e, #e)
// clang-format off
constexpr NamedDestination kNamedDestinations[] = {
    NAMED(kDstPitch), NAMED(kDstO1Pitch), NAMED(kDstO1FM), NAMED(kDstO1Wave), NAMED(kDstO2Pitch),
    NAMED(kDstO2FM), NAMED(kDstO2Wave), NAMED(kDstO3Pitch), NAMED(kDstO3FM), NAMED(kDstO3Wave),
    NAMED(kDstO1Level), NAMED(kDstO1Balance), NAMED(kDstO2Level), NAMED(kDstO2Balance), NAMED(kDstO3Level),
    NAMED(kDstO3Balance), NAMED(kDstRingLevel), NAMED(kDstRingBalance), NAMED(kDstNoiseLevel),
    NAMED(kDstNoiseBalance), NAMED(kDstF1Cutoff), NAMED(kDstF1Reson), NAMED(kDstF1FM), NAMED(kDstF1Drive),
    NAMED(kDstF1Pan), NAMED(kDstF2Cutoff), NAMED(kDstF2Reson), NAMED(kDstF2FM), NAMED(kDstF2Drive),
    NAMED(kDstF2Pan), NAMED(kDstVolume), NAMED(kDstLFO1Speed), NAMED(kDstLFO2Speed), NAMED(kDstLFO3Speed),
    NAMED(kDstFEAttack), NAMED(kDstFEDecay), NAMED(kDstFESustain), NAMED(kDstFERelease), NAMED(kDstAEAttack),
    NAMED(kDstAEDecay), NAMED(kDstAESustain), NAMED(kDstAERelease), NAMED(kDstE3Attack), NAMED(kDstE3Decay),
    NAMED(kDstE3Sustain), NAMED(kDstE3Release), NAMED(kDstE4Attack), NAMED(kDstE4Decay),
    NAMED(kDstE4Sustain), NAMED(kDstE4Release), NAMED(kDstM1Amount), NAMED(kDstM2Amount),
    NAMED(kDstM3Amount), NAMED(kDstM4Amount), NAMED(kDstO1SubDiv), NAMED(kDstO1SubVol), NAMED(kDstO2SubDiv),
    NAMED(kDstO2SubVol),
};
// clang-format on
#undef NAMED

// Ties three things together for each destination: its value, its place in kNamedDestinations and
// its text. For example, kDstF1Cutoff must be 20 and position 152 must read "F1 Cutoff".
constexpr bool destinationsMatchTexts()
{
    // The size is settled before the loop indexes the array. "Light" opens the next group at 190,
    // which fixes the count at 58.
    if (int(std::size(kNamedDestinations)) != kNumModDestinations ||
        std::string_view(kTextList[kFirstDestinationText + kNumModDestinations]) != "Light")
        return false;
    for (int32_t d = 0; d < kNumModDestinations; ++d)
    {
        const NamedDestination& entry = kNamedDestinations[d];
        if (entry.destination != d || !sameName(kTextList[kFirstDestinationText + d], entry.name))
            return false;
    }
    return true;
}
static_assert(destinationsMatchTexts(), "the destination enumeration follows the destination texts");

// An offset names what its kinds show there.
constexpr bool entryIs(const FXParameterTable& kind, int32_t offset, std::string_view name)
{
    return std::string_view(kind.entries[offset].name) == name;
}
// An offset shared by several kinds is tested in more than one of them; kFxDelay must find "Delay"
// in Chorus, Flanger and Delay alike. Moving an entry in one table therefore fails here until the
// offsets agree again.
static_assert(entryIs(Chorfx, kFxSpeed, "Speed") && entryIs(Chorfx, kFxDepth, "Depth") &&
                  entryIs(Chorfx, kFxSpread, "Spread") && entryIs(Chorfx, kFxDelay, "Delay") &&
                  entryIs(Chorfx, kFxFeedback, "Feedback") && entryIs(Chorfx, kFxPolarity, "Polarity") &&
                  entryIs(Chorfx, kFxStages, "Stages") && entryIs(Flfx, kFxDelay, "Delay") &&
                  entryIs(Phasefx, kFxCenter, "Center") && entryIs(Phasefx, kFxSpacing, "Spacing") &&
                  entryIs(Overfx, kFxDrive, "Drive") && entryIs(Overfx, kFxPostGain, "Post Gain") &&
                  entryIs(Overfx, kFxCutoff, "Cutoff") && entryIs(Dlfx, kFxDelay, "Delay") &&
                  entryIs(Dlfx, kFxLowPass, "Low Pass") && entryIs(Dlfx, kFxClock, "Clock") &&
                  entryIs(Dlfx, kFxSpread, "Spread") && entryIs(Dlfx, kFxFeedback, "Feedback"),
              "the effect row offsets name the entries of their kinds");
// The header writes the table size as a plain 16; this keeps it equal to kNumFxRows.
static_assert(std::size(Chorfx.entries) == kNumFxRows);
} // namespace
