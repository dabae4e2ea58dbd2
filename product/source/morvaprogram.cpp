/*
 * Loads a program's values from a block of big-endian floats and keeps its category text in
 * parameter rows. readBuffer checks the header, finds the format version and takes the values in
 * ascending order: Migration maps a block position to a row and adapts the value, which is stored
 * before the next one is adapted. That order matters, because several rules read or rewrite other
 * rows through the same program and see what has been stored so far. readListedInfos is the short
 * path for the category alone; it returns 0 when the block has to go through readBuffer.
 */
#include "morvaprogram.h"

#include "byteorder.h"
#include "cq7arpclock.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "morvatypesets.h"
#include "morvavocabulary.h"
#include "parameterconversion.h"
#include "pluginidentity.h"
#include "vstpresetheader.h"
#include "xprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int64_t kRowsPerPart = kNumPartParameters;
constexpr int64_t kPartSelectIndex = kMultiOffset + kMultiPartSelect;

// Effect kinds the migration tells apart.
constexpr int32_t kChorus = 0;
constexpr int32_t kDelay = 4;

// NaN marks an empty place, because a number, zero included, could be a real value of the block.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// Drops the fraction, so 3.9 gives 3. Infinity and NaN give 0, since converting them to an integer
// is undefined behaviour in C++.
int64_t truncated(float value)
{
    return std::isfinite(value) ? static_cast<int64_t>(value) : 0;
}

// Expects an index divided by the part size. Quotients of kNumParts and above lie past the parts,
// and the migration passes those values through unchanged.
bool isPartRow(int64_t part)
{
    return part >= 0 && part < kNumParts;
}

// The migration of one block: where each value lands and how it changes on the way.
class Migration
{
public:
    Migration(MorvaProgram& program, int32_t version) : program(program), version(version) {}

    // Where block value i goes; the oldest format held two more values per part.
    int64_t targetOf(int64_t i) const
    {
        int64_t t = i;
        if (version <= 1)
        {
            // The tests work on the already lowered t, so the parts must be taken in ascending
            // order. With A as part 0's first pan row, positions A and A+1 both end on A; the
            // later one is stored last and stays.
            for (int64_t k = 0; k < kNumParts; ++k)
            {
                if (t > kRowF1PanModAmount + kRowsPerPart * k)
                    --t;
                if (t > kRowF2PanModAmount + kRowsPerPart * k)
                    --t;
            }
        }
        return t;
    }

    // The block's own values by target, so a rule may look at rows later in the block; filled
    // only for a version whose rules do.
    static bool looksAhead(int32_t version) { return version <= 8; }
    std::array<float, kNumProgramParameters> blockValues;

