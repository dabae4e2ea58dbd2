// How the instrument's values read as text, how typed text becomes a value, what hosts
// learn of each parameter, and the curves of the editor's displays.

#include "morva.h"

#include "cq7tables.h"
#include "internalparameters.h"
#include "xprint.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Turns parameter values into display text and typed text back into values, describes parameters
// to the host and fills the editor's curve buffers. getValueDisplayForRealValue picks a display
// code from the row, and for some rows from related rows of the current program, so the same value
// can read differently once another row changes. setValueAsStringFromGUI runs that printer over a
// parameter's steps and searches the results, so changing how a value prints also changes what can
// be typed for it.
constexpr size_t kTextSize = 64;
constexpr long kDelayKind = 4;

int32_t roundValue(float real)
{
    if (!std::isfinite(real))
        return 0;
    // The limit keeps the result inside int32_t; halves round away from zero, so 2.5 gives 3 and
    // -2.5 gives -3.
    const float limited = std::fmax(-2.0e9f, std::fmin(2.0e9f, real));
    return int32_t(std::lroundf(limited));
}

// The destination must hold kTextSize characters; longer text is cut at 63 and still terminated.
void copyText(char* text, const char* source)
{
    const size_t length = strnlen(source, kTextSize - 1);
    std::memcpy(text, source, length);
    text[length] = 0;
}

// A display text read as a number, whatever the process locale.
double parseNumber(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    // from_chars accepts a minus sign but not a plus, so the plus is skipped by hand.
    if (*text == '+')
        ++text;
    double value = 0.0;
    // Text after the number is ignored, so "12 ms" gives 12, and text without a number leaves 0.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// A finite number the typed text begins with; text that is no number leaves the value alone.
bool typedNumber(const char* text, double& value)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    // from_chars also reads "inf" and "nan", which the finite test turns down. Callers use the
    // value only when this returns true.
    const auto [end, code] = std::from_chars(text, text + std::strlen(text), value);
    return code == std::errc() && end != text && std::isfinite(value);
}

bool startsWithAnyCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}
} // namespace

void Morva::getValueDisplayForRealValue(int64_t index, float real, char* text)
{
    if (index < 0 || !text)
        return;
    char buffer[256] = {};
    if (index == kInternalPart)
    {
        xprint(buffer, sizeof buffer, kFromOneDisplay, roundValue(real));
        copyText(text, buffer);
        return;
    }
    // A position outside the list leaves the text as the caller passed it.
    if (index == kInternalCategoryList)
    {
        if (std::isfinite(real) && real >= 0.0f && real < float(categories.size()))
            copyText(text, categories[size_t(real)].c_str());
        return;
    }
    if (index >= kInternalParameterOffset)
    {
        PlugIn::getValueDisplayForRealValue(index, real, text);
        return;
    }

    // Indexes above kPreferenceOffset match none of the branches below and keep this code.
    int64_t code = kNumberDisplay;
    if (index < kMultiOffset)
    {
        const auto part = int32_t(index / kNumPartParameters);
        const int64_t row = index % kNumPartParameters;
        // The index of the part's own row 0, from which the related rows of the same part are
        // read.
        const int64_t partBase = index - row;
        ParameterHandler* program = getCurrentProgram();
        code = kProgramPartParameter[row].converterIndex;
        if ((row == kRowOsc1Shape || row == kRowOsc2Shape) && real >= 4.0f)
        {
            // Shape values from 4 up name a wavetable: 4 is the first name and 6 the third. Past
            // the last table the text is empty.
            const long table = std::isfinite(real) ? long(real) - 4 : 0;
            copyText(text, table >= 0 && table < kNumWavetables ? kWavetableName[table] : "");
            return;
        }
        const bool lfoSpeed = row == kRowLFO1Speed || row == kRowLFO2Speed || row == kRowLFO3Speed;
        // The distance from speed to clock is taken from the first LFO and used for all three, so
        // their rows must keep the same spacing.
        if (lfoSpeed && program && program->getValueReal(index + (kRowLFO1Clock - kRowLFO1Speed)) > 0.0f)
            code = kReversedClockDisplay;
        // Rows from kFxSpeed on mean different things for each effect kind, so their display code
        // comes from the table of the kind the slot now holds. An unknown kind keeps the code of
        // the part table.
        const bool fx1 = row >= kRowFX1Type + kFxSpeed && row < kRowFX1Type + kNumFxRows;
        const bool fx2 = row >= kRowFX2Type + kFxSpeed && row < kRowFX2Type + kNumFxRows;
        if ((fx1 || fx2) && program)
        {
            const int64_t base = fx1 ? kRowFX1Type : kRowFX2Type;
            const float kindValue = program->getValueReal(partBase + base);
            const long kind = std::isfinite(kindValue) ? long(kindValue) : 0;
            if (kind >= 0 && kind < kNumFXKinds)
                code = kFX2List[kind].table->entries[row - base].displayType;
            if (std::lround(kindValue) == kDelayKind && row - base == kFxDelay &&
                program->getValueReal(partBase + base + kFxClock) > 0.0f)
                code = kDelayClockDisplay;
            // These two displays get at most 1, so a value of 64 prints as 1.
            const float shown =
                code == kPolarityDisplay || code == kOnOffDisplay ? std::fmin(real, 1.0f) : real;
            xprint(buffer, sizeof buffer, code, roundValue(shown));
            copyText(text, buffer);
            return;
        }
        if (row >= kRowEQLowFrequency && row <= kRowEQHighGain)
        {
            engine.getValueDisplayForRealValue(part, int(row), real, buffer);
            copyText(text, buffer);
            return;
        }
        // Shows the whole name of the current program, whatever value was passed in.
        if (row == kRowCategory)
        {
            char category[5] = {};
            getProgramCategoryName(curProgram, category);
            copyText(text, category);
            return;
        }
    }
    else if (index < kGlobalOffset)
        code = kProgramMultiParameter[index - kMultiOffset].converterIndex;
    else if (index < kPreferenceOffset)
        code = kGlobalParameter[index - kGlobalOffset].converterIndex;
    else if (index == kPreferenceOffset)
        code = kPreferenceParameter[0].converterIndex;
    xprint(buffer, sizeof buffer, code, roundValue(real));
    copyText(text, buffer);
}

