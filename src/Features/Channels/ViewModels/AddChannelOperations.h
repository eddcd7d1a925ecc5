#pragma once

#include "Features/Plugins/Models/PluginInfo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// What the add-channel sheet runs through its page: the installed plugins and
// their installs and the outcome, the two ways of adding a channel, and the Weixin login's reset.
struct AddChannelOperations
{
    std::function<QCoro::Task<>()> loadPlugins;
    std::function<QList<PluginInfo>()> installedPlugins;
    std::function<QCoro::Task<>(QString spec)> installPlugin;
    std::function<QCoro::Task<>()> installWeixinPlugin;
    // After an install of the selected type's plugin, read from the reloaded list.
    std::function<void(bool installed, QString channelType)> reportPluginInstall;
    std::function<QCoro::Task<>(QString channelType, QString token, QString accountId, QString displayName)>
        addTokenChannel;
    std::function<QCoro::Task<>(QString channelType, QString appKey, QString appSecret, QString accountId,
                                QString displayName)>
        addAppKeyChannel;
    // Ends a running login and shows the QR panel's start again.
    std::function<void()> resetWeixinLogin;
};
