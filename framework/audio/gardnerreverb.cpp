/*
 * Turns the mono sum of two inputs into a stereo tail that recirculates through one shared delay
 * line. Parameter writes enter at setValueReal, which interpolates the section settings and passes
 * on what the changed value affects. process copies the sections' state into locals, runs the
 * block and stores the indexes and filter histories back, so parameters must change between
 * blocks, not during one. Silencing only zeroes a counter of samples run; process compares it with
 * the age of each read and takes older contents as 0.
 */
#include "gardnerreverb.h"

#include "stringutilities.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rows of the delay memory: 0 predelay, 1 to 4 diffusers, 5 the whole loop, 6 to 11 output
// sections. A fifth diffuser would run into the loop's row.
constexpr int kPredelayBuffer = 0;
constexpr int kFirstDiffuserBuffer = 1;
constexpr int kLoopBuffer = 5;
constexpr int kFirstOutputBuffer = 6;

inline float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

// The reference is bound to storage that bufferMemory owns, so bufferMemory has to stay declared
// before buffers: members are initialized in declaration order.
GardnerReverb::GardnerReverb() : buffers(*static_cast<float (*)[12][kBufferSize]>(bufferMemory.data()))
{
    readResponse();
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].setType(onepole::kLowPass);
        lowPass[c].setCutoff(1.0f);
        highPass[c].setType(onepole::kHighPass);
        highPass[c].setCutoff(0.0f);
    }
    predelay.setBuffer(buffers[kPredelayBuffer], kBufferBits);
    for (int i = 0; i < kNumDiffusers; ++i)
        diffusers[i].setBuffer(buffers[kFirstDiffuserBuffer + i], kBufferBits);
    // All eight loop sections work on one row. Each is just a pair of positions on it, so what one
    // section leaves in place can be picked up by another or by a tap.
    for (Allpass& section : loop)
        section.setBuffer(buffers[kLoopBuffer], kBufferBits);
    for (int i = 0; i < kNumOutputSections; ++i)
        outputs[i].setBuffer(buffers[kFirstOutputBuffer + i], kBufferBits);
    for (AllpassInt& setting : settings)
        setting = {};
    resume();
}

void GardnerReverb::readResponse()
{
    // Assigning over an equal-sized list reuses its storage, and the names fit in place.
    sets.assign(std::begin(kGardnerReverbParameter), std::end(kGardnerReverbParameter));
}

// Fraction 0 gives record a, 1 gives record b. Scale applies to start, length and modDepth but not
// to the gains, and samples are truncated: lengths 142 and 2130 at fraction 0.5 give 1136, which
// scale 0.505 turns from 573.68 into 573.
void GardnerReverb::setSize(float fraction, AllpassInt* out, const AllpassParameter* a,
                            const AllpassParameter* b, float scale)
{
    const double f = fraction;
    const double g = 1.0 - f;
    out->start = int32_t((b->start * f + a->start * g) * scale);
    out->length = int32_t((b->length * f + a->length * g) * scale);
    out->gainA = b->gainA * fraction + a->gainA * (1.0f - fraction);
    out->gainB = b->gainB * fraction + a->gainB * (1.0f - fraction);
    out->modDepth = (b->modDepth * f + a->modDepth * g) * scale;
    out->modSpeed = b->modSpeed * fraction + a->modSpeed * (1.0f - fraction);
}

void GardnerReverb::setAllSizes()
{
    const int n = int(sets.size());
    // Without sets there is nothing to index, and the settings stay as they were.
    if (n == 0)
        return;
    // With two sets, size 0.25 blends sets 0 and 1 at fraction 0.25. At size 1, x is 1, so lower
    // is already the last set; upper is held to it and the fraction is 0.
    const float x = float(n - 1) * values[kSize];
    const int lower = int(x);
    const int upper = lower + 1 < n ? lower + 1 : n - 1;
    const float fraction = x - std::trunc(x);
    // Runs from 0.01 to 1, so a size scale of 0 still leaves a hundredth of each length before
    // truncation.
    const float scale = 0.99f * values[kSizeScale] + 0.01f;
    const AllpassParameter* a = sets[size_t(lower)].records;
    const AllpassParameter* b = sets[size_t(upper)].records;
    for (int i = 0; i < kNumSettings; ++i)
    {
        // Diffusers (0-7) and output sections (30-35) shrink with the size scale. Loop sections
        // and taps (8-29) keep their full length, so the loop's timing depends on the size alone.
        const bool scaled = i < kLoopSettings || i >= kOutputSettings;
        setSize(fraction, &settings[i], &a[i], &b[i], scaled ? scale : 1.0f);
    }
}

