// Runs a program's benchmarks and then states its bars, as ratios between them.
#pragma once

#include <string>
#include <vector>

namespace bench {

// The time that one benchmark takes for an item over the time that another takes. A benchmark's items are what it
// passes to SetItemsProcessed(), or else its iterations.
struct Ratio {
    std::string claim;
    std::string numerator;
    std::string denominator;
    enum { AtLeast, AtMost } sense;
    double bar;
};

// The start of main(), before any costly preparation: reads the flags, this program's defaults first, and ends the
// program after --help or at a flag that it does not know.
void initialize(int argc, char** argv);

// The rest of main(). Repetitions are interleaved and the fastest of each benchmark counts, so that a busy machine
// disturbs the ratios little. A missed bar is reported and is no failure; a benchmark that reports an error is.
int runAndCompare(const std::vector<Ratio>& ratios);

} // namespace bench
