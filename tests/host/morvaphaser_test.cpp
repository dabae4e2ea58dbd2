// A factory program's phaser is heard as one: its notches sweep deep through the bands where
// the program sounds. Each phaser slot of the bank is copied as it stands onto the initial
// sound of the module from disk and filters a steady saw at 55 Hz; over a whole cycle of the
// sweep, a notch passing over a third-octave band pulls the band down from its loudest to its
// quietest. A chorus or a flanger, whose many narrow notches fill a band of many harmonics
// alike, barely moves such a band.

#include "cq7fft.h"
#include "modulehome.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "signalmeasure.h"
#include "vst2host.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr VstInt32 kBlock = 512;
constexpr int kSawNote = 33;     // 55 Hz: a harmonic every 55 Hz
constexpr size_t kWindow = 4096; // 85 ms: a sweep moves a notch little in a frame
constexpr size_t kHop = kWindow / 2;
constexpr size_t kSettle = 12000; // the note's attack
constexpr double kSeconds = 6.3;  // a whole cycle of the slowest sweep in the bank, 0.18 Hz
constexpr double kLowestHz = 60.0;
constexpr double kHighestHz = 16000.0;
constexpr double kBandOctaves = 1.0 / 3.0;
constexpr double kRequired = 5.0; // dB
// From here up a third of an octave holds four harmonics of the saw or more: a chorus's many
// narrow notches fill such a band alike, while a phaser's few broad ones pull it down.
constexpr double kDenseFromHz = 1000.0;
// A band this far below the program's loudest holds too little of its sound for a notch in it
// to be heard.
constexpr double kHeardWithin = 20.0; // dB

// An effect slot's rows as the host shows them, from its Active row on.
struct Slot
{
    std::string label;
    int number = 0, part = 0, typeRow = 0;
    std::vector<float> values; // normalised

    int byte(int offset) const
    {
        const StaticParameterType& type = kProgramPartParameter[kRowFX1Type + offset];
        return int(std::lround(type.minValue +
                               values[size_t(offset - kFxActive)] * (type.maxValue - type.minValue)));
    }
    Slot with(int offset, int byte) const
    {
        const StaticParameterType& type = kProgramPartParameter[kRowFX1Type + offset];
        Slot changed = *this;
        changed.values[size_t(offset - kFxActive)] =
            float((byte - type.minValue) / (type.maxValue - type.minValue));
        return changed;
    }
};

// Third-octave band levels over time in dB, level[frame][band], from Hann-windowed frames; the
// bands are centred a twelfth of an octave apart from kLowestHz.
struct BandLevels
{
    std::vector<double> centres;
    std::vector<std::vector<double>> level;
};

BandLevels bandLevels(const std::vector<float>& signal)
{
    BandLevels bands;
    for (double hz = kLowestHz; hz <= kHighestHz; hz *= std::exp2(1.0 / 12.0))
        bands.centres.push_back(hz);
    const double binHz = kRate / double(kWindow);
    std::vector<double> re(kWindow), im(kWindow);
    for (size_t at = kSettle; at + kWindow <= signal.size(); at += kHop)
    {
        for (size_t i = 0; i < kWindow; ++i)
        {
            re[i] =
                signal[at + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kWindow)));
            im[i] = 0.0;
        }
        fft(re.data(), im.data(), int(kWindow), -1);
        std::vector<double> level;
        for (double hz : bands.centres)
        {
            double sum = 1e-30;
            for (auto k = size_t(std::ceil(hz * std::exp2(-kBandOctaves / 2) / binHz));
                 k <= size_t(hz * std::exp2(kBandOctaves / 2) / binHz) && k < kWindow / 2; ++k)
                sum += re[k] * re[k] + im[k] * im[k];
            level.push_back(powerDb(sum));
        }
        bands.level.push_back(std::move(level));
    }
    return bands;
}

// Each band's fall from its loudest frame to its quietest, in dB.
std::vector<double> swings(const BandLevels& bands)
{
    std::vector<double> swing(bands.centres.size(), 0.0);
    for (size_t b = 0; b < swing.size(); ++b)
    {
        double most = -1e300, least = 1e300;
        for (const auto& frame : bands.level)
        {
            most = std::max(most, frame[b]);
            least = std::min(least, frame[b]);
        }
        swing[b] = most - least;
    }
    return swing;
}

