#pragma once

#include "Features/Collab/Models/CommanderTask.h"

#include <QList>
#include <QString>

#include <expected>

// The commander's plan: a summary and the sub-tasks in its order.
struct CommanderDecomposeResponse
{
    QString summary;
    QList<CommanderTask> tasks;

    // One bad task fails the whole plan.
    static std::expected<CommanderDecomposeResponse, QString> decode(const QString &jsonText);
};