    // The steps are cumulative and run from oldest to newest: a version 2 value skips the first
    // block and meets the later ones. The rules at the end apply to the current version too. The
    // caller stores the returned value at t, while some rules also write other rows directly.
    float apply(int64_t t, float v)
    {
        const int64_t part = t / kRowsPerPart;
        const int64_t row = t % kRowsPerPart;
        if (!isPartRow(part))
            return v;
        const int64_t base = part * kRowsPerPart;

        if (version <= 1)
        {
            // The factor is one twelfth, so 0.6 becomes 0.05. Part 0 keeps its value.
            if ((row == kRowOsc1Shape || row == kRowOsc2Shape) && part >= 1)
                v *= 0.083333336f;
            if (row >= kRowEQActive && row <= kRowEQHighGain)
            {
                // The block's value is discarded. The default is read back into v because the
                // caller stores v over this row afterwards.
                program.resetValue(t);
                v = program.getValueNormalized(t);
            }
        }
        if (version <= 2)
        {
            if (row == kRowF1DriveCurve || row == kRowF1DriveCurve + kFilterRows)
                v *= 0.8571429f;
            if (row == kRowArpClock || row == kRowArpLength)
            {
                // Clocks count in 128ths: 0.5 gives 64, and 1.0 would give 128, so it is held at
                // 127. Multiplying by 0.0078125 turns the converted clock back into a normalized
                // value.
                const int32_t clock = static_cast<int32_t>(std::clamp(v * 128.0f, 0.0f, 127.0f));
                v = static_cast<float>(arpConvertOldToNewClock(clock, version)) * 0.0078125f;
            }
            if ((row == kRowLFO1Clock || row == kRowLFO1Clock + kLFORows ||
                 row == kRowLFO1Clock + 2 * kLFORows) &&
                v > 0.0f)
            {
                // The speed row now counts in clock values; the clock switch keeps what was read.
                const int64_t speed = t + (kRowLFO1Speed - kRowLFO1Clock);
                const auto oldSpeed =
                    static_cast<int32_t>(std::clamp<int64_t>(truncated(program.getValueReal(speed)), 0, 255));
                program.setValueReal(speed, static_cast<float>(lfoConvertOldToNewClock(oldSpeed, version)));
            }
        }
        // A row without its part offset is part 0's index. Part 0 comes first in the block, so the
        // later parts take over what was just stored there; only Mix keeps the part's own value.
        if (version <= 4 && part >= 1 && row >= kRowFX2Active && row <= kRowFX2Extra2 && row != kRowFX2Mix)
            v = program.getValueNormalized(row);
        if (version <= 5 && row == kRowLFO3StepCount)
            v = 1.0f;
        // A delay in the second effect gets fixed Speed, Depth and Spread. A polarity above zero
        // then widens Spread and adapts the time: with Clock at zero it grows by the square root
        // of two, so 0.5 becomes 0.707 and 0.8 stops at 1; otherwise it is converted as a clock
        // number.
        if (version <= 6 && row == kRowFX2Type + kFxPolarity && kindOf(base + kRowFX2Type) == kDelay)
        {
            program.setValueNormalized(base + kRowFX2Type + kFxSpeed, 0.0f);
            program.setValueNormalized(base + kRowFX2Type + kFxDepth, 0.0f);
            program.setValueNormalized(base + kRowFX2Type + kFxSpread, 0.5f);
            if (v > 0.0f)
            {
                program.setValueNormalized(base + kRowFX2Type + kFxSpread, 0.75f);
                const int64_t time = base + kRowFX2Type + kFxDelay;
                if (program.getValueReal(base + kRowFX2Type + kFxClock) == 0.0f)
                {
                    const float n = program.getValueNormalized(time);
                    program.setValueNormalized(time, std::min(std::fabs(n) * 1.4142135f, 1.0f));
                }
                else
                {
                    const auto old = static_cast<int32_t>(
                        std::clamp<int64_t>(truncated(program.getValueReal(time)), 0, 127));
                    program.setValueReal(time, static_cast<float>(delayConvertOldPingPongToNew(old)));
                }
            }
        }
        if (version <= 7)
        {
            // The rescaled type is stored before the effect's other rows are migrated, so kindOf
            // already sees the new scale when it is asked for them.
            if (row == kRowFX1Type)
                v *= 0.6f;
            // The stored brilliance is replaced by one chosen from the same oscillator's shape.
            // One offset serves all three oscillators, so their Brilliance and Shape rows must lie
            // equally far apart.
            if (row == kRowOsc1Brilliance || row == kRowOsc2Brilliance || row == kRowOsc3Brilliance)
                v = program.getValueReal(base + row + (kRowOsc1Shape - kRowOsc1Brilliance)) < 2.0f ? 0.395f
                                                                                                   : 0.0f;
            // Mirrors the lower range around 63/128: 0 becomes 0.4921875 and 0.4921875 becomes 0.
            // Values from 0.5 up stay.
            if ((row == kRowLFO1Fade || row == kRowLFO1Fade + kLFORows ||
                 row == kRowLFO1Fade + 2 * kLFORows) &&
                v < 0.5f)
                v = 0.4921875f - v;
            // Inverts the step: a value above zero becomes 0, and zero becomes one seventh.
            if (row >= kRowArpStep1 && row <= kRowArpStep16)
                v = v > 0.0f ? 0.0f : 0.14285715f;
        }
        if (looksAhead(version))
        {
            v = migrateChorus(base, row, v);
            // The square root raises small depths, 0.25 to 0.5 for instance. Negative input is
            // lifted to 0 first, as its root would be NaN.
            if ((row == kRowFX1Type + kFxDepth && kindOf(base + kRowFX1Type) == kDelay) ||
                (row == kRowFX2Type + kFxDepth && kindOf(base + kRowFX2Type) == kDelay))
                v = std::min(std::sqrt(std::max(v, 0.0f)), 1.0f);
            if (row == kRowF1Resonance || row == kRowF1Resonance + kFilterRows)
                v = migrateResonance(base, row == kRowF1Resonance ? int64_t(0) : int64_t(kFilterRows), v);
        }

        // Not tied to a version: loading sets these two rows to 0 whatever number the block holds.
        if (row == kRowInput || row == kRowAutoNote)
            v = 0.0f;
        // A switch goes no higher than one step of 1/128, so 1.0 becomes 0.0078125 and 0 stays.
        // This comes last to catch values the rules above have changed.
        if (isSwitchEntry(base, row))
            v = std::min(v, 0.0078125f);
        return v;
    }

private:
    // The clamp keeps the result a valid index, which isSwitchEntry needs for its lookup in
    // kFX2List.
    int32_t kindOf(int64_t typeIndex)
    {
        return static_cast<int32_t>(
            std::clamp<int64_t>(program.getValueAsLong(typeIndex), 0, kNumFXKinds - 1));
    }

