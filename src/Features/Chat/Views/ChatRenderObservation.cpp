/*
 * Writes one log line per event of a chat's rendering and measures how long after the switch the
 * event came. The first event of a session puts its start time into a hash keyed by session id,
 * and the later ones subtract that start from the clock's current reading. A new
 * beginRenderObservation() for the same id restarts its measurement. Row lines are static and know
 * no session, so they carry neither a session nor an elapsed time.
 */
#include "Features/Chat/Views/ChatRenderObservation.h"

#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Markdown/ChatRenderPerfLog.h"

#include <QLoggingCategory>
#include <QUuid>

namespace {
// The fields carry their own render timings, so the log's elapsed time stays out.
void writeLine(const QString &phase, const QList<LogField> &fields)
{
    // Without noquote() the stream would wrap the finished line in quotes and escape the quotes
    // inside it.
    qCInfo(chatRenderPerfLog().category()).noquote() << PhaseLog::formatFields(phase, fields);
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
    // An id that does not parse as a UUID is logged unchanged instead of being lost as an empty
    // field.
    const QUuid id = QUuid::fromString(sessionId);
    return id.isNull() ? sessionId : id.toString(QUuid::WithoutBraces).toUpper();
}

void ChatRenderObservation::beginRenderObservation(const QString &sessionId, int messageCount)
{
    if (sessionId.isEmpty())
        return;
    // insert() replaces an earlier start, so coming back to a session measures from the latest
    // switch. The key is the id as passed in, not its upper-case log form, so callers must spell
    // it the same way each time.
    m_startBySession.insert(sessionId, m_now());
    writeLine(QStringLiteral("session_changed"), {{QStringLiteral("session"), sessionField(sessionId)},
                                                  {QStringLiteral("message_count"), QString::number(messageCount)}});
}

void ChatRenderObservation::logChatMessagesCountChanged(const QString &sessionId, int messageCount)
{
    if (sessionId.isEmpty())
        return;
    // Messages can arrive for a session whose observation was not begun; the clock then starts
    // here and the line reads close to 0.0 instead of "n/a".
    if (!m_startBySession.contains(sessionId))
        m_startBySession.insert(sessionId, m_now());
    writeLine(QStringLiteral("messages_count_changed"),
              {{QStringLiteral("session"), sessionField(sessionId)},
               {QStringLiteral("message_count"), QString::number(messageCount)},
               {QStringLiteral("elapsed_ms"), renderElapsedMillisecondsText(sessionId)}});
}

void ChatRenderObservation::logScheduledBottomScroll(const QString &checkpoint, const QString &sessionId,
                                                     int messageCount)
{
    if (sessionId.isEmpty())
        return;
    // A scroll starts no observation, so its elapsed time reads "n/a" if neither a switch nor a
    // count change came before it.
    writeLine(QStringLiteral("scheduled_bottom_scroll"),
              {{QStringLiteral("checkpoint"), checkpoint},
               {QStringLiteral("session"), sessionField(sessionId)},
               {QStringLiteral("message_count"), QString::number(messageCount)},
               {QStringLiteral("elapsed_ms"), renderElapsedMillisecondsText(sessionId)}});
}

void ChatRenderObservation::logBubbleAppear(const QString &messageId, bool isUser, int taskStatus, int contentLength,
                                            int attachmentCount, int activityCount, bool allowsRichMarkdown)
{
    // The fields are built before writeLine() is entered, so this early return spares each row the
    // string work when the category is off.
    if (!chatRenderPerfLog().category().isInfoEnabled())
        return;
    using Status = ChatTimelineListModel::TaskStatus;
    // Stays empty for a number outside the enum; the line is written all the same.
    QString status;
    switch (Status(taskStatus)) {
    case Status::Loading: status = QStringLiteral("loading"); break;
    case Status::Background: status = QStringLiteral("background"); break;
    case Status::Completed: status = QStringLiteral("completed"); break;
    case Status::TimedOut: status = QStringLiteral("timedOut"); break;
    case Status::Cancelled: status = QStringLiteral("cancelled"); break;
    }
    writeLine(QStringLiteral("bubble_appear"),
              {{QStringLiteral("message"), sessionField(messageId)},
               {QStringLiteral("role"), isUser ? QStringLiteral("user") : QStringLiteral("assistant")},
               {QStringLiteral("status"), status},
               {QStringLiteral("content_length"), QString::number(contentLength)},
               {QStringLiteral("attachment_count"), QString::number(attachmentCount)},
               {QStringLiteral("activity_count"), QString::number(activityCount)},
               {QStringLiteral("allows_rich_markdown"),
                allowsRichMarkdown ? QStringLiteral("true") : QStringLiteral("false")}});
}

QString ChatRenderObservation::renderElapsedMillisecondsText(const QString &sessionId) const
{
    const auto start = m_startBySession.constFind(sessionId);
    if (start == m_startBySession.cend())
        return QStringLiteral("n/a");
    // A floating-point duration keeps the fraction that whole milliseconds would drop: 12,340
    // microseconds become 12.34 and print as "12.3".
    const std::chrono::duration<double, std::milli> elapsed = m_now() - *start;
    return QString::number(elapsed.count(), 'f', 1);
}
