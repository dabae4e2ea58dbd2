#include "bank.h"
#include "parameterhandler.h"
#include "programfactory.h"

#include "benchgoals.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Counting replacements of the global allocation functions, so a bank's cost in memory is
// the difference of two snapshots around building it.
namespace
{
std::atomic<uint64_t> allocatedBytes{0};
std::atomic<uint64_t> allocationCount{0};

void* allocate(std::size_t size)
{
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace
{
constexpr int kProgramParameters = 2010;
constexpr int kPrograms = 128;
constexpr int kParts = 4;

// The mix a synthesizer program has: levels, switches, note and controller ranges,
// bipolar amounts and a few values without range.
ParameterTypeSet& programTypes()
{
    static ParameterTypeSet* set = [] {
        auto* types = new ParameterTypeSet();
        for (int k = 0; k < kProgramParameters; ++k)
        {
            const std::string name = "Param " + std::to_string(k);
            switch (k % 5)
            {
            case 0: types->addParameterType(0, k, name, "", 0, 0.5f, 0.0f, 1.0f); break;
            case 1: types->addParameterType(0, k, name, "", 0, 0.0f, 0.0f, 1.0f)->setStepCount(2.0f); break;
            case 2: types->addParameterType(0, k, name, "", 0, 64.0f, 0.0f, 127.0f)->setStepCount(128.0f); break;
            case 3: types->addParameterType(0, k, name, "%", 0, 0.0f, -100.0f, 100.0f); break;
            default:
                if (k % 50 == 4)
                    types->addParameterType(0, k, name, "", 0, 0.0f, -1e10f, 1e10f);
                else
                    types->addParameterType(0, k, name, "", 0, 0.0f, -24.0f, 24.0f)->setStepCount(49.0f);
            }
        }
        return types;
    }();
    return *set;
}

ParameterTypeSet& globalTypes()
{
    static ParameterTypeSet* set = [] {
        auto* types = new ParameterTypeSet();
        types->addParameterType(0, 0, "Master Tune", "", 0, 0.5f, 0.0f, 1.0f);
        types->addParameterType(0, 1, "Number of Voices", "", 0, 64.0f, 1.0f, 256.0f)->setStepCount(256.0f);
        types->addParameterType(0, 2, "Master Volume", "", 0, 0.8f, 0.0f, 1.0f);
        return types;
    }();
    return *set;
}

// Varies the value so no call can be folded away.
float nextValue(int64_t n) { return static_cast<float>(n % 1000) / 999.0f; }

struct BenchFactory final : ProgramFactory
{
    ParameterHandler* createProgram() const override
    {
        return new ParameterHandler(&programTypes(), -1, 0, "", "");
    }

    ParameterHandler* createGlobal() const override
    {
        return new ParameterHandler(&globalTypes(), 0, kProgramParameters, "", "");
    }

    Bank* createBank(int32_t numPrograms, int32_t numParts) const override
    {
        return new Bank(numPrograms, numParts);
    }

    ParameterHandler* createPreferences() const override
    {
        return new ParameterHandler();
    }
};
} // namespace

const ProgramFactory& getProgramFactory()
{
    static const BenchFactory factory;
    return factory;
}

namespace
{
void BM_BuildBank(benchmark::State& state)
{
    programTypes();
    globalTypes();
    uint64_t bytes = 0;
    uint64_t count = 0;
    for (auto _ : state)
    {
        const uint64_t bytesBefore = allocatedBytes.load(std::memory_order_relaxed);
        const uint64_t countBefore = allocationCount.load(std::memory_order_relaxed);
        auto* bank = new Bank(kPrograms, kParts);
        benchmark::DoNotOptimize(bank);
        bytes += allocatedBytes.load(std::memory_order_relaxed) - bytesBefore;
        count += allocationCount.load(std::memory_order_relaxed) - countBefore;
        state.PauseTiming();
        delete bank;
        state.ResumeTiming();
    }
    state.counters["bytes_per_bank"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations, benchmark::Counter::kIs1024);
    state.counters["allocs_per_bank"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildBank)->Unit(benchmark::kMillisecond);

void BM_HandlerSetGetNormalized(benchmark::State& state)
{
    ParameterHandler handler(&programTypes(), 0, 0, "", "");
    int64_t n = 0;
    for (auto _ : state)
    {
        const int64_t index = n % kProgramParameters;
        handler.setValueNormalized(index, nextValue(n));
        benchmark::DoNotOptimize(handler.getValueNormalized(index));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandlerSetGetNormalized);

// The path host automation takes: the part's program or the global block, by plain index.
void BM_BankSetGetNormalized(benchmark::State& state)
{
    Bank bank(kPrograms, kParts);
    constexpr int64_t kIndexes = kProgramParameters + 3;
    int64_t n = 0;
    for (auto _ : state)
    {
        const int64_t index = n % kIndexes;
        const auto part = static_cast<int32_t>(n % kParts);
        bank.setValueNormalized(part, index, nextValue(n));
        benchmark::DoNotOptimize(bank.getValueNormalized(part, index));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BankSetGetNormalized);

void BM_WriteProgram(benchmark::State& state)
{
    ParameterHandler handler(&programTypes(), 0, 0, "", "");
    std::vector<uint8_t> block(handler.writeBuffer(nullptr, 0, true));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(handler.writeBuffer(block.data(), block.size(), true));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_WriteProgram)->Unit(benchmark::kMicrosecond);

void BM_ReadProgram(benchmark::State& state)
{
    ParameterHandler handler(&programTypes(), 0, 0, "", "");
    for (int64_t k = 0; k < kProgramParameters; ++k)
        handler.setValueNormalized(k, nextValue(k * 7));
    std::vector<uint8_t> block(handler.writeBuffer(nullptr, 0, true));
    handler.writeBuffer(block.data(), block.size(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(handler.readBuffer(block.data(), block.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_ReadProgram)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithGoals(argc, argv);
}
