/*
 * Renders the programs of an instrument's bank, measures how they sound and judges the figures
 * against fixed bounds. measureBank forks a child for each program, a few at a time; the child
 * runs measureProgram, which chooses phrases, plays them through playPhrase and reduces the
 * interleaved stereo mix to figures, then sends a record back through a pipe. boundsMissed and
 * levelTableLine later turn a measured program and its allowance into text. Levels in decibels
 * that cannot be computed, such as that of silence, are carried as minus infinity.
 */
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
// One stereo pair for each part; playPhrase adds channels 2 * pair and 2 * pair + 1 over these
// pairs.
constexpr int kNumPairs = kBankParts;

struct MeterDeleter
{
    // ebur128_destroy wants the address of the pointer, so it is given that of the local copy.
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Meter = std::unique_ptr<ebur128_state, MeterDeleter>;

// The mode decides which figures can be asked for later. The result is empty when the library
// cannot make a state, so callers test it before use.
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
        // Times are cut down to whole frames. The channel fills the low four bits of the status,
        // so it must stay below 16: channel 2 gives 0x92 for the note-on and 0x82 for the
        // note-off.
        timed.push_back({size_t(note.on * kBankLevelRate), uint8_t(0x90 | note.channel), note.key, velocity});
        timed.push_back({size_t(note.off * kBankLevelRate), uint8_t(0x80 | note.channel), note.key, 64});
    }
    // Comparing status bytes is enough, because 0x80 to 0x8F lie below 0x90 to 0x9F whatever the
    // channel. Without this order a key struck again at the frame of its release would be cut off
    // by the old note's note-off.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b)
                     { return a.frame < b.frame || (a.frame == b.frame && a.status < b.status); });
    return timed;
}

} // namespace

// Returns interleaved left and right samples, two for each frame of the score's length rounded up.
// Sample rate and block size are not set here, so the effect must already run at kBankLevelRate
// and accept blocks of kBankLevelBlock.
std::vector<float> playPhrase(AEffect* effect, int program, const BankPhraseScore& score, uint8_t velocity)
{
    // Selecting the program reloads every part, which silences it and clears its effects.
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    const std::vector<Timed> timed = timedMessages(score, velocity);
    const size_t frames = size_t(std::ceil(score.length * kBankLevelRate));

    // One slot for each message, made at full size beforehand: the queue holds pointers into this
    // vector, which must not move while the effect reads them.
    std::vector<VstMidiEvent> events(timed.size());
    // Large enough for the case that all messages fall into one block.
    std::vector<char> list(sizeof(VstEvents) + timed.size() * sizeof(VstEvent*));
    // An effect with fewer outputs than the mix reads leaves the spare buffers at zero; one with
    // more gets somewhere to write them, though they are not mixed.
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
        // Because the messages are sorted, next only moves forward and stops at the first one that
        // belongs to a later block. In a block starting at frame 1024, a message for frame 1030
        // gets deltaFrames 6.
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
        // The events must be handed over before the block they belong to is processed.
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
    // The library counts frames, not floats, hence the half. If the meter is missing or refuses
    // the input, loudness stays at minus infinity.
    if (state && ebur128_add_frames_float(state.get(), mix.data(), mix.size() / 2) == EBUR128_SUCCESS)
        ebur128_loudness_global(state.get(), &loudness);
    return loudness;
}

// The higher of both channels' true peaks in decibels: a linear 1.0 gives 0 and 0.5 gives about
// -6. Silence, or a meter that fails, gives minus infinity.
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
    // A tenth of a second, so 4410 frames at 44100 Hz; the last step takes what is left.
    const size_t hop = size_t(kBankLevelRate / 10.0);
    std::vector<float> mid(frames), side(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        // Equal channels of 0.4 give mid 0.4 and side 0; opposite ones give mid 0 and a side of
        // 0.4 in size.
        mid[i] = 0.5f * (mix[2 * i] + mix[2 * i + 1]);
        side[i] = 0.5f * (mix[2 * i] - mix[2 * i + 1]);
    }
    double energy[2] = {0.0, 0.0};
    const std::vector<float>* signal[2] = {&mid, &side};
    for (int n = 0; n < 2; ++n)
    {
        // A new meter for each signal, so that the mid's last blocks do not run into the side's
        // first.
        Meter state = meter(1, EBUR128_MODE_M);
        for (size_t at = 0; state && at < frames; at += hop)
        {
            double block = -HUGE_VAL;
            if (ebur128_add_frames_float(state.get(), signal[n]->data() + at, std::min(hop, frames - at)) !=
                    EBUR128_SUCCESS ||
                ebur128_loudness_momentary(state.get(), &block) != EBUR128_SUCCESS)
                break;
            // Levels are turned back into energies before adding: -20 becomes 0.01. Silent blocks
            // read minus infinity and are left out.
            if (std::isfinite(block))
                energy[n] += std::pow(10.0, block / 10.0);
        }
    }
    // A side with a hundredth of the mid's energy gives -20. A purely centred sound has no side
    // energy and gives minus infinity, which fails any finite floor.
    return energy[0] > 0.0 && energy[1] > 0.0 ? 10.0 * std::log10(energy[1] / energy[0]) : -HUGE_VAL;
}

