/*
 * Checks that the plug-in's entry point returns either a working effect or null, whatever happens
 * while the instance is made. The createEffectInstance defined here stands behind VSTPluginMain
 * and succeeds, returns null or throws, according to outcome.
 */
#include "audioeffectx.h"
#include "vstpluginmain.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
enum class Outcome
{
    Make,
    Fail,
    Throw
} outcome = Outcome::Make;

struct Minimal : AudioEffectX
{
    explicit Minimal(audioMasterCallback host) : AudioEffectX(host, 1, 0) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

VstIntPtr host(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}
} // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    switch (outcome)
    {
    case Outcome::Fail:
        return nullptr;
    case Outcome::Throw:
        throw std::runtime_error("construction failed");
    default:
        return new Minimal(audioMaster);
    }
}

TEST(VSTPluginMain, AnswersAnInstanceOrNothing)
{
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);

    outcome = Outcome::Make;
    AEffect* effect = VSTPluginMain(&host);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    // Closing through the dispatcher is the host's way to end an effect, so the test does not
    // delete it directly.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);

    outcome = Outcome::Fail;
    EXPECT_EQ(VSTPluginMain(&host), nullptr);
    outcome = Outcome::Throw;
    EXPECT_EQ(VSTPluginMain(&host), nullptr) << "no exception may reach the host";
}