// Tries in turn a category name, a random request, an exact display text, the step whose printed
// number reaches the typed one, and last the number as a raw value.
void Morva::setValueAsStringFromGUI(int32_t part, int64_t tag, const std::string& typed)
{
    if (typed.empty())
        return;
    const int64_t index = convertPartIndexToPlainIndex(part, tag);
    const char* text = typed.c_str();
    if (tag == kRowCategory)
    {
        // The order matters: the list is rebuilt from the stored names, and the list index is then
        // found by searching that new list.
        setProgramCategoryName(curProgram, text);
        updateCategories();
        setCategorySortIndex(curProgram, text);
        setCategoryListIndexForCategoryName();
        return;
    }
    if (startsWithAnyCase(text, "rand") || startsWithAnyCase(text, "rnd"))
    {
        setValueNormalizedFromGUI(part, tag, std::fabs(q7random()));
        return;
    }
    const float steps = getStepCount(index);
    const float minimum = getMinValue(index);
    const float maximum = getMaxValue(index);
    // The number itself, limited to the range; text that is no finite number changes nothing.
    auto setTypedValue = [&](const char* number)
    {
        double value = 0.0;
        if (typedNumber(number, value))
            setValueRealFromGUI(part, tag, float(std::fmax(double(minimum), std::fmin(double(maximum), value))));
    };
    // Too many values to list, or a single one: the text is the value itself.
    if (steps <= 1.0f || steps > 65536.0f || !(maximum > minimum))
    {
        setTypedValue(text);
        return;
    }
    // The step count includes both ends, so -64 to 63 in 128 steps gives a step of 1.
    const float step = (maximum - minimum) / (steps - 1.0f);
    const auto count = int32_t(steps);
    char shown[256];
    bool negativeTexts = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const float value = minimum + step * float(i);
        // Cleared each time because the printer may write nothing, which would leave the previous
        // step's text to be compared.
        shown[0] = 0;
        getValueDisplayForRealValue(index, value, shown);
        negativeTexts = negativeTexts || shown[0] == '-';
        if (strncasecmp(shown, text, 254) == 0)
        {
            setValueRealFromGUI(part, tag, value);
            return;
        }
    }
    // Where some values print with a minus, a bare "12" is also tried as "+12"; its numeric
    // reading stays the same.
    std::string wanted = typed;
    if (negativeTexts && text[0] != '+' && text[0] != '-')
        wanted = "+" + wanted;
    double target = 0.0;
    if (!typedNumber(wanted.c_str(), target))
        return;
    double previous = 0.0;
    for (int32_t i = 0; i < count; ++i)
    {
        const float value = minimum + step * float(i);
        shown[0] = 0;
        getValueDisplayForRealValue(index, value, shown);
        const double number = parseNumber(shown);
        if (i == 0)
            previous = number;
        const bool rising = previous <= number;
        // With texts rising 0, 10, 20, a typed 12 falls between the last two and takes the later
        // step, 20. At the first step both bounds are equal, so only that exact number matches.
        const bool between =
            rising ? previous <= target && target <= number : number < target && target <= previous;
        if (strncasecmp(shown, wanted.c_str(), 254) == 0 || between)
        {
            setValueRealFromGUI(part, tag, value);
            return;
        }
        previous = number;
    }
    // No printed number reached the target, so it is taken as a raw value and limited: 500 in a
    // range of 0 to 127 sets 127.
    setTypedValue(text);
}

