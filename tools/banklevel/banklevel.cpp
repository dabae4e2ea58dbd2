#include "banklevel.h"

#include "morvaparameterrows.h"

#include <ebur128.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kNumPairs = 4;

struct MeterDeleter
{
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Meter = std::unique_ptr<ebur128_state, MeterDeleter>;

Meter meter(unsigned channels, int mode)
{
    return Meter(ebur128_init(channels, (unsigned long)kBankLevelRate, mode));
}

// The phrase's notes as MIDI messages at frames, note-offs before note-ons of the same frame.
struct Timed
{
    size_t frame;
    uint8_t status;
    uint8_t key;
    uint8_t velocity;
};

std::vector<Timed> timedMessages(const BankPhraseScore& score, uint8_t velocity)
{
    std::vector<Timed> timed;
    for (const BankPhraseNote& note : score.notes)
    {
        timed.push_back({size_t(note.on * kBankLevelRate), uint8_t(0x90 | note.channel), note.key, velocity});
        timed.push_back({size_t(note.off * kBankLevelRate), uint8_t(0x80 | note.channel), note.key, 64});
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b)
                     { return a.frame < b.frame || (a.frame == b.frame && a.status < b.status); });
    return timed;
}

} // namespace

std::vector<float> playPhrase(AEffect* effect, int program, const BankPhraseScore& score, uint8_t velocity)
{
    // Selecting the program reloads every part, which silences it and clears its effects.
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    const std::vector<Timed> timed = timedMessages(score, velocity);
    const size_t frames = size_t(std::ceil(score.length * kBankLevelRate));

    std::vector<VstMidiEvent> events(timed.size());
    std::vector<char> list(sizeof(VstEvents) + timed.size() * sizeof(VstEvent*));
    std::vector<std::vector<float>> outputs(size_t(std::max(effect->numOutputs, 2 * kNumPairs)),
                                            std::vector<float>(kBankLevelBlock));
    std::vector<float*> out;
    for (auto& channel : outputs)
        out.push_back(channel.data());
    std::vector<float> silence(kBankLevelBlock);
    float* in[2] = {silence.data(), silence.data()};

    std::vector<float> mix;
    mix.reserve(2 * frames);
    size_t next = 0;
    for (size_t at = 0; at < frames; at += kBankLevelBlock)
    {
        const VstInt32 count = VstInt32(std::min<size_t>(kBankLevelBlock, frames - at));
        auto* queued = reinterpret_cast<VstEvents*>(list.data());
        queued->numEvents = 0;
        queued->reserved = 0;
        VstEvent** slots = queued->events; // past the declared two, within the storage made for them
        for (; next < timed.size() && timed[next].frame < at + size_t(count); ++next)
        {
            VstMidiEvent& event = events[next];
            event = VstMidiEvent{};
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            event.deltaFrames = VstInt32(timed[next].frame - at);
            event.midiData[0] = char(timed[next].status);
            event.midiData[1] = char(timed[next].key);
            event.midiData[2] = char(timed[next].velocity);
            slots[queued->numEvents++] = reinterpret_cast<VstEvent*>(&event);
        }
        if (queued->numEvents)
            effect->dispatcher(effect, effProcessEvents, 0, 0, queued, 0.0f);
        effect->processReplacing(effect, in, out.data(), count);
        for (VstInt32 i = 0; i < count; ++i)
        {
            float left = 0.0f, right = 0.0f;
            for (int pair = 0; pair < kNumPairs; ++pair)
            {
                left += outputs[size_t(2 * pair)][size_t(i)];
                right += outputs[size_t(2 * pair + 1)][size_t(i)];
            }
            mix.push_back(left);
            mix.push_back(right);
        }
    }
    return mix;
}

