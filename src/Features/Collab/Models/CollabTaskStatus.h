#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>

// The state of one sub-task; only a failure carries a value, its reason.
struct CollabTaskStatus
{
    enum class Kind { pending, inProgress, completed, skipped, failed };

    Kind kind = Kind::pending;
    QString reason; // set only for `failed`

    static CollabTaskStatus failed(const QString &reason) { return {Kind::failed, reason}; }

    // Done in the sense dependants wait for: completed or skipped.
    bool isResolved() const { return kind == Kind::completed || kind == Kind::skipped; }

    QJsonObject toJson() const;
    // A "type" that names no case reads as pending; a failure without a
    // reason has the reason "Unknown".
    static std::expected<CollabTaskStatus, QString> fromJson(const QJsonObject &object);

    friend bool operator==(const CollabTaskStatus &a, const CollabTaskStatus &b)
    {
        return a.kind == b.kind && (a.kind != Kind::failed || a.reason == b.reason);
    }
};
