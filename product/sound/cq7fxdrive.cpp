// The overdrive: a soft clip into a 24 dB low-pass per channel.

#include "cq7fxdrive.h"

#include "cq7fxsupport.h"

#include <cmath>
#include <cstring>

using cq7fxsupport::bounded;

void cq7drive::clear()
{
    for (int c = 0; c < 2; ++c)
    {
        filter[c].setglb(glb);
        filter[c].init(&filterRows[c][1]);
        dcIn[c] = dcOut[c] = 0.0f;
    }
}

int cq7drive::update(int)
{
    // The gain runs from 1 to 51; a Drive of 0.5 gives 13.5.
    gain = values[kFxDrive] * values[kFxDrive] * 50.0f + 1.0f;
    params[0] = 2.0f * values[kFxCutoff] - 1.0f;
    params[1] = 0.0f;
    params[2] = 0.0f;
    for (cq7filter& f : filter)
        f.setScale(values[kFxPostGain]);
    return replaced(kOverdrive);
}

int64_t cq7drive::restSpan() const
{
    // At 44100 Hz the high-pass in process decays to under a hundred-thousandth of its state over
    // this many silent samples.
    return 8192;
}

void cq7drive::rest(int count)
{
    // The cutoff glides by blocks, as processing moves it.
    if (count > 0)
        for (cq7filter& f : filter)
            f.calcCoefficients(params);
}

void cq7drive::process(float* left, float* right, int count)
{
    count = bounded(count);
    float* in[2] = {left, right};
    const float pole = 1.0f - 2.0f * float(M_PI) * 10.0f / cq7fxsupport::rateOf(glb);
    for (int c = 0; c < 2; ++c)
    {
        float* out = wet[c];
        for (int i = 0; i < count; ++i)
        {
            float t = gain * in[c][i];
            // The curve below is level at 0.5, where it reaches 0.25, so the limit joins it
            // without a corner: 0.2 gives 0.16 and 0.6 gives 0.25.
            t = t < -0.5f ? -0.5f : (t > 0.5f ? 0.5f : t);
            out[i] = (1.0f - std::fabs(t)) * t;
        }
        filter[c].processn(out, out, params, count);
        for (int i = 0; i < count; ++i)
        {
            // Passes the change since the last sample plus a decaying share of the last output, so
            // a constant offset dies away.
            dcOut[c] = out[i] - dcIn[c] + pole * dcOut[c];
            dcIn[c] = out[i];
            out[i] = dcOut[c];
        }
    }
}
