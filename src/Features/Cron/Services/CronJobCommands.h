#pragma once

#include "Features/Cron/Models/CronJobInfo.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The core's scheduled-job command lines, the reading of its JSON job list
// out of output that may carry other text, and how each command's output
// tells failure.
class CronJobCommands
{
public:
    static constexpr double listTimeoutSeconds = 60;
    static constexpr double changeTimeoutSeconds = 30;
    static const QString listCommand;

    enum class Change { enable, disable, remove };

    struct NewJob
    {
        QString name;
        QString schedule;
        QString timezone;
        QString agentId;
        QString sessionTarget;
        QString message;
    };

    // Every value one shell word; the time zone and message only when given.
    static QString addCommand(const NewJob &job);
    static QString changeCommand(Change change, const QString &cronId);
    static QString successKey(Change change);
    static QString failureKey(Change change);
    // A command that never ran, timed out or exited non-zero failed; so did
    // one whose output says "error" (for an add: and carries no JSON object).
    static bool addFailed(const std::optional<QString> &output, bool ranToZeroExit);
    static bool changeFailed(const std::optional<QString> &output, bool ranToZeroExit);

    // The JSON text from the first line that starts a JSON block to the end.
    static std::optional<QString> cronJobListJSONString(const std::optional<QString> &output);
    // The jobs in listed order; an accepted JSON text of another shape is no
    // jobs. Nothing when no JSON block was found or it does not parse.
    static std::optional<QList<CronJobInfo>> parseCronJobList(const std::optional<QString> &output);
    static std::optional<CronJobInfo> parseCronJobDict(const QJsonObject &job);
    // Milliseconds since 1970 as local "yyyy-MM-dd HH:mm"; anything else is empty.
    static QString formatTimestamp(const QJsonValue &value);
    static QString cronJobLoadErrorMessage(const std::optional<QString> &output);
};
