#include "Features/Chat/Views/ChatRenderObservation.h"

#include "Features/Chat/Markdown/ChatRenderPerfLog.h"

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

// Session ids are written in the upper-case form of the other session logs.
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

QString ChatRenderObservation::renderElapsedMillisecondsText(const QString &sessionId) const
{
    const auto start = m_startBySession.constFind(sessionId);
    if (start == m_startBySession.cend())
        return QStringLiteral("n/a");
    const std::chrono::duration<double, std::milli> elapsed = m_now() - *start;
    return QString::number(elapsed.count(), 'f', 1);
}
