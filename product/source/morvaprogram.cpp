#include "morvaprogram.h"

#include "byteorder.h"
#include "cq7arpclock.h"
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
constexpr int64_t kCategoryIndex = 497;
constexpr int64_t kPartSelectIndex = 2005;
constexpr size_t kCategoryLength = 4;

// Rows of one part that the migration reads or rewrites.
enum Row : int64_t
{
    kOsc1Shape = 10,
    kOsc1Brilliance = 18,
    kOsc2Shape = 27,
    kOsc2Brilliance = 35,
    kOsc3Shape = 44,
    kOsc3Brilliance = 52,
    kF1Type = 85,
    kF1Resonance = 88,
    kF1DriveCurve = 91,
    kF1FMSource = 100,
    kF1FMAmount = 101,
    kF1Rows = 22, // filter 2 repeats filter 1's rows 22 further on
    kSpare1 = 139,
    kSpare2 = 140,
    kFX1Type = 143,
    kFX1First = 144,
    kFX1Last = 158,
    kFX2First = 159,
    kFX2Type = 160,
    kFX2Mix = 161,
    kFX2Last = 175,
    kLFO1Clock = 180,
    kLFO1Fade = 183,
    kLFORows = 12,
    kLFO3StepCount = 211,
    kArpStep1 = 348,
    kArpStep16 = 363,
    kArpClock = 432,
    kArpLength = 433,
    kEQFirst = 445,
    kEQLast = 457,
};

// Effect kinds the migration tells apart.
constexpr int32_t kChorus = 0;
constexpr int32_t kDelay = 4;

// Display types of the effect entries that are switches (Polarity, Clock).
constexpr int64_t kPolarityDisplay = 321;
constexpr int64_t kSwitchDisplay = 0x1018;

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

int64_t truncated(float value)
{
    return std::isfinite(value) ? static_cast<int64_t>(value) : 0;
}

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
            for (int64_t k = 0; k < kNumParts; ++k)
            {
                if (t > 104 + kRowsPerPart * k)
                    --t;
                if (t > 126 + kRowsPerPart * k)
                    --t;
            }
        }
        return t;
    }

    // The block's own values by target, so a rule may look at rows later in the block.
    std::array<float, kNumProgramParameters> blockValues;

    float apply(int64_t t, float v)
    {
        const int64_t part = t / kRowsPerPart;
        const int64_t row = t % kRowsPerPart;
        if (!isPartRow(part))
            return v;
        const int64_t base = part * kRowsPerPart;

        if (version <= 1)
        {
            if ((row == kOsc1Shape || row == kOsc2Shape) && part >= 1)
                v *= 0.083333336f;
            if (row >= kEQFirst && row <= kEQLast)
            {
                program.resetValue(t);
                v = program.getValueNormalized(t);
            }
        }
        if (version <= 2)
        {
            if (row == kF1DriveCurve || row == kF1DriveCurve + kF1Rows)
                v *= 0.8571429f;
            if (row == kArpClock || row == kArpLength)
            {
                const int32_t clock = static_cast<int32_t>(std::clamp(v * 128.0f, 0.0f, 127.0f));
                v = static_cast<float>(arpConvertOldToNewClock(clock, version)) * 0.0078125f;
            }
            if ((row == kLFO1Clock || row == kLFO1Clock + kLFORows || row == kLFO1Clock + 2 * kLFORows) &&
                v > 0.0f)
            {
                // The speed row now counts in clock values; the clock switch keeps what was read.
                const int64_t speed = t - 3;
                const auto oldSpeed =
                    static_cast<int32_t>(std::clamp<int64_t>(truncated(program.getValueReal(speed)), 0, 255));
                program.setValueReal(speed, static_cast<float>(lfoConvertOldToNewClock(oldSpeed, version)));
            }
        }
        if (version <= 4 && part >= 1 && row >= kFX2First && row <= kFX2Last && row != kFX2Mix)
            v = program.getValueNormalized(row);
        if (version <= 5 && row == kLFO3StepCount)
            v = 1.0f;
        if (version <= 6 && row == kFX2First + 11 && kindOf(base + kFX2Type) == kDelay)
        {
            program.setValueNormalized(base + 162, 0.0f);
            program.setValueNormalized(base + 163, 0.0f);
            program.setValueNormalized(base + 164, 0.5f);
            if (v > 0.0f)
            {
                program.setValueNormalized(base + 164, 0.75f);
                const int64_t time = base + 165;
                if (program.getValueReal(base + 169) == 0.0f)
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
            if (row == kFX1Type)
                v *= 0.6f;
            if (row == kOsc1Brilliance || row == kOsc2Brilliance || row == kOsc3Brilliance)
                v = program.getValueReal(base + row - 8) < 2.0f ? 0.395f : 0.0f;
            if ((row == kLFO1Fade || row == kLFO1Fade + kLFORows || row == kLFO1Fade + 2 * kLFORows) &&
                v < 0.5f)
                v = 0.4921875f - v;
            if (row >= kArpStep1 && row <= kArpStep16)
                v = v > 0.0f ? 0.0f : 0.14285715f;
        }
        if (version <= 8)
        {
            v = migrateChorus(base, row, v);
            if ((row == 146 && kindOf(base + kFX1Type) == kDelay) ||
                (row == 163 && kindOf(base + kFX2Type) == kDelay))
                v = std::min(std::sqrt(std::max(v, 0.0f)), 1.0f);
            if (row == kF1Resonance || row == kF1Resonance + kF1Rows)
                v = migrateResonance(base, row == kF1Resonance ? int64_t(0) : int64_t(kF1Rows), v);
        }

        if (row == kSpare1 || row == kSpare2)
            v = 0.0f;
        if (isSwitchEntry(base, row))
            v = std::min(v, 0.0078125f);
        return v;
    }

private:
    int32_t kindOf(int64_t typeIndex)
    {
        return static_cast<int32_t>(
            std::clamp<int64_t>(program.getValueAsLong(typeIndex), 0, kNumFXKinds - 1));
    }

    float migrateChorus(int64_t base, int64_t row, float v)
    {
        for (int64_t type : {int64_t(kFX1Type), int64_t(kFX2Type)})
        {
            const int64_t first = type + 1;
            if (row < first || row > type + 15 || kindOf(base + type) != kChorus)
                continue;
            const int64_t entry = row - type;
            if (entry == 4)
                v = 0.5f;
            else if (entry == 6 || entry == 10 || entry == 11)
                v = 0.0f;
        }
        return v;
    }

    // A filter's FM source and amount come later in the block than its resonance, so they
    // are taken from the block itself, not from whatever the program held before.
    float migrateResonance(int64_t base, int64_t filter, float v)
    {
        const int64_t type = program.getValueAsLong(base + kF1Type + filter);
        if (type == 8 || type == 9)
            return std::max(v, 0.182f);
        const float source = later(base + kF1FMSource + filter);
        const float amount = later(base + kF1FMAmount + filter);
        if (source > 0.0f && amount > 0.0f)
            return v < 0.182f ? 0.182f : std::min(1.0f, (v - 0.182f) * 1.5f + 0.182f);
        return v;
    }

    float later(int64_t t)
    {
        const float fromBlock = blockValues[static_cast<size_t>(t)];
        return std::isnan(fromBlock) ? program.getValueNormalized(t) : fromBlock;
    }

    bool isSwitchEntry(int64_t base, int64_t row)
    {
        for (int64_t type : {int64_t(kFX1Type), int64_t(kFX2Type)})
        {
            if (row <= type || row > type + 15)
                continue;
            const int64_t display = kFX2List[kindOf(base + type)].table->entries[row - type].displayType;
            return display == kPolarityDisplay || display == kSwitchDisplay;
        }
        return false;
    }

    MorvaProgram& program;
    const int32_t version;
};
} // namespace

