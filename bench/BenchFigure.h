#pragma once

// Shared by the bench programs: medians of timed rounds, and one line per
// figure in the form scripts/bench.sh reads:
//   figure<TAB>name<TAB>value<TAB>baseline<TAB>ratio<TAB>target<TAB>spread
// The spread is the lowest and highest round (of the ratio where there is a
// baseline), so a reader can tell a swing from a change.
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace BenchFigure {

inline constexpr int rounds = 5;

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One figure's rounds: the subject's and, where it has one, the baseline's
// taken in the same round.
struct Series
{
    std::vector<double> values;
    std::vector<double> baselines;

    void add(double value, double baseline = 0)
    {
        values.push_back(value);
        baselines.push_back(baseline);
    }
    bool hasBaseline() const
    {
        return !baselines.empty() && std::all_of(baselines.cbegin(), baselines.cend(), [](double b) { return b > 0; });
    }
    std::vector<double> ratios() const
    {
        std::vector<double> result;
        for (size_t i = 0; i < values.size(); ++i)
            result.push_back(values[i] / baselines[i]);
        return result;
    }
};

template <typename Work>
double timeMs(Work &work, int repeats)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeats; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e6 / repeats;
}

// `subject` and `baseline` timed alternately, `rounds` rounds of one each
// (the baseline first), each round timing `repeats` calls and dividing:
// milliseconds per call. A machine that gets busier slows both sides of a
// round alike, so the ratio is the median of the rounds' own ratios.
template <typename Subject, typename Baseline>
Series interleavedMs(Subject &&subject, Baseline &&baseline, int repeats = 1, int roundCount = rounds)
{
    Series series;
    for (int round = 0; round < roundCount; ++round) {
        const double baselineMs = timeMs(baseline, repeats);
        series.add(timeMs(subject, repeats), baselineMs);
    }
    return series;
}

// The subject alone over `rounds` rounds.
template <typename Work>
Series seriesMs(Work &&work, int repeats = 1)
{
    Series series;
    for (int round = 0; round < rounds; ++round)
        series.add(timeMs(work, repeats));
    return series;
}

// Median over `rounds` rounds of the time of one call, a round timing
// `repeats` calls and dividing: milliseconds per call.
template <typename Work>
double medianMs(Work &&work, int repeats = 1)
{
    return median(seriesMs(work, repeats).values);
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
    return median(times);
}

// CPU time the calling thread has used: what it worked, leaving out its
// waits and the moments another process had the core.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline std::string spreadOf(const std::vector<double> &values, const char *format)
{
    if (values.size() < 2)
        return "-";
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    char text[96];
    std::snprintf(text, sizeof text, format, *low, *high);
    return text;
}

// Median value and baseline, the median of the rounds' ratios and their
// spread; `unit` follows each value ("ms", "MB", ...).
inline void print(const char *name, const Series &series, const char *unit, const char *target)
{
    const std::string valueFormat = std::string("%.4g ") + unit;
    char value[64];
    std::snprintf(value, sizeof value, valueFormat.c_str(), median(series.values));
    if (series.hasBaseline()) {
        char baseline[64];
        std::snprintf(baseline, sizeof baseline, valueFormat.c_str(), median(series.baselines));
        std::printf("figure\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", name, value, baseline, median(series.ratios()), target,
                    spreadOf(series.ratios(), "%.2f-%.2fx").c_str());
    } else {
        const std::string spreadFormat = std::string("%.4g-%.4g ") + unit;
        std::printf("figure\t%s\t%s\t-\t-\t%s\t%s\n", name, value, target,
                    spreadOf(series.values, spreadFormat.c_str()).c_str());
    }
    std::fflush(stdout);
}

inline void print(const char *name, const Series &series, const char *target)
{
    print(name, series, "ms", target);
}

// A figure whose rounds were reduced to medians already: no spread.
// A baseline of 0 means the figure has none.
inline void print(const char *name, double valueMs, double baselineMs, const char *target)
{
    if (baselineMs > 0)
        std::printf("figure\t%s\t%.4f ms\t%.4f ms\t%.2fx\t%s\t-\n", name, valueMs, baselineMs, valueMs / baselineMs, target);
    else
        std::printf("figure\t%s\t%.4f ms\t-\t-\t%s\t-\n", name, valueMs, target);
    std::fflush(stdout);
}

} // namespace BenchFigure
