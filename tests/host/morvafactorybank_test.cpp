// The factory bank as a musician meets it: every program of the built Morva.so, loaded from
// disk, played with a held chord and single notes on every part it has active, and on the
// phrase of its category for its loudness, peak and width.

#include "banklevel.h"
#include "banksource.h"
#include "morvaparameterrows.h"
#include "signalmeasure.h"
#include "vst2host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr VstInt32 kBlock = 512;
constexpr int kNumPrograms = 128;
constexpr int kShards = 8;
constexpr unsigned char kAllParts = 0x94; // note-on on channel 5 reaches every active part
static_assert(kRate == kBankLevelRate && kBlock == kBankLevelBlock, "the bank is measured as it was built");

struct Render
{
    std::vector<std::vector<float>> outputs = std::vector<std::vector<float>>(8);
    size_t released = 0;   // the frame of the note-off
    size_t silentAt = 0;   // the first frame of lasting silence after it, 0 when it never came
    bool finite = true;
};

class FactoryBank : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/morva-bank-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (home / variable).c_str(), 1);
        ASSERT_TRUE(host.load(MORVA_MODULE_PATH)) << host.getError();
        host.start(kRate, kBlock);
    }
    void TearDown() override
    {
        host.unload();
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            unsetenv(variable);
        std::filesystem::remove_all(home);
    }

    // Holds the notes for `hold` seconds, then renders until half a second of silence or the limit.
    Render play(int program, const std::vector<int>& notes, int velocity, double hold, double limit)
    {
        host.dispatch(effSetProgram, 0, program);
        host.sendMidi({Vst2Host::midiEvent(0xB4, 123, 0)});
        host.process(kBlock);
        Render render;
        std::vector<VstMidiEvent> on;
        for (int note : notes)
            on.push_back(Vst2Host::midiEvent(kAllParts, (unsigned char)note, (unsigned char)velocity));
        host.sendMidi(on);
        const size_t held = size_t(hold * kRate);
        const size_t last = held + size_t(limit * kRate);
        size_t quietSince = 0;
        for (size_t at = 0; at < last; at += kBlock)
        {
            if (at >= held && !render.released)
            {
                std::vector<VstMidiEvent> off;
                for (int note : notes)
                    off.push_back(Vst2Host::midiEvent(0x84, (unsigned char)note, 0));
                host.sendMidi(off);
                render.released = at;
                quietSince = at;
            }
            const auto block = host.process(kBlock);
            float peak = 0.0f;
            for (size_t channel = 0; channel < 8; ++channel)
                for (float sample : block[channel])
                {
                    render.finite = render.finite && std::isfinite(sample);
                    peak = std::max(peak, std::fabs(sample));
                    render.outputs[channel].push_back(sample);
                }
            if (!render.released)
                continue;
            if (peak > 1e-4f)
                quietSince = at + kBlock;
            else if (at + kBlock - quietSince >= size_t(0.5 * kRate))
            {
                render.silentAt = quietSince;
                break;
            }
        }
        return render;
    }

    std::string name(int program) { return host.getString(effGetProgramNameIndexed, program); }
    std::string category(int program)
    {
        host.dispatch(effSetProgram, 0, program);
        return host.getString(effGetParamDisplay, kRowCategory).substr(0, 4);
    }

    std::filesystem::path home;
    Vst2Host host;
};

// The level of the loudest pair, roughly: eight outputs of which most may be unused.
double rmsOf(const Render& render, size_t from, size_t to, size_t first = 0, size_t channels = 8)
{
    double sum = 0.0;
    size_t count = 0;
    for (size_t c = first; c < first + channels; ++c)
        for (size_t i = from; i < std::min(to, render.outputs[c].size()); ++i, ++count)
            sum += double(render.outputs[c][i]) * render.outputs[c][i];
    return count ? std::sqrt(sum / double(count) * double(channels) / 2.0) : 0.0;
}

// The level while it sounds: the loudest 200 ms while the notes are held, so that a pluck
// that dies away in a tenth of the hold still counts as sounding.
double heldLevel(const Render& render)
{
    constexpr size_t kWindow = 9600;
    double loudest = 0.0;
    for (size_t at = 0; at + kWindow <= render.released; at += kWindow / 4)
        loudest = std::max(loudest, rmsOf(render, at, at + kWindow));
    return loudest;
}

