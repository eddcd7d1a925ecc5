/*
 * Stores the chat as flat list rows and brackets each change with the calls Qt needs to keep
 * attached views in step.
 */
#include "Features/Help/ViewModels/HelpMessageListModel.h"

void HelpMessageListModel::append(const HelpMessage &message)
{
    // First and last new row are both the old size: with 3 messages the new one becomes row 3.
    beginInsertRows({}, int(m_messages.size()), int(m_messages.size()));
    m_messages.append(message);
    endInsertRows();
}

void HelpMessageListModel::clear()
{
    beginResetModel();
    m_messages.clear();
    endResetModel();
}

// A valid parent is a message, and messages have no children.
int HelpMessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant HelpMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const HelpMessage &message = m_messages.at(index.row());
    switch (role) {
    case IsFromUserRole: return message.role == HelpMessage::HelpRole::User;
    case ContentRole: return message.content;
    default: return {};
    }
}

QHash<int, QByteArray> HelpMessageListModel::roleNames() const
{
    return {{IsFromUserRole, "isFromUser"}, {ContentRole, "content"}};
}
