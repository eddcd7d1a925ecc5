#pragma once

#include "Features/Chat/Models/ChatRunState.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// One record of the in-flight run file: a run handed to the gateway that has
// not ended yet, so that the next launch can pick it up again.
struct PersistedInFlightRun
{
    QString runId; // the gateway run id, or the idempotency key while none is known
    std::optional<bool> deliveryAcknowledged;
    QString sessionKey;
    QUuid msgId;
    QUuid sessionId;
    QString agentId;
    std::optional<QString> agentEmoji;
    QDateTime startedAt;

    static PersistedInFlightRun from(const ChatRunState &run, const std::optional<QString> &agentEmoji);

    QJsonObject toJson() const;
    static std::expected<PersistedInFlightRun, QString> fromJson(const QJsonValue &value);

    struct DecodedList
    {
        QList<PersistedInFlightRun> records;
        int skippedRecords = 0; // elements that were not readable records
        bool isCorrupt = false; // not a JSON array at all
    };
    // Record by record: one unreadable record never hides the others.
    static DecodedList decodeList(const QByteArray &bytes);
    static QByteArray encodeList(const QList<PersistedInFlightRun> &records);

    friend bool operator==(const PersistedInFlightRun &, const PersistedInFlightRun &) = default;
};
