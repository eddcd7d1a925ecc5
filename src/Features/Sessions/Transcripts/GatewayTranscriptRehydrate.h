#pragma once

#include "Features/Chat/Models/ChatTranscriptTurn.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Before a send: makes the core's transcript of a chat contain the chat's
// earlier user turns, by pointing the session index back at a transcript or
// reset copy that has them, or by writing a new transcript from the app's
// own turns. Every failure comes back as `skipped`.
namespace GatewayTranscriptRehydrate {

// The chat's own turn type, so the turns a caller hands over are not copied.
using LocalTurn = ChatTranscriptTurn;

enum class Outcome { intact, restored, rebuilt, skipped };

struct Result
{
    Outcome outcome = Outcome::skipped;
    std::optional<QString> gatewaySessionId;

    bool operator==(const Result &) const = default;
};

// Runs on the calling thread; file work of a second or more on large chats.
Result ensurePriorTurnsPresent(const QString &orvaneHome, const QString &sessionKey, const QList<LocalTurn> &localTurns,
                               const std::optional<QString> &knownGatewaySessionId);

// The same on a worker thread; the caller re-checks its own object afterwards.
QCoro::Task<Result> ensurePriorTurnsPresentAsync(QString orvaneHome, QString sessionKey, QList<LocalTurn> localTurns,
                                                 std::optional<QString> knownGatewaySessionId);

// The bytes of a new transcript for the turns; empty when no turn qualifies.
QByteArray rebuiltTranscript(const QString &sessionId, const QString &agentId, const QString &orvaneHome,
                             const QList<LocalTurn> &turns);

std::optional<QString> normalizedIdempotencyKey(const std::optional<QString> &key);
QString compactUserText(const QString &text);
QSet<QString> turnIdentities(const LocalTurn &turn);
QSet<QString> transcriptUserKeys(const QString &path);

} // namespace GatewayTranscriptRehydrate
