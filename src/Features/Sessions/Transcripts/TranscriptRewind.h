#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Cuts a chat's core transcript just before one of its user messages, after
// a full copy of it was kept beside it ("<file>.rewind.<stamp>").
namespace TranscriptRewind {

// The error text for the user, or nothing when the transcript was cut.
std::optional<QString> truncate(const QString &orvaneHome, const QString &agentId, const QString &sessionKey,
                                int userOrdinal, const QString &clickedText);

QCoro::Task<std::optional<QString>> truncateAsync(QString orvaneHome, QString agentId, QString sessionKey,
                                                  int userOrdinal, QString clickedText);

// The text of a transcript message: "text", else string "content", else its text parts joined by LF.
QString messageText(const QJsonObject &message);

} // namespace TranscriptRewind
