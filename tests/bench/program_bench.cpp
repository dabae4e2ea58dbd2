// The instrument's own bank and programs, with its real 2010 rows and the version migration.

#include "bank.h"
#include "morvaprogram.h"
#include "programfactory.h"

#include "benchgoals.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void BM_BuildInstrumentBank(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<Bank> bank(createBank(128, 4));
        benchmark::DoNotOptimize(bank.get());
    }
}
BENCHMARK(BM_BuildInstrumentBank)->Unit(benchmark::kMillisecond);

// Reading a program as the library's scan does once per preset file; the oldest format
// runs every migration step.
void BM_ReadInstrumentProgram(benchmark::State& state)
{
    const auto version = static_cast<float>(state.range(0));
    MorvaProgram program;
    program.setValueReal(MorvaProgram::kFormatVersionIndex, version);
    std::vector<uint8_t> block(program.writeBuffer(nullptr, 0, true));
    program.writeBuffer(block.data(), block.size(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(program.readBuffer(block.data(), block.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_ReadInstrumentProgram)->Arg(9)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithGoals(argc, argv);
}
