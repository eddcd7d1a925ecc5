#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// One sub-task as the commander plans it; its JSON keys are snake case.
struct CommanderTask
{
    qint64 id = 0;
    QString title;
    std::optional<QString> agent;
    std::optional<QString> role;
    QString prompt;
    QList<qint64> dependsOn;
    std::optional<bool> needsRecruit;
    std::optional<QStringList> affectedFiles;

    static std::expected<CommanderTask, QString> fromJson(const QJsonObject &object);
};
