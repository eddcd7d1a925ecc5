#pragma once

#include "Features/Sessions/ViewModels/ChatSessionListProxyModel.h"

#include <QtQml/qqmlregistration.h>

// The chats of one sidebar list: an agent's chats outside projects, or those of
// one project. Pinned chats stand only in the pinned group, so these lists leave them out.
class SidebarSessionListProxyModel : public ChatSessionListProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    // Empty for the chats outside any project.
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY projectIdChanged)

public:
    explicit SidebarSessionListProxyModel(QObject *parent = nullptr);

    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &projectId);

Q_SIGNALS:
    void projectIdChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_projectId;
};