    float migrateChorus(int64_t base, int64_t row, float v)
    {
        for (int64_t type : {int64_t(kRowFX1Type), int64_t(kRowFX2Type)})
        {
            const int64_t first = type + kFxMix;
            if (row < first || row >= type + kNumFxRows || kindOf(base + type) != kChorus)
                continue;
            const int64_t entry = row - type;
            if (entry == kFxSpread)
                v = 0.5f;
            else if (entry == kFxFeedback || entry == kFxPolarity || entry == kFxStages)
                v = 0.0f;
        }
        return v;
    }

    // A filter's FM source and amount come later in the block than its resonance, so they
    // are taken from the block itself, not from whatever the program held before.
    float migrateResonance(int64_t base, int64_t filter, float v)
    {
        const int64_t type = program.getValueAsLong(base + kRowF1Type + filter);
        // These two types only get a lower limit; their FM rows are not looked at.
        if (type == 8 || type == 9)
            return std::max(v, 0.182f);
        const float source = later(base + kRowF1FMSource + filter);
        const float amount = later(base + kRowF1FMAmount + filter);
        // With FM in use, the range above 0.182 is stretched by 1.5: 0.5 gives 0.318 * 1.5 + 0.182
        // = 0.659, while 1.0 would give 1.409 and is capped.
        if (source > 0.0f && amount > 0.0f)
            return v < 0.182f ? 0.182f : std::min(1.0f, (v - 0.182f) * 1.5f + 0.182f);
        return v;
    }

    // The block's value is returned raw, before its own migration. NaN means the block gave no
    // number for the row, so the program's present value is used.
    float later(int64_t t)
    {
        const float fromBlock = blockValues[static_cast<size_t>(t)];
        return std::isnan(fromBlock) ? program.getValueNormalized(t) : fromBlock;
    }

    // The effect's own table decides, so the same row may be a switch for one kind and not for
    // another. The type row itself is excluded.
    bool isSwitchEntry(int64_t base, int64_t row)
    {
        for (int64_t type : {int64_t(kRowFX1Type), int64_t(kRowFX2Type)})
        {
            if (row <= type || row >= type + kNumFxRows)
                continue;
            const int64_t display = kFX2List[kindOf(base + type)].table->entries[row - type].displayType;
            return display == kPolarityDisplay || display == kOnOffDisplay;
        }
        return false;
    }

    MorvaProgram& program;
    const int32_t version;
};
} // namespace

MorvaProgram::MorvaProgram() : NewParameterGraph(&getMorvaPTypeSet(), -1, 0, "", "") {}

// Returns the bytes consumed, also for a skipped block, which leaves the program unchanged. Data
// without a header is read as bare values from its first byte.
size_t MorvaProgram::readBuffer(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return 0;
    const size_t headerSize = ProgramBlock::headerSizeOf(data, length);
    const bool wrapped = length >= ProgramBlock::kMagicEnd &&
                         readBigEndian32(data + ProgramBlock::kChunkMagicOffset) == ProgramBlock::kChunkMagic;
    // The size field leaves out the chunk magic and itself, four bytes each, hence the added 8.
    if (wrapped || headerSize)
    {
        // A foreign program, or a bank image handed over as a program, is skipped whole.
        const size_t skip =
            std::min<size_t>(readBigEndian32(data + ProgramBlock::kByteSizeOffset) + size_t(8), length);
        if (!headerSize || length < headerSize)
            return skip;
        if (static_cast<int32_t>(readBigEndian32(data + ProgramBlock::kPlugInIDOffset)) != kPlugInUniqueID)
            return skip;
    }

    size_t count = static_cast<size_t>(kNumProgramParameters);
    if (headerSize)
    {
        const char* text = reinterpret_cast<const char*>(data + ProgramBlock::kNameOffset);
        setName(std::string(text, strnlen(text, ProgramBlock::kNameSize)));
        count = readBigEndian32(data + ProgramBlock::kParameterCountOffset);
    }
    const uint8_t* values = data + headerSize;
    // Only whole floats inside the data count: 10 bytes without a header give 2 values, whatever
    // count is expected.
    const size_t available = std::min(count, (length - headerSize) / 4);

    // The block's format version governs every value after it.
    int32_t version = kCurrentFormatVersion;
    // A block too short to hold its version, or holding one that is not finite, is read as the
    // current format.
    if (available > static_cast<size_t>(kFormatVersionIndex))
    {
        const float stored = readBigEndianFloat(values + 4 * kFormatVersionIndex);
        if (std::isfinite(stored))
            version =
                static_cast<int32_t>(roundToLong(convertNormalToRealValue(kFormatVersionIndex, stored)));
    }

    Migration migration(*this, version);
    // Only the resonance step of older formats looks ahead in the block.
    if (Migration::looksAhead(version))
    {
        // For newer versions the array stays uninitialised, so filling it and reading it in apply
        // must hang on the same looksAhead test.
        migration.blockValues.fill(kNoValue);
        for (size_t i = 0; i < available; ++i)
        {
            const int64_t t = migration.targetOf(static_cast<int64_t>(i));
            if (t < kNumProgramParameters)
                migration.blockValues[static_cast<size_t>(t)] = readBigEndianFloat(values + 4 * i);
        }
    }

    for (size_t i = 0; i < available; ++i)
    {
        const int64_t t = migration.targetOf(static_cast<int64_t>(i));
        // Values past the program's own would land on the shared dummy.
        if (t >= kNumProgramParameters)
            continue;
        // Positions up to and including the version are stored without migration.
        float v = readBigEndianFloat(values + 4 * i);
        // A value that is no number is no old value either; the handler refuses it as it is.
        if (i > static_cast<size_t>(kFormatVersionIndex) && std::isfinite(v))
            v = migration.apply(t, v);
        setHeldValueNormalized(t, v);
    }
    // The loop has stored the block's old version in this row. Left there, it would label migrated
    // values as old, and they would be migrated again when read back.
    setValueReal(kFormatVersionIndex, static_cast<float>(kCurrentFormatVersion));
    return headerSize + 4 * available;
}