// The share of the mid's power below a frequency: two Butterworth sections in cascade (24 dB
// an octave), so that a bass's fundamental an octave above counts for almost nothing.
double shareBelow(const std::vector<float>& mix, double hz)
{
    double total = 0.0, low = 0.0;
    struct Section
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
        double run(double x)
        {
            // The order matters: z1 must take the old z2 before the next line replaces it, and
            // both need the new y.
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    // A second-order low-pass at hz with its coefficients divided by a0. The sections differ only
    // in q; 0.5412 and 1.3066 are the pair that makes a fourth-order Butterworth filter of two
    // such sections.
    auto section = [hz](double q) {
        const double w = 2.0 * M_PI * hz / kBankLevelRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double c = std::cos(w);
        return Section{(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
    };
    Section first = section(0.54119610), second = section(1.30656296);
    for (size_t i = 0; i + 1 < mix.size(); i += 2)
    {
        const double mid = 0.5 * (double(mix[i]) + mix[i + 1]);
        const double below = second.run(first.run(mid));
        total += mid * mid;
        low += below * below;
    }
    // A fraction, so 0.02 means 2 %; silence gives 0 instead of dividing by zero.
    return total > 0.0 ? low / total : 0.0;
}

// The mean of each channel, of which the one further from zero counts: a mean of 0.001 gives -60.
// At least one frame is assumed, so an empty mix does not divide by zero.
double dcOf(const std::vector<float>& mix)
{
    double sum[2] = {0.0, 0.0};
    for (size_t i = 0; i + 1 < mix.size(); i += 2)
    {
        sum[0] += mix[i];
        sum[1] += mix[i + 1];
    }
    const double frames = double(std::max<size_t>(mix.size() / 2, 1));
    const double worst = std::max(std::fabs(sum[0]), std::fabs(sum[1])) / frames;
    return worst > 0.0 ? 20.0 * std::log10(worst) : -HUGE_VAL;
}

// The larger of the two channels' magnitudes. The frame is not checked, so callers keep it below
// half the mix's size.
double loudestAt(const std::vector<float>& mix, size_t frame)
{
    return std::max(std::fabs(mix[2 * frame]), std::fabs(mix[2 * frame + 1]));
}

// The first peak and how far the sound has fallen 150 to 220 ms after it: what a pluck, a stab
// or a drum is heard by. Looked for in the first half second of the phrase's notes.
double attackOf(const std::vector<float>& mix)
{
    const size_t frames = mix.size() / 2;
    // Skips the lead before the first note; the limits keep a short mix from being read past its
    // end.
    const size_t start = std::min(frames, size_t(kBankPhraseLead * kBankLevelRate));
    const size_t look = std::min(frames, start + size_t(0.5 * kBankLevelRate));
    size_t at = start;
    double peak = 0.0;
    for (size_t i = start; i < look; ++i)
        if (loudestAt(mix, i) > peak)
        {
            peak = loudestAt(mix, i);
            at = i;
        }
    // With a peak close to the end of the mix, from can lie beyond to; the loop then does nothing
    // and the level counts as zero.
    const size_t from = at + size_t(0.150 * kBankLevelRate);
    const size_t to = std::min(frames, at + size_t(0.220 * kBankLevelRate));
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += 0.5 * (double(mix[2 * i]) * mix[2 * i] + double(mix[2 * i + 1]) * mix[2 * i + 1]);
    if (!(peak > 0.0))
        return 0.0;
    const double level = to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    // A peak of 0.5 over a level of 0.05 gives 20 dB. The level is taken as no less than a
    // thousandth of the peak, which avoids dividing by zero and makes 60 dB the most that is
    // reported.
    return std::min(60.0, 20.0 * std::log10(peak / std::max(level, peak * 1e-3)));
}

// The largest first sample of a note that starts from silence, against the note's peak: a step
// there is a click. A note whose start follows other sound by less than 5 ms is not judged.
double onsetOf(const std::vector<float>& mix, const BankPhraseScore& score)
{
    const size_t frames = mix.size() / 2;
    const size_t quiet = size_t(0.005 * kBankLevelRate);
    const size_t span = size_t(0.3 * kBankLevelRate);
    double worst = 0.0;
    size_t last = SIZE_MAX;
    for (const BankPhraseNote& note : score.notes)
    {
        const size_t on = size_t(note.on * kBankLevelRate);
        // The notes of a chord share a start and are judged once, provided they follow each other
        // in the score.
        if (on == last || on >= frames)
            continue;
        last = on;
        double peak = 0.0;
        for (size_t i = on; i < std::min(frames, on + span); ++i)
            peak = std::max(peak, loudestAt(mix, i));
        double before = 0.0;
        for (size_t i = on > quiet ? on - quiet : 0; i < on; ++i)
            before = std::max(before, loudestAt(mix, i));
        // Sound before the note may reach a hundredth of its peak, 40 dB down, and still pass for
        // silence. A note without any sound is passed over too.
        if (!(peak > 0.0) || before > 0.01 * peak)
            continue;
        // The first sample above a ten-thousandth of the peak counts as the start, so a delay
        // before the sound does no harm. With a peak of 0.5 and a first such sample of 0.1, the
        // step is 0.2.
        for (size_t i = on; i < std::min(frames, on + span); ++i)
            if (loudestAt(mix, i) > 1e-4 * peak)
            {
                worst = std::max(worst, loudestAt(mix, i) / peak);
                break;
            }
    }
    return worst;
}

// One program's figures as a worker hands them back.
struct LevelRecord
{
    // The record crosses the pipe as raw bytes, so it may hold no strings or pointers; that is why
    // name and category are character arrays, cut to fit when filled.
    LevelFigures figures;
    char name[kVstMaxProgNameLen + 8];
    char category[8];
};

// A pipe may deliver fewer bytes than asked for, so reading goes on until the size is reached. An
// early end, as from a child that died, or an error gives false.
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

// Gives up without a word when writing fails; the parent notices by the record coming up short.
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
    // NaN is printed as "-inf" as well, so a caller that needs to tell the two apart must test
    // before calling.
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

namespace
{
// Both loudness and peak of one phrase, and what the velocity-100 render shows besides.
PhraseLevel measurePhrase(AEffect* effect, int program, const BankPhraseScore& score, std::vector<float>* played)
{
    PhraseLevel level;
    // Loudness is taken at velocity 100, the true peak at 127. The first render is kept for the
    // caller only if asked for, and is moved out once its loudness has been read.
    std::vector<float> soft = playPhrase(effect, program, score, 100);
    level.loudness = loudnessOf(soft);
    level.truePeak = truePeakOf(playPhrase(effect, program, score, 127));
    if (played)
        *played = std::move(soft);
    return level;
}

// Parameters lie part after part: row r of the third part, index 2, is 2 * kNumPartParameters + r.
float partRow(AEffect* effect, int part, int row)
{
    return effect->getParameter(effect, part * kNumPartParameters + row);
}
} // namespace

ProgramLevel measureProgram(AEffect* effect, int program)
{
    ProgramLevel level;
    level.program = program;
    // The name, the category and the part rows read below are those of the selected program, so it
    // has to be selected first.
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    char text[256] = {};
    effect->dispatcher(effect, effGetProgramName, 0, 0, text, 0.0f);
    level.name = text;
    char shown[256] = {};
    effect->dispatcher(effect, effGetParamDisplay, kRowCategory, 0, shown, 0.0f);
    level.category = categoryName(std::string(shown).substr(0, 4));
    // Parts that play the first part's sound again (the starting sound on every channel) are
    // no setup: a musician plays such a program on one channel.
    bool active[kBankParts] = {true, false, false, false};
    bool severalParts = false;
    for (int part = 1; part < kBankParts; ++part)
    {
        active[part] = partRow(effect, part, kRowPartActive) > 0.5f;
        // One differing row is enough to make a setup, and comparing stops there. The outer loop
        // still runs on, because active is needed for the remaining parts further down.
        for (int row = 0; active[part] && row < kNumPartParameters && !severalParts; ++row)
            if (row < kRowSoundName || row > kRowCategory4) // the sound as it plays, not its name
                severalParts = partRow(effect, part, row) != partRow(effect, 0, row);
    }
    level.phrases = phrasesFor(level.category, severalParts);
    bool mono[kBankParts] = {};
    for (int part = 0; part < kBankParts; ++part)
        mono[part] = partRow(effect, part, kRowAllocation) > 0.5f;

    std::vector<float> held, repeated;
    // The same score is played and later given to onsetOf, which needs the note times to match the
    // render.
    const BankPhraseScore heldScore = scoreOf(level.phrases.held, level.category);
    level.held = measurePhrase(effect, program, heldScore, &held);
    level.width = widthOf(held);
    level.attack = attackOf(held);
    level.dc = dcOf(held);
    level.onset = onsetOf(held, heldScore);
    level.sub20 = shareBelow(held, 20.0);
    level.sub30 = shareBelow(held, 30.0);
    if (severalParts)
    {
        // A setup is played on one phrase; the copy lets later code take the worse of both without
        // a special case.
        level.repeated = level.held;
        // Each part alone on its channel: a line where it plays one voice, else the chord.
        for (int part = 0; part < kBankParts; ++part)
        {
            // NaN marks a part that is off, unlike minus infinity, which is a part that is on but
            // silent.
            level.parts[part] = std::nan("");
            if (!active[part])
                continue;
            const BankPhraseScore alone = scoreOf(mono[part] ? BankPhrase::Line : BankPhrase::Chord, "Bass",
                                                  uint8_t(part), mono[part] ? 36 : 0);
            const std::vector<float> played = playPhrase(effect, program, alone, 100);
            level.parts[part] = loudnessOf(played);
            // The worst of the setup and its single parts is kept, so low rumble hidden in the
            // full mix by louder parts still counts.
            level.sub20 = std::max(level.sub20, shareBelow(played, 20.0));
            level.sub30 = std::max(level.sub30, shareBelow(played, 30.0));
            level.onset = std::max(level.onset, onsetOf(played, alone));
        }
        return level;
    }
    const BankPhraseScore repeatedScore = scoreOf(level.phrases.repeated, level.category);
    level.repeated = measurePhrase(effect, program, repeatedScore, &repeated);
    // For offset, onset and sub the worse phrase counts; width and attack come from the held
    // phrase alone.
    level.dc = std::max(level.dc, dcOf(repeated));
    level.onset = std::max(level.onset, onsetOf(repeated, repeatedScore));
    level.sub20 = std::max(level.sub20, shareBelow(repeated, 20.0));
    level.sub30 = std::max(level.sub30, shareBelow(repeated, 30.0));
    return level;
}

// Returns an empty string on success, else what went wrong. Each child works on its own copy of
// the effect, so programs cannot disturb one another and the caller's effect is left as it was.
// The wait below takes any child, so the caller must have no other child processes running.
std::string measureBank(AEffect* effect, int count, std::vector<ProgramLevel>& levels)
{
    levels.assign(size_t(std::max(count, 0)), ProgramLevel{});
    // The thread count may be reported as 0 when unknown; one worker is used then, and never more
    // than eight.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::map<pid_t, std::pair<size_t, int>> running; // the program and the pipe it answers on
    auto abandon = [&running](const char* what) {
        // errno is read first, since close and waitpid may change it. The children still running
        // are then waited for, so none is left behind.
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
                record.figures = level;
                std::snprintf(record.name, sizeof record.name, "%s", level.name.c_str());
                std::snprintf(record.category, sizeof record.category, "%s", level.category.c_str());
                writeWhole(ends[1], &record, sizeof record);
                // _exit skips the exit handlers and the flushing of output buffers copied from the
                // parent, which would otherwise be written twice.
                _exit(0);
            }
            // While the parent held this end, reading from a child that died would wait forever
            // instead of meeting the end. Closing it before the next fork also keeps it from later
            // children.
            close(ends[1]);
            running[child] = {next++, ends[0]};
        }
        int status = 0;
        // The record is read only after its child has ended, so it must fit into the pipe's
        // buffer; a larger one would block the child in write and the parent here.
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
            // Failed programs are gathered in the order they end, giving for instance "program 3,
            // 7 could not be measured". Their entries keep the default figures and the rest are
            // still measured.
            missing += (missing.empty() ? "program " : ", ") + std::to_string(program);
            continue;
        }
        ProgramLevel& level = levels[program];
        level.program = int(program);
        level.name = record.name;
        level.category = record.category;
        // Assigns only the figures the record carries, and leaves program, name and category as
        // just set.
        static_cast<LevelFigures&>(level) = record.figures;
    }
    return missing.empty() ? std::string() : missing + " could not be measured";
}