MorvaProgram::MorvaProgram() : NewParameterGraph(&getMorvaPTypeSet(), -1, 0, "", "") {}

size_t MorvaProgram::readBuffer(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return 0;
    const size_t headerSize = ProgramBlock::headerSizeOf(data, length);
    const bool wrapped = length >= ProgramBlock::kMagicEnd &&
                         readBigEndian32(data + ProgramBlock::kChunkMagicOffset) == ProgramBlock::kChunkMagic;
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
    const size_t available = std::min(count, (length - headerSize) / 4);

    // The block's format version governs every value after it.
    int32_t version = kCurrentFormatVersion;
    if (available > static_cast<size_t>(kFormatVersionIndex))
    {
        const float stored = readBigEndianFloat(values + 4 * kFormatVersionIndex);
        if (std::isfinite(stored))
            version =
                static_cast<int32_t>(roundToLong(convertNormalToRealValue(kFormatVersionIndex, stored)));
    }

    Migration migration(*this, version);
    migration.blockValues.fill(kNoValue);
    for (size_t i = 0; i < available; ++i)
    {
        const int64_t t = migration.targetOf(static_cast<int64_t>(i));
        if (t < kNumProgramParameters)
            migration.blockValues[static_cast<size_t>(t)] = readBigEndianFloat(values + 4 * i);
    }

    for (size_t i = 0; i < available; ++i)
    {
        const int64_t t = migration.targetOf(static_cast<int64_t>(i));
        // Values past the program's own would land on the shared dummy.
        if (t >= kNumProgramParameters)
            continue;
        float v = readBigEndianFloat(values + 4 * i);
        // A value that is no number is no old value either; the handler refuses it as it is.
        if (i > static_cast<size_t>(kFormatVersionIndex) && std::isfinite(v))
            v = migration.apply(t, v);
        setValueNormalized(t, v);
    }
    setValueReal(kFormatVersionIndex, static_cast<float>(kCurrentFormatVersion));
    return headerSize + 4 * available;
}

std::string MorvaProgram::getInfo(const std::string& key) const
{
    if (key != kCategory)
        return NewParameterGraph::getInfo(key);
    std::string text;
    auto* self = const_cast<MorvaProgram*>(this);
    for (size_t k = 0; k < kCategoryLength; ++k)
    {
        const int64_t code = truncated(self->getValueReal(kCategoryIndex + static_cast<int64_t>(k)));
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
    for (size_t k = 0; k < kCategoryLength; ++k)
    {
        int code = k < value.size() ? static_cast<unsigned char>(value[k]) : ' ';
        if (code < 33 || code >= 128)
            code = ' ';
        setValueReal(kCategoryIndex + static_cast<int64_t>(k), static_cast<float>(code));
    }
}

int32_t MorvaProgram::getCurrentPart()
{
    return static_cast<int32_t>(getValueAsLong(kPartSelectIndex));
}

int64_t MorvaProgram::convertPartIndexToPlainIndex(int32_t part, int64_t row)
{
    if (part == -1)
        part = getCurrentPart();
    return row < kRowsPerPart ? row + part * kRowsPerPart : row;
}