size_t MorvaProgram::readListedInfos(const uint8_t* data, size_t length)
{
    if (!data)
        return 0;
    const size_t headerSize = ProgramBlock::headerSizeOf(data, length);
    if (!headerSize || length < headerSize ||
        static_cast<int32_t>(readBigEndian32(data + ProgramBlock::kPlugInIDOffset)) != kPlugInUniqueID)
        return 0;
    const size_t count = readBigEndian32(data + ProgramBlock::kParameterCountOffset);
    const size_t available = std::min(count, (length - headerSize) / 4);
    if (available < static_cast<size_t>(kNumProgramParameters))
        return 0;
    const uint8_t* values = data + headerSize;
    const float stored = readBigEndianFloat(values + 4 * kFormatVersionIndex);
    if (!std::isfinite(stored))
        return 0;
    // The oldest format places the rows elsewhere in the block.
    const auto version = static_cast<int32_t>(roundToLong(convertNormalToRealValue(kFormatVersionIndex, stored)));
    if (version <= 1)
        return 0;
    // The values are gathered and checked before the first is stored, so a refusal leaves the
    // program untouched.
    float category[kCategoryLength];
    for (int64_t k = 0; k < kCategoryLength; ++k)
    {
        category[k] = readBigEndianFloat(values + 4 * (kRowCategory + k));
        // Such a value leaves the row as it was, which only reading the block whole settles.
        if (!std::isfinite(category[k]))
            return 0;
    }
    // The category passes through the same rules as in readBuffer.
    Migration migration(*this, version);
    migration.blockValues.fill(kNoValue);
    for (int64_t k = 0; k < kCategoryLength; ++k)
        setValueNormalized(kRowCategory + k, migration.apply(kRowCategory + k, category[k]));
    return headerSize + 4 * available;
}

std::string MorvaProgram::getInfo(const std::string& key) const
{
    if (key != kCategory)
        return NewParameterGraph::getInfo(key);
    std::string text;
    auto* self = const_cast<MorvaProgram*>(this);
    for (size_t k = 0; k < size_t(kCategoryLength); ++k)
    {
        // A zero code ends the text early. Spaces are kept, so a short category comes back with
        // its padding.
        const int64_t code = truncated(self->getValueReal(kRowCategory + static_cast<int64_t>(k)));
        if (code == 0)
            break;
        text.push_back(static_cast<char>(code));
    }
    return text;
}

void MorvaProgram::setInfo(const std::string& key, const std::string& value)
{
    if (key != kCategory)
    {
        NewParameterGraph::setInfo(key, value);
        return;
    }
    for (size_t k = 0; k < size_t(kCategoryLength); ++k)
    {
        // Going through unsigned char keeps bytes from 128 up from turning negative. Those,
        // control codes and places past the end become spaces: "FX" is stored as F, X and spaces
        // up to kCategoryLength.
        int code = k < value.size() ? static_cast<unsigned char>(value[k]) : ' ';
        if (code < 33 || code >= 128)
            code = ' ';
        setValueReal(kRowCategory + static_cast<int64_t>(k), static_cast<float>(code));
    }
}

int32_t MorvaProgram::getCurrentPart()
{
    return static_cast<int32_t>(getValueAsLong(kPartSelectIndex));
}

// Row 10 of part 2 gives 10 + 2 * kRowsPerPart.
int64_t MorvaProgram::convertPartIndexToPlainIndex(int32_t part, int64_t row)
{
    if (part == -1)
        part = getCurrentPart();
    return row < kRowsPerPart ? row + part * kRowsPerPart : row;
}
