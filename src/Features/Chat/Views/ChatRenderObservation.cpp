#include "Features/Chat/Views/ChatRenderObservation.h"

#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Markdown/ChatRenderPerfLog.h"

#include <QLoggingCategory>
#include <QUuid>

namespace {
void writeLine(const QString &line)
{
    qCInfo(chatRenderPerfLog().category()).noquote() << line;
}
}

ChatRenderObservation::ChatRenderObservation(QObject *parent)
    : QObject(parent)
    , m_now([] { return std::chrono::steady_clock::now(); })
{
}

// Session and message ids are written in the upper-case form of the other session logs.
QString ChatRenderObservation::sessionField(const QString &sessionId)
{
    const QUuid id = QUuid::fromString(sessionId);
    return id.isNull() ? sessionId : id.toString(QUuid::WithoutBraces).toUpper();
}

void ChatRenderObservation::beginRenderObservation(const QString &sessionId, int messageCount)
{
    if (sessionId.isEmpty())
        return;
    m_startBySession.insert(sessionId, m_now());
    writeLine(QStringLiteral("phase=session_changed session=%1 message_count=%2")
                  .arg(sessionField(sessionId))
                  .arg(messageCount));
}

void ChatRenderObservation::logChatMessagesCountChanged(const QString &sessionId, int messageCount)
{
    if (sessionId.isEmpty())
        return;
    if (!m_startBySession.contains(sessionId))
        m_startBySession.insert(sessionId, m_now());
    writeLine(QStringLiteral("phase=messages_count_changed session=%1 message_count=%2 elapsed_ms=%3")
                  .arg(sessionField(sessionId))
                  .arg(messageCount)
                  .arg(renderElapsedMillisecondsText(sessionId)));
}

void ChatRenderObservation::logScheduledBottomScroll(const QString &checkpoint, const QString &sessionId,
                                                     int messageCount)
{
    if (sessionId.isEmpty())
        return;
    writeLine(QStringLiteral("phase=scheduled_bottom_scroll checkpoint=%1 session=%2 message_count=%3 elapsed_ms=%4")
                  .arg(checkpoint, sessionField(sessionId))
                  .arg(messageCount)
                  .arg(renderElapsedMillisecondsText(sessionId)));
}

void ChatRenderObservation::logBubbleAppear(const QString &messageId, bool isUser, int taskStatus, int contentLength,
                                            int attachmentCount, int activityCount, bool allowsRichMarkdown)
{
    if (!chatRenderPerfLog().category().isInfoEnabled())
        return;
    using Status = ChatTimelineListModel::TaskStatus;
    QString status;
    switch (Status(taskStatus)) {
    case Status::Loading: status = QStringLiteral("loading"); break;
    case Status::Background: status = QStringLiteral("background"); break;
    case Status::Completed: status = QStringLiteral("completed"); break;
    case Status::TimedOut: status = QStringLiteral("timedOut"); break;
    case Status::Cancelled: status = QStringLiteral("cancelled"); break;
    }
    writeLine(QStringLiteral("phase=bubble_appear message=%1 role=%2 status=%3 content_length=%4 attachment_count=%5 "
                             "activity_count=%6 allows_rich_markdown=%7")
                  .arg(sessionField(messageId), isUser ? QStringLiteral("user") : QStringLiteral("assistant"), status)
                  .arg(contentLength)
                  .arg(attachmentCount)
                  .arg(activityCount)
                  .arg(allowsRichMarkdown ? QStringLiteral("true") : QStringLiteral("false")));
}

QString ChatRenderObservation::renderElapsedMillisecondsText(const QString &sessionId) const
{
    const auto start = m_startBySession.constFind(sessionId);
    if (start == m_startBySession.cend())
        return QStringLiteral("n/a");
    const std::chrono::duration<double, std::milli> elapsed = m_now() - *start;
    return QString::number(elapsed.count(), 'f', 1);
}
