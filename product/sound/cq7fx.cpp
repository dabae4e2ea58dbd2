#include "cq7fx.h"

#include "cq7glb.h"
#include "xprint.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kSlowest = 1.513671875e-6f;

int bounded(int count)
{
    return count < 0 ? 0 : (count > cq7fx::kWetSize ? cq7fx::kWetSize : count);
}

float rateOf(const cq7glb* glb)
{
    return glb != nullptr && glb->rate > 0.0f ? glb->rate : 44100.0f;
}

// An LFO phase runs over -1..1 and wraps from 1 to -1.
inline float advance(float phase, float increment)
{
    phase += increment;
    return phase > 1.0f ? phase - 2.0f : phase;
}

// The chorus tap: base + m samples ahead of the write index, which is 2048 - base - m back.
inline float chorusTap(const float* line, uint32_t write, int32_t base, float phase, float depth2)
{
    const float w = (1.0f - std::fabs(phase)) * phase;
    const float pos = float(base) + w * w * depth2;
    const auto whole = int32_t(pos);
    const float frac = pos - float(whole);
    const uint32_t at = (write + uint32_t(whole)) & (cq7chorus::kLine - 1);
    const float a = line[at];
    return a + (line[(at + 1) & (cq7chorus::kLine - 1)] - a) * frac;
}

// A delay-line read `back` samples behind the write index (1..length), read before writing;
// samples more than `reach` back predate the last clearing and count as 0.
template <uint32_t Length>
inline float readBack(const float* line, uint32_t write, float back, uint32_t reach)
{
    back = back < 1.0f ? 1.0f : (back > float(Length) ? float(Length) : back);
    const auto whole = uint32_t(back);
    const float frac = back - float(whole);
    const uint32_t at = (write - whole) & (Length - 1);
    const float a = whole <= reach ? line[at] : 0.0f;
    const float b = whole < reach ? line[(at - 1) & (Length - 1)] : 0.0f;
    return a + (b - a) * frac;
}
} // namespace

const int kMorvaToGardnerIndex[16] = {-1, -1, 0, 8, 2, 3, 9, 4, 5, 1, 6, 7, -1, -1, -1, -1};

// The bypass: its wet buffers stay 0 and mix1 moves the signal toward them by Mix.

void cq7fx::init(uint8_t* typeBytes, float* typeValues)
{
    bytes = typeBytes;
    values = typeValues;
    std::memset(wet, 0, sizeof wet);
    clear();
    update(-1);
}

int cq7fx::update(int)
{
    return active();
}

void cq7fx::process(float*, float*, int) {}

void cq7fx::mix1(float* left, float* right, int count)
{
    const float m = mix();
    if (m == 0.0f || !active())
        return;
    count = bounded(count);
    for (int i = 0; i < count; ++i)
    {
        left[i] += (wet[0][i] - left[i]) * m;
        right[i] += (wet[1][i] - right[i]) * m;
    }
}

void cq7fx::mix2(float* left, float* right, int count)
{
    const float m = mix();
    count = bounded(count);
    for (int i = 0; i < count; ++i)
    {
        wet[0][i] = left[i] * m;
        wet[1][i] = right[i] * m;
        left[i] -= wet[0][i];
        right[i] -= wet[1][i];
    }
}

void cq7fx::mix2_add(float* left, float* right, int count)
{
    const float m = mix();
    count = bounded(count);
    for (int i = 0; i < count; ++i)
    {
        const float l = left[i] * m;
        const float r = right[i] * m;
        wet[0][i] += l;
        wet[1][i] += r;
        left[i] -= l;
        right[i] -= r;
    }
}

void cq7fx::addfx(float* left, float* right, int count)
{
    count = bounded(count);
    for (int i = 0; i < count; ++i)
    {
        left[i] += wet[0][i];
        right[i] += wet[1][i];
    }
}

void cq7fx::process_fx2(float* left, float* right, int count)
{
    process(wet[0], wet[1], count);
    addfx(left, right, count);
}

// Chorus.

void cq7chorus::clear()
{
    std::memset(line, 0, sizeof line);
    write = 0;
    for (int k = 0; k < 3; ++k)
        phase[k] = 0.0f;
}