void GardnerReverb::applyLengths()
{
    // Only records 0-3 and 8-15 are used for diffusers and loop, because both sides share one mono
    // chain up to the taps. Tap lengths are not passed on here; process reads them from the
    // settings at each block.
    for (int i = 0; i < kNumDiffusers; ++i)
        diffusers[i].setLength(settings[kDiffuserSettings + i].length);
    for (int i = 0; i < kNumLoopSections; ++i)
    {
        loop[i].setWrite(settings[kLoopSettings + i].start);
        loop[i].setLength(settings[kLoopSettings + i].length);
    }
    for (int i = 0; i < kNumOutputSections; ++i)
        outputs[i].setLength(settings[kOutputSettings + i].length);
}

void GardnerReverb::applyLoopDiffusion()
{
    // Stops before the feedback element, whose gains come from kLoopFeedback and so survive a size
    // change. Gains 0.06 and 0.6 at loop diffusion 0.5 give 0.33.
    for (int i = 0; i < kNumLoopSections - 1; ++i)
    {
        const AllpassInt& s = settings[kLoopSettings + i];
        const float g = lerp(s.gainA, s.gainB, values[kLoopDiffusion]);
        loop[i].setFeedback(g);
        loop[i].setFeedforward(g);
    }
}

void GardnerReverb::applyDiffusion()
{
    for (int i = 0; i < kNumDiffusers; ++i)
    {
        const AllpassInt& s = settings[kDiffuserSettings + i];
        // The same gain goes to feedback and feedforward, which is what makes the section an
        // allpass; different values would colour the sound.
        const float g = lerp(s.gainA, s.gainB, values[kDiffusion]);
        diffusers[i].setFeedback(g);
        diffusers[i].setFeedforward(g);
    }
    for (int i = 0; i < kNumOutputSections; ++i)
    {
        const AllpassInt& s = settings[kOutputSettings + i];
        const float g = lerp(s.gainA, s.gainB, values[kDiffusion]);
        outputs[i].setFeedback(g);
        outputs[i].setFeedforward(g);
    }
}

void GardnerReverb::setValueReal(int64_t index, float value)
{
    // A NaN has to be stopped here: std::clamp would return it unchanged and setAllSizes would
    // convert it to a set index.
    if (index < 0 || index >= kNumParameters || !std::isfinite(value))
        return;
    // Above 1 the size would select sets that do not exist.
    value = std::clamp(value, 0.0f, 1.0f);
    values[index] = value;
    // Comes before the switch because the apply functions read the settings it fills. For ids
    // other than the two sizes it arrives at the same numbers again.
    setAllSizes();
    switch (index)
    {
    case kSize:
    case kSizeScale:
        // Old line contents would sound at the wrong delays after a change of length, so resume
        // makes them count as silence. The gains are interpolated by size too, hence both
        // diffusion calls. Even writing the same size again cuts the tail.
        applyLengths();
        resume();
        applyLoopDiffusion();
        applyDiffusion();
        break;
    case kLoopDiffusion:
        applyLoopDiffusion();
        applyDiffusion();
        break;
    case kDiffusion:
        applyDiffusion();
        break;
    case kLoopFeedback:
        // Feedforward stays one percent below feedback: 0.5 gives 0.5 and 0.495.
        loop[kNumLoopSections - 1].setFeedback(value);
        loop[kNumLoopSections - 1].setFeedforward(0.99f * value);
        break;
    case kPredelay:
        // At 48 kHz a value of 0.5 gives 48000 x 0.5 x 0.3 = 7200 samples.
        predelay.setLength(int(double(sampleRate) * double(value) * kPredelaySizeS));
        break;
    case kHighCut:
        lowPass[0].setCutoff(value);
        lowPass[1].setCutoff(value);
        break;
    case kLowCut:
        highPass[0].setCutoff(value);
        highPass[1].setCutoff(value);
        break;
    case kLoopHighDamp:
        for (Allpass& section : loop)
            section.setHighDamp(value);
        break;
    case kLoopLowDamp:
        for (Allpass& section : loop)
            section.setLowDamp(value);
        break;
    default:
        break;
    }
}

