/*
 * Keeps a full message list beside the list model and updates the two together. The model may show
 * only the newest part when a tail limit is set, while m_messages holds the whole chat. The append
 * methods go through appendMessage(), which gives the message its id and returns it as text, ready
 * for appendNotice() or a comparison with idAt().
 */
#include "ScriptedChatTimeline.h"

ScriptedChatTimeline::ScriptedChatTimeline(QObject *parent)
    : QObject(parent)
    , m_model(new ChatTimelineListModel(this))
{
}

QString ScriptedChatTimeline::appendMessage(ChatMessage message)
{
    message.id = QUuid::createUuid();
    m_messages.append(message);
    m_model->appendMessage(message);
    Q_EMIT messagesChanged();
    return ChatMessage::uuidText(message.id);
}

QString ScriptedChatTimeline::append(bool fromUser, const QString &text)
{
    ChatMessage message;
    message.role = fromUser ? ChatMessage::ChatRole::user : ChatMessage::ChatRole::assistant;
    message.content = text;
    return appendMessage(message);
}

QString ScriptedChatTimeline::appendWithAttachments(const QString &text, const QList<QUrl> &attachments)
{
    ChatMessage message;
    message.role = ChatMessage::ChatRole::user;
    message.content = text;
    message.attachments = attachments;
    return appendMessage(message);
}

void ScriptedChatTimeline::appendConversation(int count)
{
    // Even numbers are the user's, so the conversation opens with a user message.
    for (int i = 0; i < count; ++i)
        append(i % 2 == 0, QStringLiteral("Message %1\nwith a second line\nand a third").arg(i));
}

void ScriptedChatTimeline::switchToNewChat(int count)
{
    m_messages.clear();
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 == 0 ? ChatMessage::ChatRole::user : ChatMessage::ChatRole::assistant;
        message.content = QStringLiteral("Switched %1\nwith a second line").arg(i);
        m_messages.append(message);
    }
    // One reset replaces all rows, so views see a single change instead of a run of appends.
    m_model->reset(m_messages, {}, {});
    Q_EMIT messagesChanged();
}

QString ScriptedChatTimeline::appendWaitingReply()
{
    ChatMessage message;
    message.role = ChatMessage::ChatRole::assistant;
    message.taskStatus = ChatMessage::TaskStatus::loading;
    message.timestamp = QDateTime::currentDateTime();
    return appendMessage(message);
}

QString ScriptedChatTimeline::appendNotice(const QString &text, const QString &targetId)
{
    ChatMessage message;
    message.role = ChatMessage::ChatRole::assistant;
    message.content = text;
    // Text that is not a UUID gives a null target id.
    message.scrollTargetId = QUuid::fromString(targetId);
    return appendMessage(message);
}

void ScriptedChatTimeline::growLast(const QString &text)
{
    if (m_messages.isEmpty())
        return;
    m_messages.last().content += text;
    // The message keeps its id, and messagesChanged() is not emitted because neither count
    // changes.
    m_model->replaceMessage(m_messages.last());
}

QString ScriptedChatTimeline::idAt(int row) const
{
    // Rows count through the whole chat, hidden messages included: with 150 messages and a limit
    // of 100, row 0 is the oldest hidden one.
    return row >= 0 && row < m_messages.size() ? ChatMessage::uuidText(m_messages.at(row).id) : QString();
}

int ScriptedChatTimeline::hiddenEarlierCount() const
{
    const auto limit = m_model->tailLimit();
    // With 250 messages and a limit of 100 this gives 150. A limit above the message count gives
    // 0, as does no limit.
    return limit ? int(std::max<qsizetype>(0, m_messages.size() - *limit)) : 0;
}

void ScriptedChatTimeline::setTailLimit(int limit)
{
    m_model->setTailLimit(limit);
    // The model gets the full list again so that it can show the rows that the new limit lets in.
    m_model->sync(m_messages, {}, {});
    Q_EMIT messagesChanged();
}

void ScriptedChatTimeline::loadEarlier()
{
    // Each request adds 100 messages, so a limit of 100 becomes 200.
    setTailLimit(int(m_model->tailLimit().value_or(0)) + 100);
}