int cq7chorus::update(int)
{
    const float rate = rateOf(glb);
    const float spread = values[kFxSpread];
    const float depth2 = values[kFxDepth] * values[kFxDepth];
    stages = bytes[kFxStages];
    offset = 0.5f * spread;
    feedback = bytes[kFxPolarity] != 0 ? -values[kFxFeedback] : values[kFxFeedback];
    // The chorus alone keeps its sweep in Hz at every rate.
    const float d = (values[kFxSpeed] * values[kFxSpeed] * 0x1p-12f + 1.5136719e-6f) * (44100.0f / rate);
    increment[0] = d;
    increment[1] = d * (1.0f + 0.0375f * spread);
    increment[2] = d * (1.0f - 0.0235f * spread);
    depth = depth2 * 4000.0f;
    const float wanted = std::fmax(2000.0f * values[kFxDelay], 16.0f + 1000.0f * depth2);
    base[0] = int32_t(2048.0f - std::fmin(2024.0f - 1000.0f * depth2, wanted));
    const float second = float(base[0]) + spread * 0.0015f * rate;
    base[1] = int32_t(std::fmin(second, 2032.0f));
    base[2] = int32_t(std::fmax(second, 16.0f));
    realign = 1;
    return replaced(kChorus);
}

template <int Taps> static void chorusStages(cq7chorus& c, float* left, float* right, int count)
{
    constexpr uint32_t mask = cq7chorus::kLine - 1;
    const float depth2 = 2.0f * c.depth;
    const float fb = c.feedback;
    float* lineL = c.line[0];
    float* lineR = c.line[1];
    uint32_t w = c.write;
    float p[3] = {c.phase[0], c.phase[1], c.phase[2]};
    for (int i = 0; i < count; ++i)
    {
        lineL[w] = left[i];
        lineR[w] = right[i];
        float outL = 0.0f;
        float outR = 0.0f;
        float lastL = 0.0f;
        float lastR = 0.0f;
        for (int k = 0; k < 3; ++k)
            p[k] = advance(p[k], c.increment[k]);
        for (int k = 0; k < Taps; ++k)
        {
            float pr = p[k] + c.offset;
            pr = pr > 1.0f ? pr - 2.0f : pr;
            lastL = chorusTap(lineL, w, c.base[k], p[k], depth2);
            lastR = chorusTap(lineR, w, c.base[k], pr, depth2);
            outL += lastL;
            outR += lastR;
        }
        lineL[w] += lastL * fb;
        lineR[w] += lastR * fb;
        c.wet[0][i] = outL;
        c.wet[1][i] = outR;
        w = (w + 1) & mask;
    }
    c.write = w;
    for (int k = 0; k < 3; ++k)
        c.phase[k] = p[k];
}

void cq7chorus::process2Stages(float* left, float* right, int count)
{
    chorusStages<1>(*this, left, right, count);
}

void cq7chorus::process4Stages(float* left, float* right, int count)
{
    chorusStages<2>(*this, left, right, count);
}

void cq7chorus::process6Stages(float* left, float* right, int count)
{
    chorusStages<3>(*this, left, right, count);
}

void cq7chorus::process(float* left, float* right, int count)
{
    count = bounded(count);
    if (realign != 0 && values[kFxSpread] == 0.0f)
    {
        // Without spread the LFOs sit a third of a cycle apart.
        phase[1] = phase[0] + 0.66f;
        phase[1] = phase[1] > 1.0f ? phase[1] - 2.0f : phase[1];
        phase[2] = phase[1] + 0.66f;
        phase[2] = phase[2] > 1.0f ? phase[2] - 2.0f : phase[2];
    }
    realign = 0;
    if (stages == 1)
        process4Stages(left, right, count);
    else if (stages == 2)
        process6Stages(left, right, count);
    else
        process2Stages(left, right, count);
}

// Flanger.

void cq7flanger::clear()
{
    std::memset(line, 0, sizeof line);
    write = 0;
    phase = 0.0f;
}

int cq7flanger::update(int)
{
    increment = values[kFxSpeed] * values[kFxSpeed] * 0x1p-12f + kSlowest;
    depth = values[kFxDepth] * values[kFxDepth] * 100.0f;
    feedback = bytes[kFxPolarity] != 0 ? -values[kFxFeedback] : values[kFxFeedback];
    return replaced(kFlanger);
}

void cq7flanger::process(float* left, float* right, int count)
{
    count = bounded(count);
    float p = phase;
    uint8_t w = write;
    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];
        p = advance(p, increment);
        const float back = 128.0f - p * depth * (1.0f - std::fabs(p));
        const auto whole = uint8_t(int(back));
        const float frac = back - float(int(back));
        const uint8_t a = uint8_t(w - whole);
        const uint8_t b = uint8_t(a - 1);
        const float outL = line[0][a] + (line[0][b] - line[0][a]) * frac;
        const float outR = line[1][a] + (line[1][b] - line[1][a]) * frac;
        line[0][w] = inL + outL * feedback;
        line[1][w] = inR + outR * feedback;
        wet[0][i] = outL;
        wet[1][i] = outR;
        ++w;
    }
    phase = p;
    write = w;
}

