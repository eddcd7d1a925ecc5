#pragma once

#include "Features/Collab/Models/CollabTaskStatus.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// One sub-task of a plan. `id`, `title`, `prompt` and `dependsOn` never
// change; a new prompt makes a new record with the same id.
struct CollabSubTask
{
    qint64 id = 0;
    QString title;
    std::optional<QString> agentId;
    std::optional<QString> role;
    QString prompt;
    QList<qint64> dependsOn;
    bool needsRecruit = false;
    QStringList affectedFiles;
    CollabTaskStatus status;
    std::optional<QString> result;
    std::optional<double> elapsedTime;

    // The name the sub-task runs under: its agent, else its role, else "main".
    QString runnerName() const;

    // Absent optional fields are left out, never written as null.
    QJsonObject toJson() const;
    static std::expected<CollabSubTask, QString> fromJson(const QJsonObject &object);

    friend bool operator==(const CollabSubTask &, const CollabSubTask &) = default;
};
