/*
 * Translates between the message ids QML holds as text and the row numbers of the timeline model.
 * Each lookup asks the model afresh, so a row number is good only until the rows next change.
 */
#include "ChatTimelineNavigator.h"

#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include <QUuid>

void ChatTimelineNavigator::setModel(ChatTimelineListModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    Q_EMIT modelChanged();
}

int ChatTimelineNavigator::messageRow(const QString &messageId) const
{
    const QUuid id = QUuid::fromString(messageId);
    // Text that is no UUID is answered like an unknown message.
    if (!m_model || id.isNull())
        return -1;
    return int(m_model->rowOf(id));
}

QString ChatTimelineNavigator::messageIdAt(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rows().size())
        return {};
    return ChatMessage::uuidText(m_model->rows().at(row).id());
}

int ChatTimelineNavigator::userMessageRow(const QString &messageId) const
{
    const int row = messageRow(messageId);
    // A row of 0 or more also proves that the model is set, since messageRow() returns -1 without
    // one.
    if (row < 0 || m_model->rows().at(row).source.role != ChatMessage::ChatRole::user)
        return -1;
    return row;
}

void ChatTimelineNavigator::setHighlight(const QString &messageId, bool flashOn)
{
    if (!m_model)
        return;
    const QUuid id = QUuid::fromString(messageId);
    // Unparsable text clears the highlight just as an empty id does.
    m_model->setHighlight(id.isNull() ? std::nullopt : std::optional(id), flashOn);
}
