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
    // The baseline's rounds as a figure of their own.
    Series baselineAlone() const
    {
        Series alone;
        alone.values = baselines;
        return alone;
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

// `setup` untimed, then one timed call of `work`.
template <typename Setup, typename Work>
double timeMsAfter(Setup &setup, Work &work)
{
    setup();
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// `roundCount` rounds, each taking the baseline's measurement and then the
// subject's; each callable returns its own figure for the round (ms, MB...).
// A machine that gets busier slows both sides of a round alike, so the ratio
// is the median of the rounds' own ratios.
template <typename Subject, typename Baseline>
Series interleaved(Subject &&subject, Baseline &&baseline, int roundCount = rounds)
{
    Series series;
    for (int round = 0; round < roundCount; ++round) {
        const double baselineValue = baseline();
        series.add(subject(), baselineValue);
    }
    return series;
}

// The subject alone: each round returns its own figure.
template <typename Subject>
Series series(Subject &&subject, int roundCount = rounds)
{
    Series result;
    for (int round = 0; round < roundCount; ++round)
        result.add(subject());
    return result;
}

// `subject` and `baseline` timed alternately, each round timing `repeats`
// calls of each and dividing: milliseconds per call.
template <typename Subject, typename Baseline>
Series interleavedMs(Subject &&subject, Baseline &&baseline, int repeats = 1, int roundCount = rounds)
{
    return interleaved([&] { return timeMs(subject, repeats); }, [&] { return timeMs(baseline, repeats); }, roundCount);
}

// The same, each timed call of either side after its own untimed setup.
template <typename SubjectSetup, typename Subject, typename BaselineSetup, typename Baseline>
Series interleavedMsAfter(SubjectSetup &&subjectSetup, Subject &&subject, BaselineSetup &&baselineSetup,
                          Baseline &&baseline, int roundCount = rounds)
{
    return interleaved([&] { return timeMsAfter(subjectSetup, subject); },
                       [&] { return timeMsAfter(baselineSetup, baseline); }, roundCount);
}

// The subject alone, a round timing `repeats` calls and dividing.
template <typename Work>
Series seriesMs(Work &&work, int repeats = 1)
{
    return series([&] { return timeMs(work, repeats); });
}

// The subject alone, `setup` run untimed before each timed call.
template <typename Setup, typename Work>
Series seriesMsAfter(Setup &&setup, Work &&work)
{
    return series([&] { return timeMsAfter(setup, work); });
}

// The rounds against a fixed measure (a 60 Hz frame, a budget): the ratio and
// its spread follow each round.
inline Series against(Series series, double baseline)
{
    std::fill(series.baselines.begin(), series.baselines.end(), baseline);
    return series;
}

// Each round's value divided by `divisor` (a per-item figure from a whole-run one).
inline Series divided(Series series, double divisor)
{
    for (double &value : series.values)
        value /= divisor;
    for (double &baseline : series.baselines)
        baseline /= divisor;
    return series;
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

} // namespace BenchFigure