float GardnerReverb::getValueReal(int64_t index) const
{
    return getValueNormalized(index);
}

float GardnerReverb::getValueNormalized(int64_t index) const
{
    if (index < 0 || index >= kNumParameters)
        return 0.0f;
    return values[index];
}

std::string GardnerReverb::getValueDisplayForValue(int64_t index, float value) const
{
    char text[64];
    switch (index)
    {
    case kPredelay:
        // The factor is kPredelaySizeS in milliseconds, so the two have to change together.
        sprintFloat(text, sizeof text, value * 300.0f, 4);
        break;
    case kSize:
    case kLoopDiffusion:
    case kLoopFeedback:
    case kSizeScale:
    case kDiffusion:
        sprintFloat(text, sizeof text, value * 100.0f, 4);
        break;
    case kHighCut:
    case kLowCut:
    case kLoopHighDamp:
    case kLoopLowDamp:
    {
        // Repeats the low pass coefficient that onepole::update derives at 44100 Hz: 0.5 gives
        // 0.0625, then a pole of about 0.325 and a display near 7161. The text does not follow the
        // actual sample rate.
        const double squared = double(value) * double(value);
        const float v4 = float(squared * squared);
        const float pole = float(1.0 - std::exp(-6.283185307179586 * double(v4)));
        sprintFloat(text, sizeof text, pole * 22050.0f, 5);
        break;
    }
    default:
        text[0] = 0;
        break;
    }
    return text;
}

void GardnerReverb::resume()
{
    // The predelay counter is left alone, so sound still waiting there goes on into the emptied
    // lines.
    silenceLines();
    resetFilters();
}

void GardnerReverb::resetFilters()
{
    // Filter histories are not covered by the sample counters; left as they are, they would ring
    // on into the silenced lines.
    for (Allpass& section : loop)
    {
        section.highDamp.resume();
        section.lowDamp.resume();
    }
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].resume();
        highPass[c].resume();
    }
}

void GardnerReverb::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    AudioObject::setSampleRate(rate);
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].setSampleRate(rate);
        highPass[c].setSampleRate(rate);
    }
    for (Allpass& section : loop)
    {
        section.highDamp.setSampleRate(rate);
        section.lowDamp.setSampleRate(rate);
    }
    // Only the predelay is defined in seconds. The other lengths are fixed in samples and last a
    // shorter time at a higher rate.
    predelay.setLength(int(double(sampleRate) * double(values[kPredelay]) * kPredelaySizeS));
    // Puts the built-in sets back in place of any edited ones; the settings follow at the next
    // accepted parameter write.
    readResponse();
}

namespace
{
// Wraps an index because the size is a power of two: 131071 + 1 becomes 0, and 5 - 10 becomes
// 131067.
constexpr int32_t kMask = GardnerReverb::kBufferSize - 1;

// A section's indexes and gains, held in locals for a block so the compiler need not reload
// them after every store into the delay memory.
struct Section
{
    float* buffer;
    int32_t read;
    int32_t write;
    float feedback;
    float feedforward;

    explicit Section(const Allpass& a)
        : buffer(a.buffer), read(a.read), write(a.write), feedback(a.feedback), feedforward(a.feedforward)
    {
    }
    // A block changes only the indexes, so the gains need no way back.
    void store(Allpass& a) const
    {
        a.read = read;
        a.write = write;
    }
    // Holds across the wrap: write 10 and read 131000 give 82.
    uint32_t delay() const { return uint32_t(write - read) & kMask; }
    // With fresh false the read position still holds what it held before the line was
    // silenced, which counts as 0.
    template <bool Checked> float step(float x, bool fresh)
    {
        if constexpr (!Checked)
        {
            // With an old sample of 1, x 0 and both gains 0.5, v is 0.5 and y is 0.75.
            const float v = feedback * buffer[read] + x;
            buffer[write] = v;
            const float y = buffer[read] - v * feedforward;
            buffer[read] = y;
            read = (read + 1) & kMask;
            write = (write + 1) & kMask;
            return y;
        }
        const float old = fresh ? buffer[read] : 0.0f;
        const float v = feedback * old + x;
        buffer[write] = v;
        // Where the indexes meet, v has just replaced the old sample, and the unchecked branch
        // reloads it from the buffer. Picking v here keeps both branches equal.
        const float y = (read == write ? v : old) - v * feedforward;
        buffer[read] = y;
        read = (read + 1) & kMask;
        write = (write + 1) & kMask;
        return y;
    }
};

// A one-pole's coefficients and history in locals, the same recursion as onepole::tick.
struct Pole
{
    float b0, b1, a1, x1, y1;

