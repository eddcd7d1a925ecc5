#pragma once

#include "ActivityEventKind.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One step of an agent's activity read from an `agent` event. Equal dedupe
// keys mean the same step reported again.
struct GatewayActivityEvent
{
    using Kind = ActivityEventKind;

    Kind kind = Kind::loadedTools;
    std::optional<QString> detail;
    QString dedupeKey;

    bool operator==(const GatewayActivityEvent &) const = default;

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &raw);

    // The activity of an `agent` event payload, if it describes one.
    static std::optional<GatewayActivityEvent> parseGatewayActivity(const QJsonObject &payload);
    static std::optional<GatewayActivityEvent> parseModelActivity(const QJsonObject &data, const QJsonObject &payload);
    static std::optional<GatewayActivityEvent> parseAgentActivity(const QJsonObject &data, const QJsonObject &payload);
    static std::optional<QString> sanitizedActivityDetail(const std::optional<QString> &toolName, const QJsonObject &data);
    static QString stableActivityKey(const QString &prefix, const QJsonObject &payload, const QJsonObject &data,
                                     const QString &fallback);
    // Kind of a normalized (trimmed, lower-case) tool name, when it is one we know.
    static std::optional<Kind> activityKindByToolName(const QString &toolName);
};
