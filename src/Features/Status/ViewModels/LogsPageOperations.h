#pragma once

#include "Core/Command/CoreCommandOperations.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the logs page runs through its host: reading the gateway log, the
// log file itself and the notice of a written export.
struct LogsPageOperations
{
    // The log's last lines; none when no service is there to read them.
    std::function<QCoro::Task<std::optional<QStringList>>(int lineCount)> readLogs;
    std::function<void()> openLogFile;
    // The export's notice.
    CoreCommandOperations core;
};
