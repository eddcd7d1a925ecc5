#pragma once

#include <QString>

#include <optional>

// The custom agent time-out of the commander settings, typed in hours.
class CustomTimeout
{
public:
    static constexpr double minimumHours = 0.5;

    // The seconds the text stands for: a whole C-locale number (no leading
    // blank, nothing left over) of at least half an hour, its fraction of a
    // second dropped. None for anything else, also for a number whose
    // seconds are not finite or do not fit the stored time-out.
    static std::optional<int> seconds(const QString &hours);
    // The field's text for a stored time-out that no preset offers: whole
    // hours as an integer, else one decimal. None for a preset.
    static std::optional<QString> prefill(int agentTimeout);
    static bool isPreset(int agentTimeout);
};
