#pragma once

#include "Features/Channels/Models/ChannelInfo.h"
#include "Features/Channels/ViewModels/ChannelsPageOperations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ChannelListViewModel;
Q_MOC_INCLUDE("Features/Channels/ViewModels/ChannelListViewModel.h")

// The channels page: the channel list and the operations that change it.
// Each change marks the window busy, tells its outcome and reloads the list.
class ChannelsPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(ChannelListViewModel *channels READ channels CONSTANT)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)

public:
    ChannelsPageViewModel(ChannelListViewModel *channels, ChannelsPageOperations operations,
                          QObject *parent = nullptr);

    ChannelListViewModel *channels() const { return m_channels; }
    bool isPerformingAction() const { return m_isPerformingAction; }
    // The window's busy mark, as its host follows it.
    void setPerformingAction(bool performing);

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

Q_SIGNALS:
    void isPerformingActionChanged();

private:
    ChannelListViewModel *m_channels;
    ChannelsPageOperations m_operations;
    bool m_isPerformingAction = false;
};
