#pragma once

#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Finds timeline rows by message id for the chat page's jumps, and marks the
// row a jump flashes.
class ChatTimelineNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatTimelineListModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    using QObject::QObject;

    ChatTimelineListModel *model() const { return m_model; }
    void setModel(ChatTimelineListModel *model);

    // The row of the user message with this id, or -1 when the timeline shows
    // no such row or the message is not the user's.
    Q_INVOKABLE int userMessageRow(const QString &messageId) const;
    // The row of any message with this id, or -1.
    Q_INVOKABLE int messageRow(const QString &messageId) const;
    // The message id of a row, or empty past the rows.
    Q_INVOKABLE QString messageIdAt(int row) const;
    // The message whose row shows the jump highlight while `flashOn`; an empty
    // id clears it.
    Q_INVOKABLE void setHighlight(const QString &messageId, bool flashOn);

Q_SIGNALS:
    void modelChanged();

private:
    QPointer<ChatTimelineListModel> m_model;
};
