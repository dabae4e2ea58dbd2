// What one instance of the built Morva.so costs a host, loaded from disk through its entry:
// the time from the entry to the end of open and the resident memory it adds, first in the
// process and again for a second instance; then the cost of rendering per instance with 1, 4
// and 16 instances in the process, each playing 16 voices, one instance after another on one
// thread and every instance on its own thread. Each figure is printed with its goal.

#include "vst2host.h"


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double kOpenGoalMs = 50.0;
constexpr double kResidentGoalMB = 64.0;
constexpr float kRate = 48000.0f;
constexpr int kBlock = 512;
constexpr int kVoicesPerInstance = 16;

double residentMB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0.0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return double(kilobytes) / 1024.0;
}

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// What rendering one block of one instance cost a thread.
struct Cost
{
    double ms = 1e9;
    void keepLower(const Cost& other) { ms = std::min(ms, other.ms); }
};

// Settings and library folders of the benchmark's own, away from the user's.
struct PrivateHome
{
    PrivateHome()
    {
        char pattern[] = "/tmp/morva-instance-bench-XXXXXX";
        if (mkdtemp(pattern))
            root = pattern;
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            setenv(variable, (root / variable).c_str(), 1);
    }
    ~PrivateHome() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

// An instance as a host keeps it: loaded, opened and started, with buffers of its own.
struct Instance
{
    Vst2Host host;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> pointers;

    bool load(const char* path, double& openMs)
    {
        const double start = nowMs();
        if (!host.load(path))
        {
            std::fprintf(stderr, "%s\n", host.getError().c_str());
            return false;
        }
        host.dispatch(effOpen);
        openMs = nowMs() - start;
        host.dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
        host.dispatch(effSetBlockSize, 0, kBlock);
        host.dispatch(effMainsChanged, 0, 1);
        host.dispatch(effStartProcess);
        outputs.assign(size_t(host.getEffect()->numOutputs), std::vector<float>(kBlock));
        for (auto& channel : outputs)
            pointers.push_back(channel.data());
        return true;
    }

    void render()
    {
        AEffect* effect = host.getEffect();
        effect->processReplacing(effect, nullptr, pointers.data(), kBlock);
    }

    // Four notes in each part, then a few blocks so every voice is sounding.
    void playVoices()
    {
        std::vector<VstMidiEvent> notes;
        for (int v = 0; v < kVoicesPerInstance; ++v)
            notes.push_back(Vst2Host::midiEvent(uint8_t(0x90 | (v & 3)), uint8_t(48 + v), 100));
        host.sendMidi(notes);
        for (int i = 0; i < 4; ++i)
            render();
    }
};

void firstAndSecondInstance(const char* path)
{
    const double before = residentMB();
    double openMs = 0.0;
    auto first = std::make_unique<Instance>();
    if (!first->load(path, openMs))
        std::exit(1);
    const double opened = residentMB();
    first->render();
    const double rendered = residentMB();
    std::printf("first instance:  entry to end of open %7.1f ms   (goal < %.0f ms)\n", openMs, kOpenGoalMs);
    std::printf("                 resident after open  %7.1f MB   after one block %.1f MB   (goal < %.0f MB)\n",
                opened - before, rendered - before, kResidentGoalMB);
    std::printf("                 process resident     %7.1f MB\n", rendered);

    auto second = std::make_unique<Instance>();
    if (!second->load(path, openMs))
        std::exit(1);
    second->render();
    std::printf("second instance: entry to end of open %7.1f ms   (goal < %.0f ms)\n", openMs, kOpenGoalMs);
    std::printf("                 resident added       %7.1f MB   (goal < %.0f MB)\n", residentMB() - rendered,
                kResidentGoalMB);
}

// The cost per instance and block, all instances rendered in turn on this thread.
Cost oneThread(std::vector<std::unique_ptr<Instance>>& instances, int blocks)
{
    const double start = threadCpuMs();
    for (int b = 0; b < blocks; ++b)
        for (auto& instance : instances)
            instance->render();
    return {(threadCpuMs() - start) / double(blocks) / double(instances.size())};
}

// The costliest instance's cost per block, every instance rendering on a thread of its own.
Cost ownThreads(std::vector<std::unique_ptr<Instance>>& instances, int blocks)
{
    std::vector<Cost> costs(instances.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < instances.size(); ++i)
        threads.emplace_back(
            [&, i]
            {
                const double start = threadCpuMs();
                for (int b = 0; b < blocks; ++b)
                    instances[i]->render();
                costs[i] = {(threadCpuMs() - start) / double(blocks)};
            });
    for (auto& thread : threads)
        thread.join();
    Cost worst{0.0};
    for (const Cost& cost : costs)
        worst.ms = std::max(worst.ms, cost.ms);
    return worst;
}

void manyInstances(const char* path)
{
    constexpr int kBlocks = 400;
    const double blockMs = 1000.0 * kBlock / kRate;
    Cost single, singleThreaded;
    std::printf("cost per instance and block (%d samples, playing %.2f ms), the least of five runs; goal: no growth "
                "with the number of instances (100%% of one instance's)\n",
                kBlock, blockMs);
    for (size_t count : {size_t(1), size_t(4), size_t(16)})
    {
        std::vector<std::unique_ptr<Instance>> instances;
        for (size_t i = 0; i < count; ++i)
        {
            double openMs = 0.0;
            instances.push_back(std::make_unique<Instance>());
            if (!instances.back()->load(path, openMs))
                std::exit(1);
            instances.back()->playVoices();
        }
        oneThread(instances, 20);
        // The least of five runs, so another process's burst does not count as growth.
        Cost turn, parallel;
        for (int run = 0; run < 5; ++run)
        {
            turn.keepLower(oneThread(instances, kBlocks / int(count) + 20));
            parallel.keepLower(ownThreads(instances, kBlocks / 4));
        }
        if (count == 1)
        {
            single = turn;
            singleThreaded = parallel;
        }
        auto share = [](double value, double one) { return one > 0.0 ? 100.0 * value / one : 0.0; };
        std::printf("%2zu instances x %d voices: in turn on one thread %.3f ms (%3.0f%%), each on its own thread "
                    "%.3f ms (%3.0f%%)\n",
                    count, kVoicesPerInstance, turn.ms, share(turn.ms, single.ms), parallel.ms,
                    share(parallel.ms, singleThreaded.ms));
    }
}
} // namespace

int main(int argc, char** argv)
{
    // instance_bench [--open-only] [path of Morva.so]: --open-only skips the render costs.
    bool openOnly = false;
    const char* path = MORVA_MODULE_PATH;
    for (int i = 1; i < argc; ++i)
    {
        if (std::string(argv[i]) == "--open-only")
            openOnly = true;
        else
            path = argv[i];
    }
    PrivateHome home;
    firstAndSecondInstance(path);
    if (!openOnly)
        manyInstances(path);
    return 0;
}
