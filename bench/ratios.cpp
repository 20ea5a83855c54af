// Collects the benchmarks' times and prints the ratios.
#include "bench/ratios.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <benchmark/benchmark.h>

namespace bench {
namespace {

// Runs the registered benchmarks through a console reporter that keeps the cheapest repetition of
// each, then divides pairs of those costs and sets each quotient against its bar. The reporter's
// map, filled while the benchmarks run, is what links the two halves: its keys have to equal the
// names in the ratios. initialize() comes before runAndCompare(), because the library reads its
// flags there.
struct FastestRuns : benchmark::ConsoleReporter {
    std::map<std::string, double> secondsPerItem;
    bool failed = false;

    FastestRuns() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        const Run* fastest = nullptr;
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            failed |= run.error_occurred;
            // An error displaces the choice whatever the cost, so that the printed line shows it.
            if (fastest == nullptr || run.error_occurred || cost(run) < cost(*fastest))
                fastest = &run;
        }
        // The library hands over mean, median and the like in a call of their own, which leaves
        // nothing to choose from.
        if (fastest == nullptr)
            return;
        const benchmark::BenchmarkName& name = fastest->run_name;
        // The key leaves out suffixes such as "/manual_time", so a ratio can name a benchmark just
        // as it was registered.
        if (!fastest->error_occurred)
            secondsPerItem[name.function_name + (name.args.empty() ? "" : "/" + name.args)] = cost(*fastest);
        ConsoleReporter::ReportRuns({*fastest});
    }

    static double cost(const Run& run)
    {
        const auto rate = run.counters.find("items_per_second");
        // A rate of 1,000,000 items per second becomes 0.000001 seconds per item.
        return rate != run.counters.end() ? 1 / rate->second.value
                                          : run.real_accumulated_time / static_cast<double>(run.iterations);
    }
};

void print(const Ratio& ratio, const std::map<std::string, double>& secondsPerItem)
{
    // A filter flag, an error or a peer library that is not built in can leave either side without
    // a time.
    if (!secondsPerItem.contains(ratio.numerator) || !secondsPerItem.contains(ratio.denominator)) {
        std::printf("%-76s not measured\n", ratio.claim.c_str());
        return;
    }
    const double value = secondsPerItem.at(ratio.numerator) / secondsPerItem.at(ratio.denominator);
    const bool atLeast = ratio.sense == Ratio::AtLeast;
    const bool met = atLeast ? value >= ratio.bar : value <= ratio.bar;
    std::printf("%-76s %6.2f (at %s %g)%s\n", ratio.claim.c_str(), value, atLeast ? "least" : "most", ratio.bar,
                met ? "" : " MISSED");
}

} // namespace

void initialize(int argc, char** argv)
{
    // The caller's own flags come later, and so win.
    static char repetitions[] = "--benchmark_repetitions=7";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char duration[] = "--benchmark_min_time=0.1";
    std::vector<char*> arguments{argv[0], repetitions, interleaving, duration};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // Initialize() has taken out the flags that it knows and lowered the count, so whatever
    // follows the program's name is unknown.
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        std::exit(2);
}

int runAndCompare(const std::vector<Ratio>& ratios)
{
    FastestRuns runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();

    std::puts("");
    for (const Ratio& ratio : ratios)
        print(ratio, runs.secondsPerItem);
    return runs.failed ? 1 : 0;
}

} // namespace bench