// Phaser: two mono phasers half an LFO cycle apart.

CNewPhaser::CNewPhaser()
{
    phaser[0].setLFOPhase(0.0f);
    phaser[1].setLFOPhase(0.5f);
    for (CPhaser& p : phaser)
        p.setGain(1.0f);
}

void CNewPhaser::clear()
{
    for (CPhaser& p : phaser)
        p.init();
}

int CNewPhaser::update(int)
{
    const float rate = rateOf(glb);
    const float feedback = bytes[kFxPolarity] != 0 ? -values[kFxFeedback] : values[kFxFeedback];
    const float hz = (values[kFxSpeed] * values[kFxSpeed] * 0x1p-14f + 3.7841798e-7f) * rate;
    for (CPhaser& p : phaser)
    {
        // The coefficient table is rebuilt only for a new rate.
        if (p.sampleRate != rate)
            p.setSampleRate(rate);
        p.setFeedback(feedback);
        p.setBaseFrequency(values[kFxCenter]);
        p.setSpacing(values[kFxSpacing]);
        p.setLFORate(hz);
        p.setLFODepth(values[kFxDepth]);
    }
    return replaced(kPhaser);
}

void CNewPhaser::process(float* left, float* right, int count)
{
    count = bounded(count);
    phaser[0].process(left, wet[0], lfo, count);
    phaser[1].process(right, wet[1], lfo, count);
}

// Overdrive: a soft clip into a 24 dB low-pass per channel.

void cq7drive::clear()
{
    for (int c = 0; c < 2; ++c)
    {
        filter[c].setglb(glb);
        filter[c].init(&filterRows[c][1]);
    }
}

int cq7drive::update(int)
{
    gain = values[kFxDrive] * values[kFxDrive] * 50.0f + 1.0f;
    params[0] = 2.0f * values[kFxCutoff] - 1.0f;
    params[1] = 0.0f;
    params[2] = 0.0f;
    for (cq7filter& f : filter)
        f.setScale(values[kFxPostGain]);
    return replaced(kOverdrive);
}

void cq7drive::process(float* left, float* right, int count)
{
    count = bounded(count);
    float* in[2] = {left, right};
    for (int c = 0; c < 2; ++c)
    {
        float* out = wet[c];
        for (int i = 0; i < count; ++i)
        {
            float t = gain * in[c][i];
            t = t < -0.5f ? -0.5f : (t > 0.5f ? 0.5f : t);
            out[i] = (1.0f - std::fabs(t)) * t;
        }
        filter[c].processn(out, out, params, count);
    }
}

// Delay: line A carries the short and the long tap, line B the long one against the LFO.

void cq7delay::clear()
{
    written = 0;
    tap[0] = tap[1] = tap[2] = 0.0f;
    write = 0;
    phase = 0.0f;
}

void cq7delay::setdelay()
{
    const float rate = rateOf(glb);
    const float spt = glb != nullptr ? glb->samplesPerTick : 0.0f;
    samplesPerTick = spt;
    tempo = glb != nullptr ? glb->tempo : 120.0f;
    double length = 1.0;
    if (bytes[kFxClock] != 0)
    {
        // An unusable tick length counts as 120 BPM, so the halving below always ends.
        const double tick = std::isfinite(spt) && spt > 0.0f ? double(spt) : double(rate) / 48.0;
        length = double(getDelayTicks(bytes[kFxDelay], nullptr, 0, 768)) * 0.125 * tick;
        for (int i = 0; i < 64 && length > double(kLine); ++i)
            length *= 0.5;
        if (!(length <= double(kLine)))
            length = double(kLine);
    }
    else
        length = double(values[kFxDelay]) * values[kFxDelay] * 131052.0 + 1.0;
    if (!(length >= 1.0))
        length = 1.0;
    longDelay = float(length);
    const float spread = values[kFxSpread];
    shortDelay = (spread < 0.5f ? 2.0f * spread : 2.0f - 2.0f * spread) * longDelay;
    if (!(shortDelay >= 1.0f))
        shortDelay = 1.0f;
    lowpass = values[kFxLowPass] * values[kFxLowPass];
    feedback = bytes[kFxPolarity] != 0 ? -values[kFxFeedback] : values[kFxFeedback];
    increment = values[kFxSpeed] * values[kFxSpeed] * 0x1p-12f + kSlowest;
    const float depth2 = values[kFxDepth] * values[kFxDepth];
    shortDepth = (shortDelay - 1.0f) * depth2;
    longDepth = (longDelay - 1.0f) * depth2;
}

