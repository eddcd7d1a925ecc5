/*
 * Holds the chat's messages and offers them to QML by role name, while C++ callers read the same
 * list directly.
 */
#pragma once

#include "Features/Help/Models/HelpMessage.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The help chat's messages, oldest first, for the window's list.
class HelpMessageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the help assistant")

public:
    // Values start above Qt::UserRole so that they cannot collide with Qt's built-in roles.
    enum Role { IsFromUserRole = Qt::UserRole + 1, ContentRole };

    using QAbstractListModel::QAbstractListModel;

    // Refers to the live list, so it is changed by later appends and clears.
    const QList<HelpMessage> &messages() const { return m_messages; }
    void append(const HelpMessage &message);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<HelpMessage> m_messages;
};
