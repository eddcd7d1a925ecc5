#pragma once

// Shared by the bench programs: medians of timed rounds, and one line per
// figure in the form scripts/bench.sh reads:
//   figure<TAB>name<TAB>value<TAB>baseline<TAB>ratio<TAB>target
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace BenchFigure {

inline constexpr int rounds = 5;

// Median over `rounds` rounds of the time of one call, a round timing
// `repeats` calls and dividing: milliseconds per call.
template <typename Work>
double medianMs(Work &&work, int repeats = 1)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < repeats; ++i)
            work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6 / repeats);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The same, with `setup` run untimed before each timed call.
template <typename Setup, typename Work>
double medianMsAfter(Setup &&setup, Work &&work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// CPU time the calling thread has used: what it worked, leaving out its
// waits and the moments another process had the core.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A baseline of 0 means the figure has none.
inline void print(const char *name, double valueMs, double baselineMs, const char *target)
{
    if (baselineMs > 0)
        std::printf("figure\t%s\t%.4f ms\t%.4f ms\t%.2fx\t%s\n", name, valueMs, baselineMs, valueMs / baselineMs, target);
    else
        std::printf("figure\t%s\t%.4f ms\t-\t-\t%s\n", name, valueMs, target);
    std::fflush(stdout);
}

} // namespace BenchFigure
