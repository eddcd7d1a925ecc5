#pragma once

#include <QJsonObject>
#include <QStringList>
#include <optional>

// The session-isolation settings the app keeps in the core's configuration:
// per-channel-peer DM sessions, resets only after ten years idle (also per
// channel), and config reloads that do not wait for active work.
class SessionIsolationConfig
{
public:
    static constexpr qint64 idleFloorMinutes = 5256000;
    static const QStringList &dingtalkKeys();

    static std::optional<qint64> idleMinutes(const std::optional<QJsonObject> &dictionary);
    static bool globalResetIsIdle(const std::optional<QJsonObject> &session);
    static bool channelOverridesAllowLongIdle(const std::optional<QJsonObject> &session);
    static bool isSatisfied(const QJsonObject &config);
    static QJsonObject upgradedChannelOverrides(QJsonObject session);
    // Applies every setting; true when the configuration was not satisfied
    // before, so that it has to be written.
    static bool apply(QJsonObject &config);
    static bool hasDingTalk(const QJsonObject &config);
};
