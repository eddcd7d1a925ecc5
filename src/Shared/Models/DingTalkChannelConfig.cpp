#include "Shared/Models/DingTalkChannelConfig.h"

#include <QStringList>

namespace {

const QStringList rejectedKeys{QStringLiteral("enableAICard"), QStringLiteral("requireMention"),
                               QStringLiteral("robotCode")};

bool removeRejectedKeys(QJsonObject &object)
{
    bool removed = false;
    for (const QString &key : rejectedKeys) {
        if (object.contains(key)) {
            object.remove(key);
            removed = true;
        }
    }
    return removed;
}

bool stripChannel(QJsonObject &channel)
{
    bool removed = removeRejectedKeys(channel);
    const QJsonValue accountsValue = channel.value(QStringLiteral("accounts"));
    if (!accountsValue.isObject())
        return removed;
    QJsonObject accounts = accountsValue.toObject();
    bool accountsChanged = false;
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        if (!it.value().isObject())
            continue;
        QJsonObject account = it.value().toObject();
        if (removeRejectedKeys(account)) {
            it.value() = account;
            accountsChanged = true;
        }
    }
    if (accountsChanged)
        channel.insert(QStringLiteral("accounts"), accounts);
    return removed || accountsChanged;
}

} // namespace

bool DingTalkChannelConfig::stripRejectedKeys(QJsonObject &config)
{
    const QJsonValue channelsValue = config.value(QStringLiteral("channels"));
    if (!channelsValue.isObject())
        return false;
    QJsonObject channels = channelsValue.toObject();
    bool removed = false;
    for (const QString &key : {QStringLiteral("dingtalk"), QStringLiteral("dingtalk-connector")}) {
        const QJsonValue value = channels.value(key);
        if (!value.isObject())
            continue;
        QJsonObject channel = value.toObject();
        if (stripChannel(channel)) {
            channels.insert(key, channel);
            removed = true;
        }
    }
    if (removed)
        config.insert(QStringLiteral("channels"), channels);
    return removed;
}
