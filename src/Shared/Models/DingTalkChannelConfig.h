#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The rules for DingTalk entries of the core's configuration: which entry key
// is in use, what a new account holds, which keys the DingTalk plugin refuses,
// and how the core's complaint reads as one line. Touches only the objects
// given; reads and writes no file.
class DingTalkChannelConfig
{
public:
    // "dingtalk", then "dingtalk-connector"; the first is the default.
    static const QStringList &entryKeys();
    // Whether a channel type, trimmed and lower-cased, names DingTalk.
    static bool isDingTalkChannel(const QString &channelType);

    // The entry key to use within a "channels" object (empty when there is
    // none): the first entry key whose value is an object, else "dingtalk".
    static QString resolvedConfigKey(const QJsonObject &channels);
    // A complete account record; "name" only when the trimmed display name is not empty.
    static QJsonObject defaultAccountConfig(const QString &clientId, const QString &clientSecret,
                                            const QString &displayName);

    // Each removes the keys the plugin refuses ("enableAICard",
    // "requireMention", "robotCode"; exact case) and is true when one was
    // there. An unchanged object is left untouched.
    static bool stripRejectedAccountKeys(QJsonObject &account);
    // The entry and every object member of its "accounts".
    static bool stripRejectedKeysInChannel(QJsonObject &channel);
    // Both DingTalk entries of a configuration root.
    static bool stripRejectedKeys(QJsonObject &config);

    // The most telling line of a channel status output that reports an
    // invalid configuration; none when it reports none.
    static std::optional<QString> statusLoadError(const std::optional<QString> &output);
};
