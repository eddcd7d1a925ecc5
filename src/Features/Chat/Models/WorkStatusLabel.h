#pragma once

#include "Features/Chat/Models/ChatRunState.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the strip above an answer says: how long the agent worked, or the
// run's connection phase when something out of the ordinary goes on.
struct WorkStatusLabel
{
    QString text;   // empty: show the duration instead
    QString symbol; // empty with an empty text

    bool showsDuration() const { return text.isEmpty(); }

    static WorkStatusLabel forRun(std::optional<ChatRunPhase::Case> phase, bool cancellationRequested,
                                  qint64 attempt, qint64 maxAttempts);
    // Only a lost connection or a recovery that gave up can be retried.
    static bool offersRetry(std::optional<ChatRunPhase::Case> phase);

    // "42s", "1m 0s", "75m 3s": minutes grow without an hour unit.
    static QString localizedDuration(qint64 seconds);
    // Whole seconds from start to end, never below zero.
    static qint64 wholeSeconds(const QDateTime &start, const QDateTime &end);
    // Whether the strip counts the working time live: a started, unfinished
    // answer whose run or draft lives in this process. An answer an earlier
    // launch left working has neither, and counting from its start would
    // count the days since as work.
    static bool countsLiveTime(std::optional<ChatRunPhase::Case> phase, bool isStreamingDraft, const QDateTime &start,
                               const QDateTime &end);
    // "Working", "Working for 5s" or "Worked for 1m 2s".
    static QString durationText(const QDateTime &start, const QDateTime &end, const QDateTime &now);

    friend bool operator==(const WorkStatusLabel &, const WorkStatusLabel &) = default;
};
