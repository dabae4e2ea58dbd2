// Mono allocation through the module from disk: a key pressed and let go inside a held one
// moves the one voice to it and back. Whether a change of key starts the envelope's attack
// again from where it is comes from its Trigger row: "Multiple" on every change, both ways,
// "Single" never; the voice is never started anew, so a held level is not broken.

#include "modulehome.h"
#include "morvaparameterrows.h"
#include "morvaparametertables.h"
#include "signalmeasure.h"
#include "vst2host.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr VstInt32 kBlock = 480; // one 10 ms frame
constexpr size_t kFrame = size_t(kBlock);
constexpr int kInnerOn = 50, kInnerOff = 70, kOuterOff = 150, kFrames = 170;

class MorvaMono : public LoadedModuleTest
{
protected:
    MorvaMono() : LoadedModuleTest(kBlock) {}

    void set(int row, int byte)
    {
        const StaticParameterType& type = kProgramPartParameter[row];
        host.getEffect()->setParameter(host.getEffect(), VstInt32(row),
                                       float((byte - type.minValue) / (type.maxValue - type.minValue)));
    }

    // C4 held; E4 pressed at frame 50 and let go at frame 70; C4 let go at frame 150. The left
    // output.
    std::vector<float> overlap()
    {
        std::vector<float> left;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            if (frame == 0)
                host.sendMidi({Vst2Host::midiEvent(0x90, 60, 100)});
            if (frame == kInnerOn)
                host.sendMidi({Vst2Host::midiEvent(0x90, 64, 100)});
            if (frame == kInnerOff)
                host.sendMidi({Vst2Host::midiEvent(0x80, 64, 0)});
            if (frame == kOuterOff)
                host.sendMidi({Vst2Host::midiEvent(0x80, 60, 0)});
            const auto block = host.process(kBlock);
            left.insert(left.end(), block[0].begin(), block[0].end());
        }
        return left;
    }
};

double frameLevel(const std::vector<float>& x, int frame)
{
    return rms(x, size_t(frame) * kFrame, size_t(frame + 1) * kFrame);
}

// Whether the level rises at the frame to well above where it was just before.
bool strikesAt(const std::vector<float>& x, int frame)
{
    double after = 0.0;
    for (int f = frame; f < frame + 6; ++f)
        after = std::max(after, frameLevel(x, f));
    return after > 2.0 * frameLevel(x, frame - 1) + 1e-4;
}
} // namespace

// A struck sound: its level falls to a fifth while the key is held. Each case counts the attacks at
// the inner key's press and at its release, and checks the voice's pitch after each change.
TEST_F(MorvaMono, AKeyInsideAHeldOneStrikesAsItsTriggerSays)
{
    const struct
    {
        const char* name;
        int trigger; // 0 "Multiple", 1 "Single"
        bool strikesOnPress, strikesOnRelease;
    } cases[] = {{"Multiple", 0, true, true}, {"Single", 1, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        host.dispatch(effSetProgram, 0, 0);
        set(kRowAllocation, 1);
        set(kRowAEDecay, 50);
        set(kRowAESustain, 24);
        set(kRowAETrigger, c.trigger);
        const std::vector<float> left = overlap();
        ASSERT_GT(frameLevel(left, 1), 0.01) << "the first key";
        EXPECT_EQ(strikesAt(left, kInnerOn), c.strikesOnPress) << "the inner key's press";
        EXPECT_EQ(strikesAt(left, kInnerOff), c.strikesOnRelease) << "the inner key's release";
        const auto strongest = [&](int from, int to)
        {
            const size_t a = size_t(from) * kFrame, b = size_t(to) * kFrame;
            return amplitudeAt(left, 329.628, kRate, a, b) > amplitudeAt(left, 261.626, kRate, a, b) ? 64
                                                                                                     : 60;
        };
        EXPECT_EQ(strongest(kInnerOn + 2, kInnerOff), 64);
        EXPECT_EQ(strongest(kInnerOff + 2, kInnerOff + 20), 60);
    }
}

// The initial sound with a slow attack, held at full level: the return to the held key keeps
// the level as it was, neither restarting the voice from silence nor swelling.
TEST_F(MorvaMono, TheReturnToAHeldKeyKeepsAHeldLevel)
{
    host.dispatch(effSetProgram, 0, 0);
    set(kRowAllocation, 1);
    set(kRowAEAttack, 64); // about 0.2 s
    const std::vector<float> left = overlap();
    const double held = rms(left, size_t(kInnerOn - 10) * kFrame, size_t(kInnerOn) * kFrame);
    ASSERT_GT(held, 1e-3);
    for (int frame = kInnerOff; frame < kInnerOff + 30; ++frame)
        EXPECT_NEAR(dB(frameLevel(left, frame) / held), 0.0, 1.0) << "frame " << frame;
}
