#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One earlier turn of a chat, handed to the core transcript repair before a send.
struct ChatTranscriptTurn
{
    QString role;
    QString text;
    std::optional<QString> idempotencyKey;
    std::optional<QDateTime> timestamp;

    friend bool operator==(const ChatTranscriptTurn &, const ChatTranscriptTurn &) = default;
};