// Each band's power averaged over the frames, in dB.
std::vector<double> averages(const BandLevels& bands)
{
    std::vector<double> average(bands.centres.size(), 0.0);
    for (size_t b = 0; b < average.size(); ++b)
    {
        double sum = 0.0;
        for (const auto& frame : bands.level)
            sum += std::pow(10.0, frame[b] / 10.0);
        average[b] = powerDb(sum / double(std::max<size_t>(bands.level.size(), 1)));
    }
    return average;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The median swing of the bands from low to high where keep(band) holds.
template <typename Keep>
double sweepDepth(const BandLevels& bands, const std::vector<double>& swing, double low, double high,
                  Keep keep)
{
    std::vector<double> kept;
    for (size_t b = 0; b < swing.size(); ++b)
        if (bands.centres[b] >= low && bands.centres[b] <= high && keep(b))
            kept.push_back(swing[b]);
    return median(kept);
}

class MorvaPhaser : public LoadedModuleTest
{
protected:
    MorvaPhaser() : LoadedModuleTest(kBlock) {}

    float row(int part, int row)
    {
        return host.getEffect()->getParameter(host.getEffect(), part * kNumPartParameters + row);
    }

    // Every switched-on slot of the kind on the parts of the bank's programs that play.
    std::vector<Slot> slotsOf(const std::string& kind)
    {
        std::vector<Slot> found;
        for (int program = 0; program < 128; ++program)
        {
            host.dispatch(effSetProgram, 0, program);
            const std::string name = host.getString(effGetProgramNameIndexed, program);
            for (int part = 0; part < 4; ++part)
                for (int slot = 0; slot < 2; ++slot)
                {
                    const int type = effectTypeRow(slot);
                    if (row(part, kRowPartActive) < 0.5f || row(part, type + kFxActive) < 0.5f ||
                        host.getString(effGetParamDisplay, part * kNumPartParameters + type) != kind)
                        continue;
                    Slot entry{"\"" + name + "\" part " + std::to_string(part + 1) + " FX" +
                                   std::to_string(slot + 1),
                               program,
                               part,
                               type,
                               {}};
                    for (int offset = kFxActive; offset < kNumFxRows; ++offset)
                        entry.values.push_back(row(part, type + offset));
                    found.push_back(entry);
                }
        }
        return found;
    }

    // The slot in place of the initial sound's first one, a held saw through it: the left
    // output's band levels. Slots set alike are played once.
    const BandLevels& sawThrough(const Slot& slot)
    {
        const auto known = played.find(slot.values);
        if (known != played.end())
            return known->second;
        AEffect* effect = host.getEffect();
        host.dispatch(effSetProgram, 0, 0);
        for (int offset = kFxActive; offset < kNumFxRows; ++offset)
            effect->setParameter(effect, kRowFX1Type + offset, slot.values[size_t(offset - kFxActive)]);
        return played[slot.values] = bandLevels(play(0, {kSawNote}));
    }

    // The program as the bank holds it, a chord held on the slot's part: its band levels.
    BandLevels program(const Slot& slot)
    {
        host.dispatch(effSetProgram, 0, slot.number);
        return bandLevels(play(slot.part, {48, 55, 60, 64, 67}));
    }

    // All sound off, so that the slots start their sweeps from rest, then the keys held on
    // the part's channel: the four pairs' left outputs mixed.
    std::vector<float> play(int part, const std::vector<int>& keys)
    {
        const auto channel = [part](int status) { return (unsigned char)(status | part); };
        host.sendMidi({Vst2Host::midiEvent(channel(0xB0), 120, 0)});
        host.process(kBlock);
        std::vector<VstMidiEvent> on, off;
        for (int key : keys)
        {
            on.push_back(Vst2Host::midiEvent(channel(0x90), (unsigned char)key, 100));
            off.push_back(Vst2Host::midiEvent(channel(0x80), (unsigned char)key, 0));
        }
        host.sendMidi(on);
        std::vector<float> left;
        while (left.size() < kSettle + size_t(kSeconds * kRate))
        {
            const auto block = host.process(kBlock);
            for (size_t i = 0; i < block[0].size(); ++i)
                left.push_back(block[0][i] + block[2][i] + block[4][i] + block[6][i]);
        }
        host.sendMidi(off);
        host.process(kBlock);
        return left;
    }

    std::map<std::vector<float>, BandLevels> played;
};
} // namespace

// Every phaser of the bank swings the bands where its program sounds by 5 dB or more, and the
// dense bands as well; the same phaser made faint, by a low mix or no depth, misses one of the
// two.
TEST_F(MorvaPhaser, EveryProgramsPhaserSweepsADeepNotchThroughItsSound)
{
    const std::vector<Slot> slots = slotsOf("Phaser");
    EXPECT_GE(slots.size(), 8u);
    for (const Slot& slot : slots)
    {
        const std::vector<double> sound = averages(program(slot));
        const double loudest = *std::max_element(sound.begin(), sound.end());
        const auto sounds = [&](size_t b) { return sound[b] >= loudest - kHeardWithin; };
        const auto depths = [&](const Slot& phaser)
        {
            const BandLevels& through = sawThrough(phaser);
            const std::vector<double> swing = swings(through);
            return std::pair{
                sweepDepth(through, swing, kLowestHz, kHighestHz, sounds),
                sweepDepth(through, swing, kDenseFromHz, kHighestHz, [](size_t) { return true; })};
        };
        const auto [heard, dense] = depths(slot);
        EXPECT_GE(heard, kRequired) << slot.label << " where the program sounds";
        EXPECT_GE(dense, kRequired) << slot.label << " from " << kDenseFromHz << " Hz";
        for (const Slot& faint : {slot.with(kFxMix, 20), slot.with(kFxDepth, 0)})
        {
            const auto [faintHeard, faintDense] = depths(faint);
            EXPECT_TRUE(faintHeard < kRequired || faintDense < kRequired)
                << slot.label << " at mix " << faint.byte(kFxMix) << " and depth " << faint.byte(kFxDepth)
                << " still swings by " << faintHeard << " dB where the program sounds and " << faintDense
                << " dB from " << kDenseFromHz << " Hz";
        }
    }
}

// No chorus or flanger of the bank swings the dense bands by 5 dB: the measure tells them from
// a phaser.
TEST_F(MorvaPhaser, NoChorusOrFlangerSweepsANotch)
{
    int checked = 0;
    for (const char* kind : {"Chorus", "Flanger"})
        for (const Slot& slot : slotsOf(kind))
        {
            ++checked;
            const BandLevels& through = sawThrough(slot);
            const double depth =
                sweepDepth(through, swings(through), kDenseFromHz, kHighestHz, [](size_t) { return true; });
            EXPECT_LT(depth, kRequired) << slot.label << " from " << kDenseFromHz << " Hz";
        }
    EXPECT_GE(checked, 10);
}