namespace
{
double loudnessOf(const std::vector<float>& mix)
{
    Meter state = meter(2, EBUR128_MODE_I);
    double loudness = -HUGE_VAL;
    if (state && ebur128_add_frames_float(state.get(), mix.data(), mix.size() / 2) == EBUR128_SUCCESS)
        ebur128_loudness_global(state.get(), &loudness);
    return loudness;
}

double truePeakOf(const std::vector<float>& mix)
{
    Meter state = meter(2, EBUR128_MODE_TRUE_PEAK);
    double peak = 0.0;
    if (state && ebur128_add_frames_float(state.get(), mix.data(), mix.size() / 2) == EBUR128_SUCCESS)
        for (unsigned channel = 0; channel < 2; ++channel)
        {
            double one = 0.0;
            if (ebur128_true_peak(state.get(), channel, &one) == EBUR128_SUCCESS)
                peak = std::max(peak, one);
        }
    return peak > 0.0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
}

// The side's K-weighted level against the mid's over the whole phrase: the energies of
// momentary blocks (400 ms, every 100 ms) summed without gating, so that both are weighed over
// the same time and a wide tail after a centred note counts for no more than it is.
double widthOf(const std::vector<float>& mix)
{
    const size_t frames = mix.size() / 2;
    const size_t hop = size_t(kBankLevelRate / 10.0);
    std::vector<float> mid(frames), side(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        mid[i] = 0.5f * (mix[2 * i] + mix[2 * i + 1]);
        side[i] = 0.5f * (mix[2 * i] - mix[2 * i + 1]);
    }
    double energy[2] = {0.0, 0.0};
    const std::vector<float>* signal[2] = {&mid, &side};
    for (int n = 0; n < 2; ++n)
    {
        Meter state = meter(1, EBUR128_MODE_M);
        for (size_t at = 0; state && at < frames; at += hop)
        {
            double block = -HUGE_VAL;
            if (ebur128_add_frames_float(state.get(), signal[n]->data() + at, std::min(hop, frames - at)) !=
                    EBUR128_SUCCESS ||
                ebur128_loudness_momentary(state.get(), &block) != EBUR128_SUCCESS)
                break;
            if (std::isfinite(block))
                energy[n] += std::pow(10.0, block / 10.0);
        }
    }
    return energy[0] > 0.0 && energy[1] > 0.0 ? 10.0 * std::log10(energy[1] / energy[0]) : -HUGE_VAL;
}

// One program's figures as a worker hands them back.
struct LevelRecord
{
    int32_t phrase;
    double loudness;
    double truePeak;
    double width;
    char name[kVstMaxProgNameLen + 8];
    char category[8];
};

bool readWhole(int fd, void* data, size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0)
    {
        const ssize_t got = read(fd, at, size);
        if (got <= 0)
            return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

void writeWhole(int fd, const void* data, size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t put = write(fd, at, size);
        if (put <= 0)
            return;
        at += put;
        size -= size_t(put);
    }
}

std::string figure(double value, const char* format)
{
    if (!std::isfinite(value))
        return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
} // namespace

bool wantsWidth(const std::string& category)
{
    const std::string kind = categoryName(category);
    for (const char* wide : {"Pad", "Atmo", "Poly", "Keys", "Wave", "Arp"})
        if (kind == wide)
            return true;
    return false;
}

ProgramLevel measureProgram(AEffect* effect, int program)
{
    ProgramLevel level;
    level.program = program;
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    char text[256] = {};
    effect->dispatcher(effect, effGetProgramName, 0, 0, text, 0.0f);
    level.name = text;
    char shown[256] = {};
    effect->dispatcher(effect, effGetParamDisplay, kRowCategory, 0, shown, 0.0f);
    level.category = categoryName(std::string(shown).substr(0, 4));
    bool severalParts = false;
    for (int part = 1; part < kNumPairs; ++part)
        severalParts =
            severalParts || effect->getParameter(effect, part * kNumPartParameters + kRowPartActive) > 0.5f;
    level.phrase = phraseFor(level.category, severalParts);

    const BankPhraseScore score = scoreOf(level.phrase, level.category);
    const std::vector<float> played = playPhrase(effect, program, score, 100);
    level.loudness = loudnessOf(played);
    level.width = widthOf(played);
    level.truePeak = truePeakOf(playPhrase(effect, program, score, 127));
    return level;
}

std::string measureBank(AEffect* effect, int count, std::vector<ProgramLevel>& levels)
{
    levels.assign(size_t(std::max(count, 0)), ProgramLevel{});
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::map<pid_t, std::pair<size_t, int>> running; // the program and the pipe it answers on
    auto abandon = [&running](const char* what) {
        const std::string why = std::string(what) + ": " + std::strerror(errno);
        for (const auto& [child, answer] : running)
        {
            close(answer.second);
            waitpid(child, nullptr, 0);
        }
        return why;
    };
    size_t next = 0;
    std::string missing;
    while (next < levels.size() || !running.empty())
    {
        while (next < levels.size() && running.size() < workers)
        {
            int ends[2];
            if (pipe(ends) != 0)
                return abandon("no pipe to measure through");
            const pid_t child = fork();
            if (child < 0)
            {
                close(ends[0]);
                close(ends[1]);
                return abandon("no process to measure in");
            }
            if (child == 0)
            {
                close(ends[0]);
                const ProgramLevel level = measureProgram(effect, int(next));
                LevelRecord record{};
                record.phrase = int32_t(level.phrase);
                record.loudness = level.loudness;
                record.truePeak = level.truePeak;
                record.width = level.width;
                std::snprintf(record.name, sizeof record.name, "%s", level.name.c_str());
                std::snprintf(record.category, sizeof record.category, "%s", level.category.c_str());
                writeWhole(ends[1], &record, sizeof record);
                _exit(0);
            }
            close(ends[1]);
            running[child] = {next++, ends[0]};
        }
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0 && errno == EINTR)
            continue;
        const auto found = running.find(done);
        if (found == running.end())
            return abandon("a measuring process was lost");
        const auto [program, answer] = found->second;
        running.erase(found);
        LevelRecord record{};
        const bool answered =
            readWhole(answer, &record, sizeof record) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        close(answer);
        if (!answered)
        {
            missing += (missing.empty() ? "program " : ", ") + std::to_string(program);
            continue;
        }
        ProgramLevel& level = levels[program];
        level.program = int(program);
        level.name = record.name;
        level.category = record.category;
        level.phrase = BankPhrase(record.phrase);
        level.loudness = record.loudness;
        level.truePeak = record.truePeak;
        level.width = record.width;
    }
    return missing.empty() ? std::string() : missing + " could not be measured";
}

