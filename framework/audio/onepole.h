#pragma once

#include "audioobject.h"

#include <cstdint>
#include <string>

// First-order low pass or high pass with a normalized cutoff c: the pole sits at
// c^4 x 44100 Hz at any sample rate.
class onepole : public AudioObject
{
public:
    enum Type : int32_t
    {
        kLowPass = 0,
        kHighPass = 1
    };

    onepole();

    // A change of type clears the history; the same type keeps it.
    virtual void setType(Type t);
    virtual Type getType() const { return type; }
    // Clamped to 0..1.
    virtual void setCutoff(float c);
    virtual float getCutoff() const { return cutoff; }
    virtual void update();

    void resume() override;
    void setSampleRate(float rate) override;
    // Index 0 selects the type (truncated, clamped to the two types), any other the cutoff.
    void setValueReal(int64_t index, float value) override;
    std::string getValueDisplayForValue(int64_t index, float value) const override;
    using ParameterHandler::getValueDisplayForValue;
    // Only the first channel, in[0] to out[0].
    void process(float** in, float** out, uint64_t count) override;
    // In and out may be the same buffer.
    void process(float* in, float* out, uint64_t count) override;

    // The low pass with its low-frequency gain raised towards 4 as the cutoff falls.
    void setCutoffWithBoost(float c);

    // One sample, for owners that run the filter inline.
    float tick(float x)
    {
        const float y = b1 * x1 + b0 * x + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    Type type = kLowPass;
    float cutoff = 1.0f;
    float rateScale = 1.0f;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};
