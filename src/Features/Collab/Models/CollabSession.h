#pragma once

#include "Features/Collab/Models/ClarifyDialogueEntry.h"
#include "Features/Collab/Models/CollabPhase.h"
#include "Features/Collab/Models/CollabSubTask.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// One collaboration from the request to the report; the whole content of its
// "session.json". `id`, `taskDescription` and `createdAt` never change.
struct CollabSession
{
    QString id;
    QString taskDescription;
    QString summary;
    QList<CollabSubTask> subtasks;
    std::optional<QString> finalResult;
    QString taskContext;
    QList<ClarifyDialogueEntry> clarifyDialogue;
    QDateTime createdAt;
    CollabPhase phase = CollabPhase::Clarifying;

    CollabSubTask *subtask(qint64 taskId);
    const CollabSubTask *subtask(qint64 taskId) const;

    QJsonObject toJson() const;
    // Strict: a missing required key, a value of the wrong type, a date with
    // a fraction or an unknown phase fail the whole record.
    static std::expected<CollabSession, QString> fromJson(const QJsonObject &object);

    // "session.json": pretty-printed, sorted keys, dates in whole seconds UTC.
    QByteArray encoded() const;
    static std::expected<CollabSession, QString> decode(const QByteArray &bytes);

    friend bool operator==(const CollabSession &, const CollabSession &) = default;
};