BankPhrase ownPhrase(const ProgramLevel& level, const LevelAllowance& allowance)
{
    // A pattern is played as its chord is held, however its notes are struck.
    const bool struck =
        playsItsLine(level.category) || (allowance.percussive > 0.0 && level.phrases.held != BankPhrase::Pattern);
    // Returns one of the program's own two phrases, which is how callers find out whether the held
    // or the repeated figures apply.
    return struck && !allowance.slow ? level.phrases.repeated : level.phrases.held;
}

// Empty when everything is within bounds, otherwise the reasons joined by "; ". The comparisons
// are written as "not within" so that a NaN, for which every comparison is false, counts as a
// miss.
std::string boundsMissed(const ProgramLevel& level, const LevelAllowance& allowance)
{
    const double quiet = allowance.quiet;
    std::string missed;
    auto add = [&missed](const std::string& what) { missed += (missed.empty() ? "" : "; ") + what; };
    const double target = BankLevelBounds::kReferenceLoudness - quiet;
    if (quiet < 0.0 || quiet > BankLevelBounds::kMostQuiet)
        add("its source puts it " + figure(quiet, "%.1f") + " LU below the bank, more than it may");
    const bool setup = level.phrases.held == BankPhrase::Multi;
    const bool ownHeld = ownPhrase(level, allowance) == level.phrases.held;
    const PhraseLevel& own = ownHeld ? level.held : level.repeated;
    if (!(std::fabs(own.loudness - target) <= BankLevelBounds::kTolerance))
        add("loudness " + figure(own.loudness, "%.1f") + " LUFS, not within " +
            figure(BankLevelBounds::kTolerance, "%.0f") + " LU of " + figure(target, "%.1f"));
    // A sound whose attack outlasts a struck note is not played struck.
    const PhraseLevel& other = ownHeld ? level.repeated : level.held;
    // The other phrase has a tolerance of its own. A setup has no second phrase, only a copy of
    // the first, so it is not judged here.
    if (!setup && !allowance.slow && !(std::fabs(other.loudness - target) <= BankLevelBounds::kOtherTolerance))
        add("loudness " + figure(other.loudness, "%.1f") + " LUFS on its " +
            phraseName(ownHeld ? level.phrases.repeated : level.phrases.held) + ", not within " +
            figure(BankLevelBounds::kOtherTolerance, "%.0f") + " LU of " + figure(target, "%.1f"));
    const double peak = std::max(level.held.truePeak, level.repeated.truePeak);
    if (!(peak <= BankLevelBounds::kPeakCeiling))
        add("true peak " + figure(peak, "%.1f") + " dBTP at velocity 127, above " +
            figure(BankLevelBounds::kPeakCeiling, "%.1f"));
    if (wantsWidth(level.category) && !allowance.centred && !(level.width >= BankLevelBounds::kWidthFloor))
        add("side " + figure(level.width, "%.1f") + " dB against the mid, narrower than " +
            figure(BankLevelBounds::kWidthFloor, "%.1f"));
    // Judged only where a percussive figure is given: the measured attack may fall short of it by
    // kAttackKept at most.
    if (allowance.percussive > 0.0 && !(level.attack >= allowance.percussive - BankLevelBounds::kAttackKept))
        add("attack " + figure(level.attack, "%.1f") + " dB, more than " +
            figure(BankLevelBounds::kAttackKept, "%.0f") + " dB below its " + figure(allowance.percussive, "%.1f"));
    // A sub bass is judged by its share below 30 Hz with its own limit, other sounds by that below
    // 20 Hz. The message shows a share of 0.25 as 25 %.
    if (allowance.subBass ? !(level.sub30 <= BankLevelBounds::kMostSubBassSub)
                          : !(level.sub20 <= BankLevelBounds::kMostSub))
        add(figure(100.0 * (allowance.subBass ? level.sub30 : level.sub20), "%.0f") + " % of its power below " +
            (allowance.subBass ? "30" : "20") + " Hz");
    if (!(level.dc <= BankLevelBounds::kMostDc))
        add("an offset of " + figure(level.dc, "%.1f") + " dBFS");
    if (!(level.onset <= BankLevelBounds::kMostOnsetStep))
        add("a note starts with a step of " + figure(100.0 * level.onset, "%.0f") + " % of its peak");
    if (setup)
    {
        // Parts that are off take no part in the comparison. The others are held against the
        // loudest of them, not against the target, and are counted from 1 in the message.
        double loudest = -HUGE_VAL;
        for (double part : level.parts)
            if (!std::isnan(part))
                loudest = std::max(loudest, part);
        for (int part = 0; part < kBankParts; ++part)
            if (!std::isnan(level.parts[part]) && !(level.parts[part] >= loudest - BankLevelBounds::kPartSpread))
                add("part " + std::to_string(part + 1) + " alone " + figure(level.parts[part], "%.1f") +
                    " LUFS, more than " + figure(BankLevelBounds::kPartSpread, "%.0f") +
                    " LU below the setup's loudest");
    }
    return missed;
}

