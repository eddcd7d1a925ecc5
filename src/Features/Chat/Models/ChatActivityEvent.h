#pragma once

#include "Core/Gateway/ActivityEventKind.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// One line of a reply's work summary ("Read 3 files"), aggregated per kind.
struct ChatActivityEvent
{
    using Kind = ActivityEventKind;

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &raw);
    static QString systemImage(Kind kind);
    // The English title; `localizedTitle` is the one shown, in the app's language.
    static QString title(Kind kind, qint64 count);
    static QString localizedTitle(Kind kind, qint64 count);

    ChatActivityEvent() = default;
    // Details are trimmed and empty ones dropped; counts below 2 become 1.
    ChatActivityEvent(Kind kind, qint64 count, const QStringList &details, qint64 ordinal);

    QString id;
    Kind kind = Kind::progressUpdate;
    qint64 count = 1;
    std::optional<QString> detail;
    QStringList details;

    QString title() const { return title(kind, count); }
    QString localizedTitle() const { return localizedTitle(kind, count); }

    QJsonObject toJson() const;
    static std::expected<ChatActivityEvent, QString> fromJson(const QJsonValue &value);

    friend bool operator==(const ChatActivityEvent &, const ChatActivityEvent &) = default;
};
