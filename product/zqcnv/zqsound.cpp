/*
 * Turns one hardware sound dump into a record of four parts with 501 rows each. savesound checks
 * the dump, fills a record with the instrument's defaults, switches off parts 2 to 4 and lets
 * convert write part 1 from the dump's bytes. Within convert the bulk copy comes first and later
 * steps replace single rows, so their order matters. savedummy builds a default record without a
 * dump. Both pass theirs to ConversionBucket, which copies it into the bank.
 */
#include "zqcnv.h"
#include "zqrows.h"

#include "morvaparametertables.h"

#include <algorithm>
#include <cstring>

namespace zqcnv
{
namespace
{
constexpr int kFirstCopiedRow = 0;
// Row 382 reads byte 6 + 382 = 388, the last one that a dump of kZqSoundDumpSize bytes has; a
// higher row would need a larger minimum size.
constexpr int kLastCopiedRow = 382;
constexpr int kFirstCopiedByte = 6;
constexpr int kNameByte = 369;
constexpr int kNameCharacters = 16;
constexpr float kOn = 128.0f;
constexpr double kDelayFeedbackScale = 0.026041666666666668;
constexpr uint8_t kDelayEffect = 7;
constexpr int kModulationSlots = 8;
constexpr int kArpSteps = 16;

// A step value of part 1, stored as the sound arrays hold it.
void set(TSND& record, int row, float step)
{
    record.values[row] = step / 128.0f;
}

float stepOf(const TSND& record, int row)
{
    // Scaling by 128, a power of two, is exact for whole steps, so addModulation can compare the
    // result with ==.
    return record.values[row] * 128.0f;
}

// A table of 16 looked up with a byte from outside: what lies beyond it is 0.
uint8_t lookUp(const uint8_t (&table)[16], uint8_t index)
{
    return index < 16 ? table[index] : 0;
}

// The doublings from 1 it takes to reach the byte.
int subOctave(uint8_t value)
{
    if (value < 3)
        return 1;
    // 16 is reached by 1, 2, 4, 8, 16 and gives 4; 5 is first covered by 8 and gives 3.
    int doublings = 0;
    for (unsigned reach = 1; reach < value; reach <<= 1)
        ++doublings;
    return doublings;
}

// Puts a source with its destination and amount into the first free slot of 9 to 16: one
// without a source or with a centred amount.
void addModulation(TSND& record, uint8_t source, uint8_t amount, int destination)
{
    if (source == 0 || amount == 64)
        return;
    // With all eight slots taken the request is dropped. The rows examined were filled by the bulk
    // copy, so this has to run after it.
    for (int slot = 0; slot < kModulationSlots; ++slot)
    {
        const int row = kZqRowModulation9Source + slot * kZqModulationStride;
        if (stepOf(record, row) == 0.0f || stepOf(record, row + 2) == 64.0f)
        {
            set(record, row, source);
            set(record, row + 1, float(destination));
            set(record, row + 2, amount);
            return;
        }
    }
}

void convert(const uint8_t* b, TSND& record)
{
    // Bytes go over one to one here, and rows that need translating are overwritten below. Rows
    // past 382 keep the defaults from initMorvaSound unless a later step sets them.
    for (int row = kFirstCopiedRow; row <= kLastCopiedRow; ++row)
        set(record, row, b[kFirstCopiedByte + row]);
    set(record, kZqRowNoiseColour, 64);

    const int shapes[] = {kZqRowOsc1Shape, kZqRowOsc2Shape, kZqRowOsc3Shape};
    const int actives[] = {kZqRowOsc1Active, kZqRowOsc2Active, kZqRowOsc3Active};
    for (int osc = 0; osc < 3; ++osc)
    {
        // A nonzero byte is one more than the shape step: b[30] = 3 gives the second oscillator
        // step 2.
        if (const uint8_t shape = b[14 + 16 * osc])
        {
            set(record, shapes[osc], shape - 1);
            set(record, actives[osc], kOn);
        }
    }
    if (b[83])
    {
        set(record, kZqRowF1Type, b[83] - 1);
        set(record, kZqRowF1Active, kOn);
    }
    if (b[103])
    {
        set(record, kZqRowF2Type, b[103] - 1);
        set(record, kZqRowF2Active, kOn);
    }
    // The copy has already put b[148] into the switch row of this effect, so the off state must be
    // written as well.
    if (b[134])
    {
        set(record, kZqRowFX1Type, lookUp(Fxcnv, b[134]));
        set(record, kZqRowFX1Active, kOn);
    }
    else
        set(record, kZqRowFX1Active, 0);
    if (b[150])
    {
        set(record, kZqRowFX2Type, lookUp(Fxcnv, b[150]));
        set(record, kZqRowFX2Active, kOn);
        // The delay's feedback is stored as it is, not as a step.
        if (b[150] == kDelayEffect && b[159])
            record.values[kZqRowFX2Feedback] = float(std::min(b[162] * kDelayFeedbackScale, 1.0));
    }
    else
        set(record, kZqRowFX2Active, 0);
    for (int envelope = 0; envelope < 4; ++envelope)
    {
        // Bit 5 turns the trigger on and the low five bits are the mode: 0x23 gives mode 3.
        // Envelopes lie 12 bytes apart in the dump but 13 rows apart in the record, so index 2
        // reads b[226] and writes rows 255 and 267.
        const uint8_t mode = b[202 + 12 * envelope];
        if (mode & 0x20)
        {
            set(record, kZqRowFEMode + envelope * kZqEnvelopeStride, mode & 0x1F);
            set(record, kZqRowFETrigger + envelope * kZqEnvelopeStride, kOn);
        }
    }
    set(record, kZqRowOsc1SubOctave, float(subOctave(b[18])));
    set(record, kZqRowOsc2SubOctave, float(subOctave(b[34])));
    set(record, kZqRowAllocation, b[64] & 7);
    set(record, kZqRowUnisonoVoices, b[64] >> 4);
    // Values 1 to 4 become modes 0 to 3; the mask wraps larger ones, so 5 gives 0 again.
    if (b[317])
    {
        set(record, kZqRowArpActive, 1);
        set(record, kZqRowArpMode, (b[317] - 1) & 3);
    }
    for (int step = 0; step < kArpSteps; ++step)
    {
        // For 0x1D the high nibble 1 gives step 0, bit 3 gives glide 1 and the low three bits give
        // accent 5 + 60 = 65.
        const uint8_t a = b[333 + step];
        set(record, kZqRowArpStep1 + step, (a & 0xF0) == 0x10 ? 0 : 1);
        set(record, kZqRowArpGlide1 + step, (a >> 3) & 1);
        set(record, kZqRowArpAccent1 + step, float((a & 7) + 60));
        // 0x53 gives position 3 + 60 = 63 and length 5. The pairs take rows 380 to 411, right up
        // to the accents at 412.
        const uint8_t c = b[349 + step];
        set(record, kZqRowArpPosition1 + 2 * step, float((c & 7) + 60));
        set(record, kZqRowArpPosition1 + 2 * step + 1, c >> 4);
    }
    set(record, kZqRowF1DriveCurve, 3);
    set(record, kZqRowF2DriveCurve, 3);
    set(record, kZqRowGlideMode, float(int(stepOf(record, kZqRowGlideMode)) / 2));
    for (int slot = 0; slot < kModulationSlots; ++slot)
        set(record, kZqRowModulation1Source + slot * kZqModulationStride, lookUp(Fastsrc, b[267 + 3 * slot]));
    addModulation(record, b[48], b[49], 9);
    addModulation(record, b[56], b[57], 0);
    set(record, kZqRowArpTimingFactor, 0);
}
} // namespace

void initMorvaSound(TSND* record)
{
    // The parts fill 4 * 501 = 2004 values and the multi values 6 more, so the last 6 stay zero
    // from here. The size word is left to the caller.
    std::memset(record->values, 0, sizeof record->values);
    for (int part = 0; part < kZqParts; ++part)
        for (int row = 0; row < kZqPartRows; ++row)
            record->values[part * kZqPartRows + row] = kProgramPartParameter[row].defaultValue / 128.0f;
    for (int value = 0; value < kZqMultiValues; ++value)
        record->values[kZqParts * kZqPartRows + value] = kProgramMultiParameter[value].defaultValue / 128.0f;
}

int savesound(const unsigned char* dump, int length)
{
    if (!dump || length <= 0)
        return 0;
    size_t size = static_cast<size_t>(length);
    // A leading F0 is optional, since putev hands over the bytes behind status and length. The
    // offsets below count from the manufacturer byte.
    if (dump[0] == 0xF0)
    {
        ++dump;
        --size;
    }
    if (size < kZqSoundDumpSize || dump[0] != kZqManufacturer || dump[1] != kZqModel ||
        dump[3] != kZqSoundDump)
        return 0;

    char name[kZqNameLength] = {};
    for (int i = 0; i < kNameCharacters; ++i)
    {
        const unsigned char c = dump[kNameByte + i];
        name[i] = c < 32 ? ' ' : static_cast<char>(c);
    }
    // Being static keeps about 8 KB off the stack. initMorvaSound rewrites all its values, so
    // nothing of the previous sound remains.
    static TSND record;
    initMorvaSound(&record);
    record.size = kZqRecordSizeWord;
    // Only part 1 plays the converted sound.
    for (int part = 1; part < kZqParts; ++part)
        record.values[part * kZqPartRows + kZqRowPartActive] = 0.0f;
    convert(dump, record);
    ++Nsounds;
    ++Nsaved;
    ConversionBucket(&record, name);
    return 1;
}

void savedummy()
{
    static TSND record;
    initMorvaSound(&record);
    record.size = kZqRecordSizeWord;
    for (int part = 1; part < kZqParts; ++part)
        record.values[part * kZqPartRows + kZqRowPartActive] = 0.0f;
    // Nsaved stays as it is, so it counts converted dumps without the filler.
    ++Nsounds;
    ConversionBucket(&record, "unused");
}
} // namespace zqcnv
