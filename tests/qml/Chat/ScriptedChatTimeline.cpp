#include "ScriptedChatTimeline.h"

ScriptedChatTimeline::ScriptedChatTimeline(QObject *parent)
    : QObject(parent)
    , m_model(new ChatTimelineListModel(this))
{
}

QString ScriptedChatTimeline::append(bool fromUser, const QString &text)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = fromUser ? ChatMessage::ChatRole::user : ChatMessage::ChatRole::assistant;
    message.content = text;
    m_messages.append(message);
    m_model->appendMessage(message);
    return ChatMessage::uuidText(message.id);
}

void ScriptedChatTimeline::appendConversation(int count)
{
    for (int i = 0; i < count; ++i)
        append(i % 2 == 0, QStringLiteral("Message %1\nwith a second line\nand a third").arg(i));
}

void ScriptedChatTimeline::growLast(const QString &text)
{
    if (m_messages.isEmpty())
        return;
    m_messages.last().content += text;
    m_model->replaceMessage(m_messages.last());
}

QString ScriptedChatTimeline::idAt(int row) const
{
    return row >= 0 && row < m_messages.size() ? ChatMessage::uuidText(m_messages.at(row).id) : QString();
}
