// The factory programs sound the same to the bit on every instruction-set path the processor
// runs, effects and all, as the instrument plays them through its host face.

#include "cq7noise.h"
#include "cq7pathtest.h"
#include "cq7tables.h"
#include "morvatestsupport.h"

#include <bit>
#include <cstdint>
#include <set>

namespace
{
class FactoryProgramsOnEveryPath : public MorvaTest, public testing::WithParamInterface<cq7isa>
{
};

INSTANTIATE_TEST_SUITE_P(Path, FactoryProgramsOnEveryPath, testing::Values(kIsaAvx2, kIsaAvx512),
                         [](const testing::TestParamInfo<cq7isa>& info) { return cq7isaName(info.param); });

constexpr VstInt32 kBlock = 512;
constexpr int kPrograms = 128;

} // namespace

TEST_P(FactoryProgramsOnEveryPath, SoundAsOnTheBaselinePath)
{
    if (GetParam() > cq7isaSupported())
        GTEST_SKIP() << "the processor cannot run the " << cq7isaName(GetParam()) << " path";
    // Each program in turn on a fresh instrument: a chord on every active part, held for a few
    // blocks and let go, the bits of every sample folded into one number per program.
    std::vector<uint64_t> sums[2];
    for (int run = 0; run < 2; ++run)
    {
        const PathScope chosen(run == 0 ? kIsaBaseline : GetParam());
        ASSERT_TRUE(chosen.chosen);
        cq7noise::resetRegister();
        resetEngineRandom();
        morva = std::make_unique<Morva>(canDoHostCallback);
        start(48000.0f, kBlock);
        for (int program = 0; program < kPrograms; ++program)
        {
            morva->dispatcher(effSetProgram, 0, program, nullptr, 0.0f);
            uint64_t sum = 0;
            const auto fold = [&](const std::vector<std::vector<float>>& block)
            {
                for (const auto& channel : block)
                    for (float sample : channel)
                        sum = (sum ^ std::bit_cast<uint32_t>(sample)) * 0x100000001B3ull;
            };
            fold(render(kBlock, {midi(0x94, 48, 100), midi(0x94, 55, 90), midi(0x94, 64, 80)}));
            for (int k = 0; k < 5; ++k)
                fold(render(kBlock));
            fold(render(kBlock, {midi(0x84, 48, 0), midi(0x84, 55, 0), midi(0x84, 64, 0)}));
            fold(render(kBlock));
            // All sound off before the next program.
            render(kBlock, {midi(0xB4, 120, 0), midi(0xB4, 123, 0)});
            sums[run].push_back(sum);
        }
    }
    // A bank that played nothing, or one program over and over, would compare nothing.
    EXPECT_GT(std::set<uint64_t>(sums[0].begin(), sums[0].end()).size(), size_t(kPrograms * 9 / 10));
    for (int program = 0; program < kPrograms; ++program)
        EXPECT_EQ(sums[1][size_t(program)], sums[0][size_t(program)])
            << "program " << program << " on the " << cq7isaName(GetParam()) << " path";
}