bool Morva::getParameterProperties(VstInt32 index, VstParameterProperties* properties)
{
    if (index < 0 || index >= numParams || !properties)
        return false;
    ParameterType* type = getParameterType(index);
    if (!type)
        return false;
    // One less than the step count is the number of intervals: 128 steps give 1/127, and two steps
    // give 1, which marks a switch below.
    const float s = type->getStepCount() - 1.0f;
    if (s > 0.0f)
    {
        properties->stepFloat = properties->smallStepFloat = properties->largeStepFloat = 1.0f / s;
    }
    else
    {
        properties->stepFloat = 1e-8f;
        properties->smallStepFloat = 1e-4f;
        properties->largeStepFloat = 0.01f;
    }
    properties->flags = properties->stepFloat == 1.0f ? kVstParameterIsSwitch : kVstParameterUsesFloatStep;
    std::string label = type->getName();
    if (label.empty())
        label = type->getShortName();
    std::snprintf(properties->label, sizeof properties->label, "%.63s", label.c_str());
    properties->shortLabel[0] = 0;
    // A parameter without any name still succeeds, but its category fields are left unset.
    if (label.empty())
        return true;
    if (index >= kGlobalOffset && index < kPreferenceOffset)
    {
        // Parts take categories 1 to 4, so the global settings and the preferences follow as 5 and
        // 6.
        properties->category = 5;
        std::snprintf(properties->categoryLabel, sizeof properties->categoryLabel, "Global");
    }
    else if (index >= kPreferenceOffset)
    {
        properties->category = 6;
        std::snprintf(properties->categoryLabel, sizeof properties->categoryLabel, "Prefs");
    }
    else
    {
        // The multi settings count as the first part's.
        const int part = index < kMultiOffset ? int(index / kNumPartParameters) : 0;
        properties->category = VstInt16(part + 1);
        std::snprintf(properties->categoryLabel, sizeof properties->categoryLabel, "Part %d", part + 1);
    }
    return true;
}

int64_t Morva::getControllerNumber(int64_t index)
{
    ParameterType* type = getParameterType(index);
    return type ? type->getControllerNumber() : -1;
}

void Morva::getControllerDisplay(int64_t index, char* text)
{
    if (!text)
        return;
    const int64_t controller = getControllerNumber(index);
    // Controller 0 reads as a dash, just like a parameter without a controller.
    if (controller > 0)
        std::snprintf(text, kTextSize, "%i", int(controller));
    else
        copyText(text, "-");
}

void Morva::cleanUpNumber(char*) {}

void Morva::drawShape(float* buffer, int32_t count, int32_t part, int64_t tag)
{
    lineGraphics.drawShape(buffer, count, part, tag);
}

void Morva::drawEq(float* buffer, int32_t count, int32_t part, int64_t)
{
    if (!buffer || count <= 0 || part < 0 || part >= kNumParts)
        return;
    // Points are spaced evenly in octaves: 2 to the power 10.965784 is about 2000, so the curve
    // runs from 10 to one step short of 20000. With 100 points each step multiplies by about
    // 1.079.
    const double factor = std::exp2(10.965784 / double(count));
    double frequency = 10.0;
    for (int32_t i = 0; i < count; ++i, frequency *= factor)
    {
        const double gain = engine.getEqGain(part, float(frequency));
        double point = std::log10(gain);
        // A gain that is no number draws as 0; without this test fmin would turn it into 1, the
        // top of the curve.
        if (std::isnan(point))
            point = 0.0;
        // Gains of 10, 1 and 0.1 draw at 1, 0 and -1. A gain of zero has a logarithm of minus
        // infinity and is held at -1.
        buffer[i] = float(std::fmax(-1.0, std::fmin(1.0, point)));
    }
}