std::string levelTableHeader()
{
    char text[1024];
    // The text is a format, so a percent sign meant for the reader is doubled. The column titles
    // must be kept in step with the field widths in levelTableLine.
    std::snprintf(text, sizeof text,
                  "# The factory bank's programs on their phrases at %.0f Hz, the four pairs mixed.\n"
                  "# own, other: integrated loudness (BS.1770) at velocity 100 on the phrase the program is\n"
                  "# judged on and on the other of its pair; target: the reference %.1f LUFS less what the\n"
                  "# source says; dBTP: the higher true peak of both phrases at velocity 127; width: side\n"
                  "# against mid; attack: first peak above the level 150-220 ms later; sub: %% of the power\n"
                  "# below 20 Hz (30 Hz for a sub bass); dc: dBFS; onset: %% of a note's peak in its first\n"
                  "# sample; a setup's parts alone follow it.\n"
                  "#   program                 category phrase    own  other target  dBTP  width attack sub    dc onset\n",
                  kBankLevelRate, BankLevelBounds::kReferenceLoudness);
    return text;
}

std::string levelTableLine(const ProgramLevel& level, const LevelAllowance& allowance)
{
    const bool ownHeld = ownPhrase(level, allowance) == level.phrases.held;
    const bool setup = level.phrases.held == BankPhrase::Multi;
    std::string kept;
    // Appends the least attack the program may have, shown only where one is asked for.
    if (allowance.percussive > 0.0)
        kept.append(" >").append(figure(allowance.percussive - BankLevelBounds::kAttackKept, "%.1f"));
    char text[512];
    // The strings made by figure live until the call is over, so their c_str pointers hold. A
    // setup leaves the second loudness column blank, as it would only repeat the first.
    std::snprintf(text, sizeof text, "%3d %-24s %-8s %-7s %6s %6s %6s %5s %6s %6s %3s %5s %5s%s%s\n", level.program,
                  ("\"" + level.name + "\"").c_str(), level.category.c_str(),
                  phraseName(ownHeld ? level.phrases.held : level.phrases.repeated),
                  figure(ownHeld ? level.held.loudness : level.repeated.loudness, "%.1f").c_str(),
                  setup ? "" : figure(ownHeld ? level.repeated.loudness : level.held.loudness, "%.1f").c_str(),
                  figure(BankLevelBounds::kReferenceLoudness - allowance.quiet, "%.1f").c_str(),
                  figure(std::max(level.held.truePeak, level.repeated.truePeak), "%.1f").c_str(),
                  figure(level.width, "%.1f").c_str(), figure(level.attack, "%.1f").c_str(),
                  figure(100.0 * (allowance.subBass ? level.sub30 : level.sub20), "%.0f").c_str(),
                  figure(level.dc, "%.0f").c_str(), figure(100.0 * level.onset, "%.0f").c_str(),
                  kept.c_str(),
                  boundsMissed(level, allowance).empty() ? "" : "  out of bounds");
    std::string line = text;
    if (setup)
    {
        line += "      parts alone:";
        for (double part : level.parts)
            line.append(" ").append(std::isnan(part) ? std::string("off") : figure(part, "%.1f"));
        line += "\n";
    }
    return line;
}
