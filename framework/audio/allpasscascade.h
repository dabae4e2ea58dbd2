#pragma once

#include <type_traits>

// The chain both phasers run: second-order allpass sections that share one pair of
// coefficients per sample, the last fed back to the first and crossfaded with the input.
// Each section is y = c1·x + c2·x1 - x2 + c2·y1 + c1·y2. The state is the owner's.
struct AllpassCascade
{
    float* y1;
    float* y2;
    float* x1;
    float* x2;
    float& lastOutput;

    // Sections sections (an even count) over count samples; coefficients(i, c1, c2) gives
    // sample i's pair. in and out may be the same buffer.
    template <int Sections, typename Count, typename Coefficients>
    void run(const float* in, float* out, Count count, float feedback, float wet, Coefficients coefficients)
    {
        float sy1[Sections], sy2[Sections], sx1[Sections], sx2[Sections];
        for (int j = 0; j < Sections; ++j)
        {
            sy1[j] = y1[j];
            sy2[j] = y2[j];
            sx1[j] = x1[j];
            sx2[j] = x2[j];
        }
        float last = lastOutput;
        const float dry = 1.0f - wet;
        for (Count i = 0; i < count; ++i)
        {
            float c1 = 0.0f;
            float c2 = 0.0f;
            coefficients(i, c1, c2);
            const float input = in[i];
            float x = input + feedback * last;
            for (int j = 0; j < Sections; ++j)
            {
                const float y = ((sy2[j] + x) * c1 - sx2[j]) + ((sx1[j] + sy1[j]) * c2);
                sx2[j] = sx1[j];
                sx1[j] = x;
                sy2[j] = sy1[j];
                sy1[j] = y;
                x = y;
            }
            last = x;
            out[i] = last * wet + input * dry;
        }
        lastOutput = last;
        for (int j = 0; j < Sections; ++j)
        {
            y1[j] = sy1[j];
            y2[j] = sy2[j];
            x1[j] = sx1[j];
            x2[j] = sx2[j];
        }
    }

    // The stage count rounded up to an even count of sections, 2..12, as a constant for run.
    template <typename Run> static void withSections(int stages, Run run)
    {
        switch ((stages + 1) / 2)
        {
        case 0:
        case 1:
            run(std::integral_constant<int, 2>{});
            break;
        case 2:
            run(std::integral_constant<int, 4>{});
            break;
        case 3:
            run(std::integral_constant<int, 6>{});
            break;
        case 4:
            run(std::integral_constant<int, 8>{});
            break;
        case 5:
            run(std::integral_constant<int, 10>{});
            break;
        default:
            run(std::integral_constant<int, 12>{});
            break;
        }
    }
};
