#pragma once

#include <QString>
#include <expected>
#include <optional>

enum class GatewaySafeRestartDisposition { Scheduled, Deferred, Coalesced };

// The JSON answer of "orvane gateway restart --safe --json".
struct GatewaySafeRestartResponse
{
    struct Preflight
    {
        struct Counts
        {
            std::optional<qint64> queueSize;
            std::optional<qint64> pendingReplies;
            std::optional<qint64> embeddedRuns;
            std::optional<qint64> cronRuns;
            std::optional<qint64> activeTasks;
            std::optional<qint64> totalActive;

            bool operator==(const Counts &) const = default;
        };

        bool safe = false;
        Counts counts;
        std::optional<QString> summary;

        bool operator==(const Preflight &) const = default;
    };

    bool ok = false;
    GatewaySafeRestartDisposition disposition = GatewaySafeRestartDisposition::Scheduled;
    std::optional<QString> message;
    Preflight preflight;

    // totalActive when given (never below 0), else the sum of the other counts.
    qint64 activeCount() const;

    bool operator==(const GatewaySafeRestartResponse &) const = default;

    // Decodes the object between the first "{" and the last "}" of the CLI's
    // output; fails with a description, also when "ok" is false.
    static std::expected<GatewaySafeRestartResponse, QString> decodeCLIOutput(const QString &output);
};
