#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

// Timing lines of a session switch on the chat page, for measuring what a
// switch costs: when it started, when the messages arrived, when each
// scheduled bottom scroll ran and which rows came on screen
// ("SessionSwitchPerformance").
class ChatRenderObservation : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ChatRenderObservation(QObject *parent = nullptr);

    void setClock(Clock clock) { m_now = std::move(clock); }

    // Each does nothing without an open chat (an empty session id).
    Q_INVOKABLE void beginRenderObservation(const QString &sessionId, int messageCount);
    Q_INVOKABLE void logChatMessagesCountChanged(const QString &sessionId, int messageCount);
    Q_INVOKABLE void logScheduledBottomScroll(const QString &checkpoint, const QString &sessionId, int messageCount);
    // A message row came on screen; taskStatus is a ChatTimelineListModel::TaskStatus.
    Q_INVOKABLE static void logBubbleAppear(const QString &messageId, bool isUser, int taskStatus, int contentLength,
                                            int attachmentCount, int activityCount, bool allowsRichMarkdown);

    // Milliseconds since the session's observation began, one decimal; "n/a"
    // when it never began.
    QString renderElapsedMillisecondsText(const QString &sessionId) const;

private:
    static QString sessionField(const QString &sessionId);

    Clock m_now;
    QHash<QString, std::chrono::steady_clock::time_point> m_startBySession;
};