float peakOf(const Render& render)
{
    float peak = 0.0f;
    for (const auto& channel : render.outputs)
        for (float sample : channel)
            peak = std::max(peak, std::fabs(sample));
    return peak;
}

double worstDc(const Render& render)
{
    double worst = 0.0;
    for (const auto& channel : render.outputs)
        if (!channel.empty())
            worst = std::max(worst, std::fabs(std::accumulate(channel.begin(), channel.end(), 0.0) /
                                              double(channel.size())));
    return worst;
}

// Onsets on one part's pair: 10 ms frames whose level jumps well above the quietest of the
// frames just before.
int countOnsets(const Render& render, size_t to, size_t pair)
{
    constexpr size_t kFrame = 480;
    std::vector<double> level;
    for (size_t at = 0; at + kFrame <= to; at += kFrame)
        level.push_back(rmsOf(render, at, at + kFrame, 2 * pair, 2));
    int onsets = 0;
    size_t lastOnset = 0;
    for (size_t i = 3; i < level.size(); ++i)
    {
        const double before = std::min({level[i - 1], level[i - 2], level[i - 3]});
        if (level[i] > 1e-3 && level[i] > 1.6 * before + 1e-4 && (onsets == 0 || i - lastOnset >= 5))
        {
            ++onsets;
            lastOnset = i;
        }
    }
    return onsets;
}

// The most onsets any part plays: in a setup the patterned part may be any of the four.
int mostOnsets(const Render& render, size_t to)
{
    int most = 0;
    for (size_t pair = 0; pair < 4; ++pair)
        most = std::max(most, countOnsets(render, to, pair));
    return most;
}

// A coarse spectrum of the mixed pairs: the energy in twelve octave-wide bands from 40 Hz.
std::array<double, 12> bands(const Render& render, size_t from, size_t count)
{
    std::array<double, 12> energy{};
    std::vector<double> mix(count, 0.0);
    for (const auto& channel : render.outputs)
        for (size_t i = 0; i < count && from + i < channel.size(); ++i)
            mix[i] += channel[from + i];
    for (size_t band = 0; band < energy.size(); ++band)
        for (int step = 0; step < 4; ++step)
        {
            const double hz = 40.0 * std::pow(2.0, double(band) + step / 4.0);
            double re = 0.0, im = 0.0;
            for (size_t i = 0; i < count; ++i)
            {
                const double phase = 2.0 * M_PI * hz * double(i) / kRate;
                re += mix[i] * std::cos(phase);
                im += mix[i] * std::sin(phase);
            }
            energy[band] += re * re + im * im;
        }
    const double total = std::accumulate(energy.begin(), energy.end(), 1e-20);
    for (double& value : energy)
        value = std::log10(value / total + 1e-9);
    return energy;
}

const std::vector<int> kChord = {48, 55, 60, 64, 67};

bool isPatterned(const std::string& category)
{
    return category == "Arp " || category == "Seq ";
}

// What the bank's sources allow each program beyond the bank's bounds, in bank order: the
// files are named by their first program.
std::vector<LevelAllowance> allowances()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(MORVA_FACTORY_BANK_DIR))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<BankSourceProgram> sources;
    for (const auto& file : files)
    {
        std::string error;
        EXPECT_TRUE(readBankSource(file.string(), sources, error)) << error;
    }
    std::vector<LevelAllowance> allowed;
    for (const BankSourceProgram& source : sources)
        allowed.push_back(allowanceOf(source));
    return allowed;
}
} // namespace

class FactoryBankShard : public FactoryBank, public ::testing::WithParamInterface<int>
{
};

