// The phaser: two mono phasers half an LFO cycle apart.

#include "cq7fxphaser.h"

#include "cq7fxsupport.h"

#include <cmath>
#include <cstring>

using cq7fxsupport::bounded;
using cq7fxsupport::rateOf;

CNewPhaser::CNewPhaser()
{
    phaser[0].setLFOPhase(0.0f);
    phaser[1].setLFOPhase(0.5f);
    for (CPhaser& p : phaser)
        p.setGain(1.0f);
}

void CNewPhaser::clear()
{
    std::memset(lfo, 0, sizeof lfo);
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

int64_t CNewPhaser::restSpan() const
{
    // A few periods of the lowest sweep, 11.6 Hz, at the highest rates.
    return 32768;
}

void CNewPhaser::rest(int count)
{
    count = bounded(count);
    for (CPhaser& p : phaser)
        p.skip(count);
}

void CNewPhaser::process(float* left, float* right, int count)
{
    count = bounded(count);
    phaser[0].process(left, wet[0], lfo, count);
    phaser[1].process(right, wet[1], lfo, count);
}