std::string boundsMissed(const ProgramLevel& level, const LevelAllowance& allowance)
{
    const double quiet = allowance.quiet;
    std::string missed;
    auto add = [&missed](const std::string& what) { missed += (missed.empty() ? "" : "; ") + what; };
    const double target = BankLevelBounds::kReferenceLoudness - quiet;
    if (quiet < 0.0 || quiet > BankLevelBounds::kMostQuiet)
        add("its source puts it " + figure(quiet, "%.1f") + " LU below the bank, more than it may");
    if (!(std::fabs(level.loudness - target) <= BankLevelBounds::kTolerance))
        add("loudness " + figure(level.loudness, "%.1f") + " LUFS, not within " +
            figure(BankLevelBounds::kTolerance, "%.0f") + " LU of " + figure(target, "%.1f"));
    if (!(level.truePeak <= BankLevelBounds::kPeakCeiling))
        add("true peak " + figure(level.truePeak, "%.1f") + " dBTP at velocity 127, above " +
            figure(BankLevelBounds::kPeakCeiling, "%.1f"));
    if (wantsWidth(level.category) && !allowance.centred && !(level.width >= BankLevelBounds::kWidthFloor))
        add("side " + figure(level.width, "%.1f") + " dB against the mid, narrower than " +
            figure(BankLevelBounds::kWidthFloor, "%.1f"));
    return missed;
}

std::string levelTableHeader()
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "# The factory bank's programs on their phrases at %.0f Hz, the four pairs mixed.\n"
                  "# loudness: integrated (BS.1770), velocity 100; target: the reference %.1f LUFS less\n"
                  "# what the source says; peak: true peak, velocity 127; width: side against mid.\n"
                  "#   program                 category phrase   LUFS target  dBTP  width\n",
                  kBankLevelRate, BankLevelBounds::kReferenceLoudness);
    return text;
}

std::string levelTableLine(const ProgramLevel& level, const LevelAllowance& allowance)
{
    char text[256];
    std::snprintf(text, sizeof text, "%3d %-24s %-8s %-7s %6s %6s %5s %6s%s\n", level.program,
                  ("\"" + level.name + "\"").c_str(), level.category.c_str(), phraseName(level.phrase),
                  figure(level.loudness, "%.1f").c_str(),
                  figure(BankLevelBounds::kReferenceLoudness - allowance.quiet, "%.1f").c_str(),
                  figure(level.truePeak, "%.1f").c_str(), figure(level.width, "%.1f").c_str(),
                  boundsMissed(level, allowance).empty() ? "" : "  out of bounds");
    return text;
}