// Every program sounds, stays below full scale, carries no offset, falls silent after its
// notes end and makes no NaN; the patterned ones play a moving figure from one held chord.
TEST_P(FactoryBankShard, EveryProgramPlaysCleanly)
{
    for (int program = GetParam(); program < kNumPrograms; program += kShards)
    {
        const std::string kind = category(program);
        const std::string label = std::to_string(program) + " \"" + name(program) + "\" (" + kind + ")";
        struct Case
        {
            std::vector<int> notes;
            int velocity;
            double hold;
        };
        for (const Case& played : {Case{kChord, 100, 2.0}, Case{{60}, 100, 1.0}, Case{{60}, 127, 1.0}})
        {
            const Render render = play(program, played.notes, played.velocity, played.hold, 10.0);
            const std::string what = label + " with " + std::to_string(played.notes.size()) + " notes at " +
                                     std::to_string(played.velocity);
            EXPECT_TRUE(render.finite) << what;
            EXPECT_GT(dB(heldLevel(render)), -40.0) << what << " is too quiet";
            EXPECT_LT(dB(peakOf(render)), -0.3) << what << " clips";
            EXPECT_LT(worstDc(render), 0.01) << what << " carries an offset";
            EXPECT_NE(render.silentAt, 0u) << what << " does not fall silent within ten seconds";
            if (played.notes.size() > 1 && isPatterned(kind))
            {
                EXPECT_GE(mostOnsets(render, render.released), 4) << what << " plays no figure";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, FactoryBankShard, ::testing::Range(0, kShards));

// No two programs sound alike, names are unique, every category is there, and the categories
// differ in their spectra on average.
TEST_F(FactoryBank, ProgramsDifferFromEachOther)
{
    std::map<std::string, int> names;
    std::map<size_t, int> sounds;
    std::map<std::string, std::vector<std::array<double, 12>>> spectra;
    for (int program = 0; program < kNumPrograms; ++program)
    {
        const std::string programName = name(program);
        EXPECT_TRUE(names.emplace(programName, program).second)
            << program << " and " << names[programName] << " are both named \"" << programName << "\"";
        const std::string kind = category(program);
        const Render render = play(program, kChord, 100, 0.25, 0.0);
        size_t hash = 0;
        for (const auto& channel : render.outputs)
            for (float sample : channel)
                hash = hash * 1000003u ^ std::hash<float>()(sample);
        EXPECT_TRUE(sounds.emplace(hash, program).second)
            << program << " sounds exactly as " << sounds[hash];
        spectra[kind].push_back(bands(render, size_t(0.1 * kRate), 4096));
    }
    for (const char* kind :
         {"Lead", "Keys", "Poly", "Wave", "Mono", "Pad ", "Bass", "Perc", "Seq ", "Arp ", "Atmo", "Drum", "FX  "})
        EXPECT_TRUE(spectra.count(kind)) << "no program of category \"" << kind << "\"";
    std::map<std::string, std::array<double, 12>> mean;
    for (const auto& [kind, list] : spectra)
        for (const auto& spectrum : list)
            for (size_t band = 0; band < spectrum.size(); ++band)
                mean[kind][band] += spectrum[band] / double(list.size());
    for (const auto& [one, a] : mean)
        for (const auto& [other, b] : mean)
        {
            if (one >= other)
                continue;
            double distance = 0.0;
            for (size_t band = 0; band < a.size(); ++band)
                distance += std::fabs(a[band] - b[band]);
            EXPECT_GT(distance, 0.5) << "\"" << one << "\" and \"" << other << "\" share one spectrum";
        }
}

// Every program keeps the bank's loudness, true peak and width on its category's phrase as
// the module from disk plays it, measured as the tool that built the bank measured it.
TEST_F(FactoryBank, EveryProgramKeepsTheBanksLevels)
{
    const std::vector<LevelAllowance> allowed = allowances();
    ASSERT_EQ(allowed.size(), size_t(kNumPrograms));
    std::vector<ProgramLevel> levels;
    ASSERT_EQ(measureBank(host.getEffect(), kNumPrograms, levels), "");
    for (const ProgramLevel& level : levels)
        EXPECT_EQ(boundsMissed(level, allowed[size_t(level.program)]), "")
            << levelTableHeader() << levelTableLine(level, allowed[size_t(level.program)]);
}

namespace
{
// A score on channel 1 as {frame, status, key}: note-ons at velocity 100.
struct Press
{
    size_t frame;
    unsigned char status;
    unsigned char key;
};

bool isStruck(const std::string& kind, const std::string& programName)
{
    return kind == "Drum" || kind == "Perc" || programName == "Pluck Bass";
}
} // namespace

// A drum strikes once for each press: a key pressed and released inside a held one strikes
// when it is pressed and never again when it is let go, and a short press lets a kick or a tom
// ring as long as a held one.
TEST_F(FactoryBank, DrumsStrikeOncePerPress)
{
    // The mixed pairs' level in 10 ms frames.
    auto render = [this](int program, const std::vector<Press>& presses, size_t frames) {
        host.dispatch(effSetProgram, 0, program);
        host.sendMidi({Vst2Host::midiEvent(0xB0, 123, 0)});
        host.process(kBlock);
        Render played;
        size_t next = 0;
        for (size_t at = 0; at < frames; at += kBlock)
        {
            std::vector<VstMidiEvent> events;
            for (; next < presses.size() && presses[next].frame < at + kBlock; ++next)
                events.push_back(Vst2Host::midiEvent(presses[next].status, presses[next].key, 100,
                                                     VstInt32(presses[next].frame - at)));
            if (!events.empty())
                host.sendMidi(events);
            const auto block = host.process(kBlock);
            for (size_t channel = 0; channel < 8; ++channel)
                played.outputs[channel].insert(played.outputs[channel].end(), block[channel].begin(),
                                               block[channel].end());
        }
        std::vector<float> level;
        for (size_t at = 0; at + 480 <= frames; at += 480)
            level.push_back(float(rmsOf(played, at, at + 480)));
        return level;
    };
    auto loudest = [](const std::vector<float>& level, size_t from, size_t to) {
        return *std::max_element(level.begin() + long(from), level.begin() + long(std::min(to, level.size())));
    };
    constexpr size_t kSecond = size_t(kRate);
    int checked = 0;
    for (int program = 0; program < kNumPrograms; ++program)
    {
        const std::string kind = category(program);
        const std::string programName = name(program);
        if (!isStruck(categoryName(kind), programName))
            continue;
        ++checked;
        const std::string label = std::to_string(program) + " \"" + programName + "\"";
        // Frames of 10 ms: the inner key goes down at frame 60 and up at frame 70.
        const std::vector<Press> inner = {{0, 0x90, 60}, {6 * kSecond / 10, 0x90, 64}, {7 * kSecond / 10, 0x80, 64},
                                          {16 * kSecond / 10, 0x80, 60}};
        const std::vector<Press> innerHeld = {{0, 0x90, 60}, {6 * kSecond / 10, 0x90, 64},
                                              {16 * kSecond / 10, 0x80, 60}, {16 * kSecond / 10, 0x80, 64}};
        const std::vector<float> released = render(program, inner, 2 * kSecond);
        const std::vector<float> held = render(program, innerHeld, 2 * kSecond);
        const float before = std::max(loudest(released, 55, 60), 1e-5f);
        EXPECT_GT(loudest(released, 60, 64), 1.5f * before) << label << " does not strike for the inner key";
        // Let go, the inner key may end its sound sooner, never strike it again.
        EXPECT_LE(loudest(released, 71, 90), 1.12f * loudest(held, 71, 90) + 1e-5f)
            << label << " strikes again when the inner key is let go";
        if (categoryName(kind) != "Drum")
            continue;
        const std::vector<float> tapped = render(program, {{0, 0x90, 48}, {kSecond / 50, 0x80, 48}}, kSecond);
        const std::vector<float> pressed = render(program, {{0, 0x90, 48}, {9 * kSecond / 10, 0x80, 48}}, kSecond);
        double tappedSum = 0.0, pressedSum = 0.0;
        for (size_t frame = 3; frame < 30; ++frame)
        {
            tappedSum += double(tapped[frame]) * tapped[frame];
            pressedSum += double(pressed[frame]) * pressed[frame];
        }
        EXPECT_GE(dB(std::sqrt(tappedSum)), dB(std::sqrt(pressedSum)) - 1.0) << label << " is cut short by a tap";
    }
    EXPECT_GE(checked, 10);
}

namespace
{
// The four pairs mixed into one side.
std::vector<double> sideOf(const Render& render, size_t side)
{
    std::vector<double> mixed(render.outputs[side].size(), 0.0);
    for (size_t pair = 0; pair < 4; ++pair)
        for (size_t i = 0; i < mixed.size(); ++i)
            mixed[i] += render.outputs[2 * pair + side][i];
    return mixed;
}

// The largest swing of the level, in dB each way, at a rate from 3 to 12 Hz: the 10 ms level
// in dB less its average over half a second, as a sum of sinusoids.
double tremoloDepth(const Render& render, size_t from, size_t to)
{
    const std::vector<double> left = sideOf(render, 0), right = sideOf(render, 1);
    std::vector<double> level;
    for (size_t at = from; at + 480 <= to; at += 480)
    {
        double sum = 1e-20;
        for (size_t i = at; i < at + 480; ++i)
            sum += left[i] * left[i] + right[i] * right[i];
        level.push_back(10.0 * std::log10(sum));
    }
    constexpr size_t kHalf = 25;
    std::vector<double> swing;
    for (size_t k = kHalf; k + kHalf < level.size(); ++k)
        swing.push_back(level[k] - std::accumulate(level.begin() + long(k - kHalf), level.begin() + long(k + kHalf), 0.0) /
                                       double(2 * kHalf));
    double deepest = 0.0;
    for (double hz = 3.0; hz <= 12.0; hz += 0.2)
    {
        double re = 0.0, im = 0.0;
        for (size_t k = 0; k < swing.size(); ++k)
        {
            re += swing[k] * std::cos(2.0 * M_PI * hz * double(k) / 100.0);
            im += swing[k] * std::sin(2.0 * M_PI * hz * double(k) / 100.0);
        }
        deepest = std::max(deepest, 2.0 * std::hypot(re, im) / double(swing.size()));
    }
    return deepest;
}
} // namespace

// What a program's name promises, it plays: a tremolo swings at a tremolo's rate, a table
// called wide is wide by its own sound rather than leaning to one side, and a pad is still
// heard when it is played at C7.
TEST_F(FactoryBank, NamesKeepTheirPromise)
{
    int checked = 0;
    for (int program = 0; program < kNumPrograms; ++program)
    {
        const std::string programName = name(program);
        const std::string label = std::to_string(program) + " \"" + programName + "\"";
        if (programName == "Tine Tremolo")
        {
            ++checked;
            const Render render = play(program, {60}, 100, 3.0, 0.0);
            EXPECT_GE(tremoloDepth(render, size_t(0.3 * kRate), size_t(2.8 * kRate)), 3.0) << label;
        }
        if (programName == "Transient Table")
        {
            ++checked;
            const Render render = play(program, kChord, 100, 2.0, 0.0);
            const std::vector<double> left = sideOf(render, 0), right = sideOf(render, 1);
            double ll = 0.0, rr = 0.0, lr = 0.0;
            for (size_t i = 0; i < left.size(); ++i)
            {
                ll += left[i] * left[i];
                rr += right[i] * right[i];
                lr += left[i] * right[i];
            }
            EXPECT_LT(lr / std::sqrt(ll * rr), 0.95) << label << " is no wider than a panned copy";
            EXPECT_LT(std::fabs(10.0 * std::log10(ll / rr)), 2.0) << label << " leans to one side";
        }
        if (category(program) == "Pad ")
        {
            ++checked;
            const double low = heldLevel(play(program, {60}, 100, 1.5, 0.0));
            const double high = heldLevel(play(program, {96}, 100, 1.5, 0.0));
            EXPECT_GT(dB(high), dB(low) - 15.0) << label << " falls silent at C7";
        }
    }
    EXPECT_GE(checked, 12);
}

// The bank comes back unchanged from the host's chunk.
TEST_F(FactoryBank, SurvivesTheHostsChunk)
{
    void* data = nullptr;
    const auto size = VstInt32(host.dispatch(effGetChunk, 0, 0, &data));
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> before(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    std::vector<uint8_t> copy = before;
    ASSERT_EQ(host.dispatch(effSetChunk, 0, size, copy.data()), 1);
    data = nullptr;
    const auto again = VstInt32(host.dispatch(effGetChunk, 0, 0, &data));
    ASSERT_EQ(again, size);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<uint8_t*>(data)));
}
