#pragma once

#include "Features/Channels/Models/ChannelInfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The channels as list rows, in the order they are shown.
class ChannelListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ChannelListViewModel")

public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        NameRole,
        AccountRole,
        EnabledRole,
        ConfiguredRole,
        LinkedRole,
        ErrorRole,
        StatusTagsRole,
        HasErrorRole,
        ShowsErrorTagRole,
        StatusColorRole,
        IconNameRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChannelInfo> &channels() const { return m_channels; }
    // Rows follow the channel and account; a load gives every channel a new
    // id, so each kept row reports a change.
    void setChannels(const QList<ChannelInfo> &channels);

private:
    friend class KeyedRowsUpdate;

    QList<ChannelInfo> m_channels;
};