    explicit Pole(const onepole& f) : b0(f.b0), b1(f.b1), a1(f.a1), x1(f.x1), y1(f.y1) {}
    void store(onepole& f) const
    {
        f.x1 = x1;
        f.y1 = y1;
    }
    float tick(float x)
    {
        const float y = b1 * x1 + b0 * x + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

// For each read of the loop line, how many samples after a silence the position it reads
// has been written again. Every access sits at a fixed distance behind the feedback
// element's write index and comes in a fixed order within a sample, so a position read at
// distance o was written d samples ago by the writing access at distance o - d; or in the
// same sample, by an earlier access at the same distance.
struct LoopAges
{
    // Age of what lies at section 0's write position when the new input is added to it.
    uint32_t input;
    uint32_t atRead[GardnerReverb::kNumLoopSections];
    // One fewer than the reads, since the feedback element overwrites its write position without
    // reading it.
    uint32_t atWrite[GardnerReverb::kNumLoopSections - 1];
    uint32_t tap[6];
    // The greatest of all these ages; once that many samples have run, no loop read needs a check.
    uint32_t longest;
};

LoopAges loopAges(const int32_t* read, const int32_t* write, const int32_t* tapLength)
{
    constexpr int kNested = GardnerReverb::kNumLoopSections - 1;
    const int32_t origin = write[kNested];
    auto distance = [origin](int32_t index) { return uint32_t(origin - index) & kMask; };
    // The writing accesses in their order within a sample.
    uint32_t writes[2 * kNested + 3];
    // This list has to mirror process: the input, a write and a read position for each nested
    // section, then the same two for the feedback element, 17 in all. Reordering the loop there
    // means reordering it here.
    int n = 0;
    writes[n++] = distance(write[0]);
    for (int j = 0; j < kNested; ++j)
    {
        writes[n++] = distance(write[j]);
        writes[n++] = distance(read[j]);
    }
    writes[n++] = 0;
    writes[n++] = distance(read[kNested]);
    LoopAges ages{};
    auto age = [&](uint32_t at, int earlier)
    {
        // A full turn of the line is the answer when no nearer write is found.
        uint32_t best = GardnerReverb::kBufferSize;
        for (int k = 0; k < n; ++k)
        {
            // For a read at distance 60, writes at 45 and 10 give ages 15 and 50, and 15 wins. A
            // write at 80 wraps to 131052, almost a full turn ago.
            const uint32_t d = (at - writes[k]) & kMask;
            if (d == 0 && k < earlier)
                best = 0;
            else if (d != 0 && d < best)
                best = d;
        }
        ages.longest = std::max(ages.longest, best);
        return best;
    };
    ages.input = age(writes[0], 0);
    for (int j = 0; j < kNested; ++j)
    {
        // Before section j come the input and two writes for each earlier section, so 1 + 2 * j
        // entries count as done in this sample.
        ages.atRead[j] = age(distance(read[j]), 1 + 2 * j);
        ages.atWrite[j] = age(distance(write[j]), 1 + 2 * j);
    }
    // Leaves out the element's own two writes, which follow its read.
    ages.atRead[kNested] = age(distance(read[kNested]), n - 2);
    // The taps are read after every index has advanced.
    for (int k = 0; k < 6; ++k)
        ages.tap[k] = age((writes[0] + uint32_t(tapLength[k]) - 1) & kMask, n);
    return ages;
}
} // namespace

void GardnerReverb::process(float** in, float** out, uint64_t count)
{
    constexpr int kNested = kNumLoopSections - 1;
    float* const loopBuffer = buffers[kLoopBuffer];
    // The size scale also sets how much undiffused signal joins the diffused one at the loop
    // input: none at 0, full level at 1.
    const float dryFeed = values[kSizeScale];

    Section pre(predelay);
    Section diffuser[kNumDiffusers] = {Section(diffusers[0]), Section(diffusers[1]), Section(diffusers[2]),
                                       Section(diffusers[3])};
    Section output[kNumOutputSections] = {Section(outputs[0]), Section(outputs[1]), Section(outputs[2]),
                                          Section(outputs[3]), Section(outputs[4]), Section(outputs[5])};
    int32_t read[kNumLoopSections], write[kNumLoopSections];
    float feedback[kNumLoopSections], feedforward[kNumLoopSections];
    for (int j = 0; j < kNumLoopSections; ++j)
    {
        read[j] = loop[j].read;
        write[j] = loop[j].write;
        feedback[j] = loop[j].feedback;
        feedforward[j] = loop[j].feedforward;
    }
    // Only the feedback element's dampers run; those of the nested sections take no part in the
    // sound.
    Pole highDamp(loop[kNested].highDamp), lowDamp(loop[kNested].lowDamp);
    Pole lowPassL(lowPass[0]), lowPassR(lowPass[1]), highPassL(highPass[0]), highPassR(highPass[1]);
    int32_t tapLength[6];
    float tapGain[6];
    for (int k = 0; k < 6; ++k)
    {
        tapLength[k] = settings[kTapSettings + k].length;
        tapGain[k] = settings[kTapSettings + k].gainB;
    }
    float* const inL = in[0];
    float* const inR = in[1];
    float* const outL = out[0];
    float* const outR = out[1];

    // After a silence the samples are checked until every read reaches only what was
    // written since; the rest of the block, and every later one, runs unchecked.
    LoopAges ages{};
    uint32_t diffuserAge[kNumDiffusers] = {};
    uint32_t outputAge[kNumOutputSections] = {};
    uint32_t predelayAge = 0;
    uint64_t checked = 0;
    // Taken before the counters are advanced below, because the sample lambda counts from the
    // start of the block.
    const uint64_t linesStart = linesRun;
    const uint64_t predelayStart = predelayRun;
    if (linesRun < kBufferSize || predelayRun < kBufferSize)
    {
        ages = loopAges(read, write, tapLength);
        uint32_t longest = ages.longest;
        for (int k = 0; k < kNumDiffusers; ++k)
            longest = std::max(longest, diffuserAge[k] = diffuser[k].delay());
        for (int k = 0; k < kNumOutputSections; ++k)
            longest = std::max(longest, outputAge[k] = output[k].delay());
        predelayAge = pre.delay();
        // With longest 25040 and 24000 samples run, 1040 remain: blocks of 512 are checked for
        // 512, 512 and then 16 samples.
        const uint64_t lines = longest > linesStart ? longest - linesStart : 0;
        const uint64_t delayed = predelayAge > predelayStart ? predelayAge - predelayStart : 0;
        checked = std::min(count, std::max(lines, delayed));
        // The minimum is taken in 64 bits, so a large count saturates instead of wrapping the
        // 32-bit counter.
        linesRun = uint32_t(std::min<uint64_t>(kBufferSize, linesStart + count));
        predelayRun = uint32_t(std::min<uint64_t>(kBufferSize, predelayStart + count));
    }

    auto sample = [&]<bool Checked>(uint64_t i)
    {
        const uint64_t run = linesStart + i;
        // Exactly run samples were finished since the silence, so a value written age samples ago
        // is newer than it when run >= age.
        auto fresh = [run](uint32_t age) { return !Checked || run >= age; };
        // Both inputs are read before either output is written, so in and out may be shared.
        const float x = (inL[i] + inR[i]) * 0.5f;
        const float p = pre.step<Checked>(x, !Checked || predelayStart + i >= predelayAge);
        float t = p;
        for (int k = 0; k < kNumDiffusers; ++k)
            t = diffuser[k].step<Checked>(t, fresh(diffuserAge[k]));

        // Added to what the line carries here, not stored over it, so the recirculating signal
        // goes on.
        loopBuffer[write[0]] = p * dryFeed + t + (fresh(ages.input) ? loopBuffer[write[0]] : 0.0f);

        // Each nested section takes its input at its write position and leaves its output in
        // place at its read position.
        for (int j = 0; j < kNested; ++j)
        {
            if constexpr (Checked)
            {
                // The same arithmetic as the unchecked branch with stale samples taken as 0; a
                // change to one belongs in both.
                const float old = fresh(ages.atRead[j]) ? loopBuffer[read[j]] : 0.0f;
                const float v = feedback[j] * old + (fresh(ages.atWrite[j]) ? loopBuffer[write[j]] : 0.0f);
                loopBuffer[write[j]] = v;
                loopBuffer[read[j]] = (read[j] == write[j] ? v : old) - v * feedforward[j];
            }
            else
            {
                const float v = feedback[j] * loopBuffer[read[j]] + loopBuffer[write[j]];
                loopBuffer[write[j]] = v;
                loopBuffer[read[j]] -= v * feedforward[j];
            }
            read[j] = (read[j] + 1) & kMask;
            write[j] = (write[j] + 1) & kMask;
        }

        // The damped feedback element closes the loop.
        {
            // The damped sample feeds the loop while the undamped one stays in place, less the
            // feedforward part. If the dampers pass 1 unchanged, gains 0.5 and 0.495 write 0.5 and
            // leave 0.7525.
            const float old = fresh(ages.atRead[kNested]) ? loopBuffer[read[kNested]] : 0.0f;
            const float d = lowDamp.tick(highDamp.tick(old));
            const float f = d * feedback[kNested];
            loopBuffer[write[kNested]] = f;
            if constexpr (Checked)
                loopBuffer[read[kNested]] = (read[kNested] == write[kNested] ? f : old) - f * feedforward[kNested];
            else
                loopBuffer[read[kNested]] -= f * feedforward[kNested];
            read[kNested] = (read[kNested] + 1) & kMask;
            write[kNested] = (write[kNested] + 1) & kMask;
        }

        float left = 0.0f;
        float right = 0.0f;
        const int32_t w1 = write[0];
        for (int k = 0; k < 3; ++k)
        {
            // Counted back from the index already advanced: 100 - 2000 = -1900 wraps to 129172.
            int32_t l = w1 - tapLength[k];
            if (l < 0)
                l += kBufferSize;
            left += tapGain[k] * (fresh(ages.tap[k]) ? loopBuffer[l & kMask] : 0.0f);
            int32_t r = w1 - tapLength[3 + k];
            if (r < 0)
                r += kBufferSize;
            right += tapGain[3 + k] * (fresh(ages.tap[3 + k]) ? loopBuffer[r & kMask] : 0.0f);
        }

        for (int k = 0; k < 3; ++k)
        {
            // Three sections in series per side, each fed by the one before.
            left = output[k].step<Checked>(left, fresh(outputAge[k]));
            right = output[3 + k].step<Checked>(right, fresh(outputAge[3 + k]));
        }

        outL[i] = highPassL.tick(lowPassL.tick(left));
        outR[i] = highPassR.tick(lowPassR.tick(right));
    };
    uint64_t i = 0;
    for (; i < checked; ++i)
        sample.template operator()<true>(i);
    // Continues at the index where the checked loop stopped.
    for (; i < count; ++i)
        sample.template operator()<false>(i);

    // Without this the next block would start again from the old positions and histories.
    pre.store(predelay);
    for (int k = 0; k < kNumDiffusers; ++k)
        diffuser[k].store(diffusers[k]);
    for (int k = 0; k < kNumOutputSections; ++k)
        output[k].store(outputs[k]);
    for (int j = 0; j < kNumLoopSections; ++j)
    {
        loop[j].read = read[j];
        loop[j].write = write[j];
    }
    highDamp.store(loop[kNested].highDamp);
    lowDamp.store(loop[kNested].lowDamp);
    lowPassL.store(lowPass[0]);
    lowPassR.store(lowPass[1]);
    highPassL.store(highPass[0]);
    highPassR.store(highPass[1]);
}
