#pragma once

#include "Features/Channels/Models/ChannelInfo.h"
#include "Features/Channels/ViewModels/AddChannelOperations.h"
#include "Features/Channels/ViewModels/ChannelsPageOperations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AddChannelDraft;
class ChannelListViewModel;
class WeixinChannelViewModel;
Q_MOC_INCLUDE("Features/Channels/ViewModels/AddChannelDraft.h")
Q_MOC_INCLUDE("Features/Channels/ViewModels/ChannelListViewModel.h")
Q_MOC_INCLUDE("Features/Channels/ViewModels/WeixinChannelViewModel.h")

// The channels page: the channel list and the operations that change it,
// the add-channel sheet and the Weixin login it shows. Each change marks the
// window busy, tells its outcome and reloads the list.
class ChannelsPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(ChannelListViewModel *channels READ channels CONSTANT)
    Q_PROPERTY(AddChannelDraft *addChannelDraft READ addChannelDraft CONSTANT)
    Q_PROPERTY(WeixinChannelViewModel *weixin READ weixin CONSTANT)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)

public:
    ChannelsPageViewModel(ChannelListViewModel *channels, WeixinChannelViewModel *weixin,
                          ChannelsPageOperations operations, QObject *parent = nullptr);

    ChannelListViewModel *channels() const { return m_channels; }
    AddChannelDraft *addChannelDraft() const { return m_addChannelDraft; }
    WeixinChannelViewModel *weixin() const { return m_weixin; }
    bool isPerformingAction() const { return m_isPerformingAction; }
    // The window's busy mark, as its host follows it.
    void setPerformingAction(bool performing);
    // The installed plugins changed.
    void pluginsChanged();

    // Cleans DingTalk entries the plugin would refuse, then reads the core's
    // channel status: its enabled channels, sorted for display.
    QCoro::Task<> loadChannels();
    // A channel that signs in with a token, through the core's command line.
    QCoro::Task<> addChannel(QString channelType, QString token, QString accountId, QString displayName);
    // A Feishu or DingTalk account, written into the configuration file.
    QCoro::Task<> addChannel(QString channelType, QString appKey, QString appSecret, QString accountId,
                             QString displayName);
    // Removes the account through the core, then marks it disabled in the file.
    QCoro::Task<> removeChannel(ChannelInfo channel);

    Q_INVOKABLE void startLoadChannels();
    // Rows are named by their `channelId`.
    Q_INVOKABLE void startRemoveChannel(const QString &channelId);

Q_SIGNALS:
    void isPerformingActionChanged();

private:
    AddChannelOperations addChannelOperations();

    ChannelListViewModel *m_channels;
    WeixinChannelViewModel *m_weixin;
    ChannelsPageOperations m_operations;
    AddChannelDraft *m_addChannelDraft;
    bool m_isPerformingAction = false;
};