int cq7delay::update(int)
{
    setdelay();
    return replaced(kDelay);
}

void cq7delay::process(float* left, float* right, int count)
{
    count = bounded(count);
    if (bytes[kFxClock] != 0 && glb != nullptr && glb->samplesPerTick != samplesPerTick)
        setdelay();
    const bool swap = values[kFxSpread] >= 0.5f;
    float* lineA = line[0];
    float* lineB = line[1];
    const float c = lowpass;
    float p = phase;
    uint32_t w = write;
    float ys = tap[0];
    float yl = tap[1];
    float yb = tap[2];
    // Once the lines are full every read is of something written since the clearing.
    uint32_t reach = written < kLine ? written : UINT32_MAX;
    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];
        p = advance(p, increment);
        const float l = (4.0f - 4.0f * std::fabs(p)) * p;
        const float l2 = l * l;
        ys += (readBack<kLine>(lineA, w, shortDelay - l2 * shortDepth, reach) - ys) * c;
        yl += (readBack<kLine>(lineA, w, longDelay - l2 * longDepth, reach) - yl) * c;
        yb += (readBack<kLine>(lineB, w, longDelay - (1.0f - l2) * longDepth, reach) - yb) * c;
        lineA[w] = (swap ? inR : inL) + yl * feedback;
        lineB[w] = (swap ? inL : inR) + yb * feedback;
        wet[0][i] = swap ? yb : ys;
        wet[1][i] = swap ? ys : yb;
        w = (w + 1) & (kLine - 1);
        reach = reach < kLine - 1 ? reach + 1 : UINT32_MAX;
    }
    written = reach < kLine ? reach : kLine;
    tap[0] = ys;
    tap[1] = yl;
    tap[2] = yb;
    phase = p;
    write = w;
}

// Reverb.

// Every line, the predelay's too: a silenced part must not replay any of it.
void MorvaReverb::clear()
{
    reverb.resume();
    reverb.silencePredelay();
}

int MorvaReverb::update(int index)
{
    auto pass = [this](int k)
    {
        const int64_t id = kMorvaToGardnerIndex[k];
        if (id >= 0 && (!primed || reverb.getValueReal(id) != values[k]))
            reverb.setValueReal(id, values[k]);
    };
    if (index < 0 || !primed)
    {
        const float rate = rateOf(glb);
        if (reverb.getSampleRate() != rate)
            reverb.setSampleRate(rate);
        for (int k = 0; k < 16; ++k)
            pass(k);
        primed = true;
    }
    else if (index < 16)
        pass(index);
    return replaced(kReverb);
}

void MorvaReverb::process(float* left, float* right, int count)
{
    count = bounded(count);
    if (left != wet[0])
        std::memmove(wet[0], left, sizeof(float) * size_t(count));
    if (right != wet[1])
        std::memmove(wet[1], right, sizeof(float) * size_t(count));
    float* io[2] = {wet[0], wet[1]};
    reverb.process(io, io, uint64_t(count));
}

// Delay-time texts.

void d2a(float value, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    const float v = std::isfinite(value) ? value : 0.0f;
    const float scaled = 38.4f * v;
    const int a = scaled <= 0.0f ? 0 : (scaled >= 63.0f ? 63 : int(scaled));
    const int octave = a / 3;
    static constexpr double kShare[3] = {0.75, 1.0, 1.125};
    static constexpr char kMark[3] = {'t', ' ', '.'};
    double b = std::ldexp(1.0, octave) * kShare[a % 3];
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* at = buffer;
    auto put = [&](const char* s)
    {
        while (*s != '\0' && at < end)
            *at++ = *s++;
    };
    if (b < 3.0)
    {
        at = std::to_chars(at, end, 2.0 * b, std::chars_format::fixed, 2).ptr;
        put("/192");
    }
    else if (a < 24)
    {
        put("1/");
        at = std::to_chars(at, end, 128 >> octave).ptr;
        const char mark[3] = {' ', kMark[a % 3], '\0'};
        put(mark);
    }
    else
    {
        for (int e = octave; e > 8; --e)
            b *= 2.0;
        at = std::to_chars(at, end, b / 96.0, std::chars_format::fixed, 1).ptr;
        put(" Bars");
    }
    const size_t n = size_t(at - buffer) < size - 1 ? size_t(at - buffer) : size - 1;
    std::memcpy(text, buffer, n);
    text[n] = '\0';
}

void arpd2a(float value, char* text, size_t size)
{
    d2a(value + 0.078125f, text, size);
}
