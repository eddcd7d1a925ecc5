#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/ViewModels/ChatRewindPort.h"
#include "Features/Sessions/Transcripts/ChatRewindOperations.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <optional>

// Rewind: cut the chat's core transcript and live conversation before a
// user message, then resend the edited text (or hand the text back).
class ChatRewind : public ChatRewindPort
{
    Q_OBJECT

public:
    // Waits that tests shorten.
    struct Timings
    {
        int settleMs = 250;
        int runEndTimeoutMs = 5000;
    };

    explicit ChatRewind(ChatRewindOperations operations, QObject *parent = nullptr);

    void setTimings(const Timings &timings) { m_timings = timings; }
    QString error() const override { return m_error; }
    void setError(const QString &error) override;
    QString composerPrefill() const override { return m_composerPrefill; }
    void setComposerPrefill(const QString &text) override;
    // Rewinds started and not yet ended; a refused one starts none.
    int rewindsUnderWay() const { return m_rewindsUnderWay; }
    void rewindToMessage(const QString &messageId, const QString &replacementText) override;
    void rewindToMessage(const ChatMessage &message, const std::optional<QString> &replacementText);
    static QString chatSessionKey(const QString &agentId, const std::optional<QString> &projectId,
                                  const QUuid &sessionId);

private:
    QCoro::Task<> performRewind(QString agentId, QUuid sessionId, QString sessionKey, int userOrdinal,
                                ChatMessage message, std::optional<QString> replacementText);
    QCoro::Task<bool> waitForRunsToEnd(QUuid sessionId);
    bool hasInflightTask(const QUuid &sessionId) const;

    ChatRewindOperations m_operations;
    Timings m_timings;
    QString m_error;
    QString m_composerPrefill;
    int m_rewindsUnderWay = 0;
};
