// What one instance of the built Morva.so costs a host, loaded from disk through its entry:
// the time from the entry to the end of open and the resident memory it adds, first in the
// process and again for a second instance; then the cost of rendering per instance with 1, 4
// and 16 instances in the process, each playing 16 voices, one instance after another on one
// thread and every instance on its own thread. Each figure is printed with its goal.
//
// The machine may be shared: costs are the threads' own processor time, and the threads of
// the parallel run are each pinned to a processor of their own (of those the process may
// use), so that one whose processor another program took is not counted as growth; the mean
// thread is printed beside the costliest.

#include "benchhome.h"
#include "vst2host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double kOpenGoalMs = 50.0;
constexpr double kResidentGoalMB = 64.0;
// What every instance shares is made once per process: a further instance costs little.
constexpr double kSecondOpenGoalMs = 5.0;
constexpr double kSecondResidentGoalMB = 8.0;

// The mark a figure above its goal gets.
const char* missed(double figure, double goal)
{
    return figure < goal ? "" : "  MISSED";
}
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

// What rendering one block of one instance cost a thread: the costliest thread's and the
// mean of all threads'.
struct Cost
{
    double ms = 1e9;
    double meanMs = 1e9;
    void keepLower(const Cost& other)
    {
        ms = std::min(ms, other.ms);
        meanMs = std::min(meanMs, other.meanMs);
    }
};

// The processors the process may run on, in order.
std::vector<int> allowedProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                processors.push_back(cpu);
    return processors;
}

// The calling thread on one processor only; false where the system refuses.
bool pinTo(int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// An instance as a host keeps it: loaded, opened and started, with buffers of its own.
struct Instance
{
    Vst2Host host;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> pointers;

    // openMs: the wall time from the entry to the end of open; cpuMs: the thread's own.
    bool load(const char* path, double& openMs, double* cpuMs = nullptr)
    {
        const double start = nowMs();
        const double cpuStart = threadCpuMs();
        if (!host.load(path))
        {
            std::fprintf(stderr, "%s\n", host.getError().c_str());
            return false;
        }
        host.dispatch(effOpen);
        openMs = nowMs() - start;
        if (cpuMs)
            *cpuMs = threadCpuMs() - cpuStart;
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
    double cpuMs = 0.0;
    auto first = std::make_unique<Instance>();
    if (!first->load(path, openMs, &cpuMs))
        std::exit(1);
    const double opened = residentMB();
    first->render();
    const double rendered = residentMB();
    std::printf(
        "first instance:  entry to end of open %7.1f ms   (goal < %.0f ms; the thread's own time %.1f ms)%s\n",
        openMs, kOpenGoalMs, cpuMs, missed(openMs, kOpenGoalMs));
    std::printf("                 resident after open  %7.1f MB   after one block %.1f MB   (goal < %.0f MB)%s\n",
                opened - before, rendered - before, kResidentGoalMB, missed(rendered - before, kResidentGoalMB));
    std::printf("                 process resident     %7.1f MB\n", rendered);

    auto second = std::make_unique<Instance>();
    if (!second->load(path, openMs, &cpuMs))
        std::exit(1);
    second->render();
    std::printf(
        "second instance: entry to end of open %7.1f ms   (goal < %.0f ms; the thread's own time %.1f ms)%s\n",
        openMs, kSecondOpenGoalMs, cpuMs, missed(openMs, kSecondOpenGoalMs));
    const double added = residentMB() - rendered;
    std::printf("                 resident added       %7.1f MB   (goal < %.0f MB)%s\n", added, kSecondResidentGoalMB,
                missed(added, kSecondResidentGoalMB));
}

// The cost per instance and block, all instances rendered in turn on this thread.
Cost oneThread(std::vector<std::unique_ptr<Instance>>& instances, int blocks)
{
    const double start = threadCpuMs();
    for (int b = 0; b < blocks; ++b)
        for (auto& instance : instances)
            instance->render();
    const double ms = (threadCpuMs() - start) / double(blocks) / double(instances.size());
    return {ms, ms};
}

// The cost per block of the costliest instance and of the mean one, every instance
// rendering on a thread of its own, pinned to a processor of its own while there are enough.
Cost ownThreads(std::vector<std::unique_ptr<Instance>>& instances, int blocks,
                const std::vector<int>& processors)
{
    std::vector<double> costs(instances.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < instances.size(); ++i)
        threads.emplace_back(
            [&, i]
            {
                if (!processors.empty())
                    pinTo(processors[i % processors.size()]);
                // A few blocks first, to bring the instance into this processor's caches.
                for (int b = 0; b < 10; ++b)
                    instances[i]->render();
                const double start = threadCpuMs();
                for (int b = 0; b < blocks; ++b)
                    instances[i]->render();
                costs[i] = (threadCpuMs() - start) / double(blocks);
            });
    for (auto& thread : threads)
        thread.join();
    Cost cost{0.0, 0.0};
    for (double ms : costs)
    {
        cost.ms = std::max(cost.ms, ms);
        cost.meanMs += ms / double(costs.size());
    }
    return cost;
}

void manyInstances(const char* path)
{
    constexpr int kBlocks = 400;
    const double blockMs = 1000.0 * kBlock / kRate;
    Cost single, singleThreaded;
    const std::vector<int> processors = allowedProcessors();
    std::printf("cost per instance and block (%d samples, playing %.2f ms), the least of five runs; goal: no growth "
                "with the number of instances (100%% of one instance's)\n",
                kBlock, blockMs);
    std::printf("(processor time of each thread; the threads of a parallel run each pinned to one of %zu "
                "processors)\n",
                processors.size());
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
            parallel.keepLower(ownThreads(instances, kBlocks / 4, processors));
        }
        if (count == 1)
        {
            single = turn;
            singleThreaded = parallel;
        }
        auto share = [](double value, double one) { return one > 0.0 ? 100.0 * value / one : 0.0; };
        std::printf(
            "%2zu instances x %d voices: in turn on one thread %.3f ms (%3.0f%%), each on its own thread "
            "%.3f ms (%3.0f%%) the costliest, %.3f ms (%3.0f%%) the mean\n",
            count, kVoicesPerInstance, turn.ms, share(turn.ms, single.ms), parallel.ms,
            share(parallel.ms, singleThreaded.ms), parallel.meanMs,
            share(parallel.meanMs, singleThreaded.meanMs));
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
    PrivateHome home("morva-instance-bench");
    firstAndSecondInstance(path);
    if (!openOnly)
        manyInstances(path);
    return 0;
}
