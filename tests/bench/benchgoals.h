#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

// A figure the project holds a benchmark to: of each run whose name begins with `benchmark`,
// `figure` (a counter's name, or "time" for the run's real time in its own unit) is at most
// `most` of `unit`.
struct BenchGoal
{
    std::string benchmark;
    std::string figure;
    double most;
    std::string unit;
};

// The console's table, and under each run the goals it is held to, a miss marked.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    // Coloured only on a terminal, as the library's own reporter is.
    explicit GoalReporter(std::vector<BenchGoal> held)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), goals(std::move(held))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.run_type == Run::RT_Aggregate)
                continue;
            const std::string name = run.benchmark_name();
            for (const BenchGoal& goal : goals)
            {
                if (name.compare(0, goal.benchmark.size(), goal.benchmark) != 0)
                    continue;
                double value = 0.0;
                if (goal.figure == "time")
                    value = run.GetAdjustedRealTime();
                else if (auto counter = run.counters.find(goal.figure); counter != run.counters.end())
                    value = counter->second.value;
                else
                    continue;
                const bool met = value <= goal.most;
                (met ? held : missed)++;
                GetOutputStream() << "    " << goal.figure << " " << plain(value) << " " << goal.unit
                                  << " (goal: at most " << plain(goal.most) << ")" << (met ? "" : "  MISSED") << "\n";
            }
        }
    }

    int held = 0;
    int missed = 0;

private:
    // Four significant digits, without an exponent for the sizes these figures have.
    static std::string plain(double value)
    {
        char text[64];
        std::snprintf(text, sizeof text, value >= 1e4 || value <= -1e4 ? "%.0f" : "%.4g", value);
        return text;
    }

    std::vector<BenchGoal> goals;
};

// Runs the benchmarks the command line selects after a warm-up of their own (unless the
// command line sets one), then says how many goals held; without goals it says the figures
// are for comparing run with run.
inline int runBenchmarksWithGoals(int argc, char** argv, std::vector<BenchGoal> goals = {})
{
    std::vector<char*> arguments(argv, argv + argc);
    static char warmUp[] = "--benchmark_min_warmup_time=0.2";
    bool warmUpGiven = false;
    for (int i = 1; i < argc; ++i)
        warmUpGiven = warmUpGiven || std::strncmp(argv[i], "--benchmark_min_warmup_time", 27) == 0;
    if (!warmUpGiven)
        arguments.insert(arguments.begin() + 1, warmUp);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    const bool anyGoal = !goals.empty();
    GoalReporter reporter(std::move(goals));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (anyGoal)
        std::printf("goals: %d held, %d missed\n", reporter.held, reporter.missed);
    else
        std::printf("no goal is set for these figures: compare them run with run\n");
    return 0;
}
