/*
 * Checks and edits the session-isolation part of a configuration held in memory; reading and
 * writing the file is left to the caller. isSatisfied tests the DM scope, the deferral timeout,
 * the global reset and the channel overrides, and apply brings all four into the state that this
 * test accepts. Both sides judge idle limits through isLongIdle, so they have to change together.
 * JSON objects are copied out, edited and inserted back, which leaves unrelated keys as they were.
 */
#include "SessionIsolationConfig.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

const QString sessionKey = QStringLiteral("session");
const QString resetKey = QStringLiteral("reset");
const QString resetByChannelKey = QStringLiteral("resetByChannel");
const QString modeKey = QStringLiteral("mode");
const QString idleMinutesKey = QStringLiteral("idleMinutes");
const QString idle = QStringLiteral("idle");
const QString daily = QStringLiteral("daily");
const QString perChannelPeer = QStringLiteral("per-channel-peer");

// Numbers count by their integer value, booleans as 0 and 1; nothing else.
std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        // Clamped first: converting a double beyond qint64 is undefined.
        constexpr double limit = 9.0e18;
        // The fraction is dropped toward zero, so 0.9 counts as 0, and 1e300 ends up as the limit.
        return qint64(std::clamp(std::trunc(value.toDouble()), -limit, limit));
    }
    return std::nullopt;
}

// A missing key and a value of another type both come back as none.
std::optional<QJsonObject> objectValue(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// The floor is 10 * 365 * 24 * 60 = 5256000 minutes and is itself long enough; a missing value is
// not.
bool isLongIdle(const std::optional<qint64> &minutes)
{
    return minutes && *minutes >= SessionIsolationConfig::idleFloorMinutes;
}

// None means that a level is missing or has the wrong type, which is not the same as a timeout of
// 0.
std::optional<qint64> deferralTimeout(const QJsonObject &config)
{
    const QJsonValue gateway = config.value(QStringLiteral("gateway"));
    if (!gateway.isObject())
        return std::nullopt;
    const QJsonValue reload = gateway.toObject().value(QStringLiteral("reload"));
    if (!reload.isObject())
        return std::nullopt;
    return integerValue(reload.toObject().value(QStringLiteral("deferralTimeoutMs")));
}

} // namespace

const QStringList &SessionIsolationConfig::dingtalkKeys()
{
    static const QStringList keys{QStringLiteral("dingtalk"), QStringLiteral("dingtalk-connector")};
    return keys;
}

std::optional<qint64> SessionIsolationConfig::idleMinutes(const std::optional<QJsonObject> &dictionary)
{
    if (!dictionary)
        return std::nullopt;
    return integerValue(dictionary->value(idleMinutesKey));
}

// Both the mode and the limit have to fit, so a missing session or reset counts as not idle.
bool SessionIsolationConfig::globalResetIsIdle(const std::optional<QJsonObject> &session)
{
    if (!session)
        return false;
    const std::optional<QJsonObject> reset = objectValue(session->value(resetKey));
    if (!reset)
        return false;
    const QJsonValue mode = reset->value(modeKey);
    if (!mode.isString() || mode.toString() != idle)
        return false;
    return isLongIdle(idleMinutes(reset));
}

// Absence passes here, unlike in globalResetIsIdle, because only an explicit override can object.
// Modes other than daily and idle are ignored. An entry with mode "idle" and 60 minutes gives
// false, since 60 is below the floor.
bool SessionIsolationConfig::channelOverridesAllowLongIdle(const std::optional<QJsonObject> &session)
{
    if (!session)
        return true;
    const QJsonObject overrides = session->value(resetByChannelKey).toObject();
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
        const std::optional<QJsonObject> entry = objectValue(it.value());
        if (!entry || !entry->value(modeKey).isString())
            continue;
        const QString mode = entry->value(modeKey).toString();
        if (mode == daily)
            return false;
        if (mode == idle && !isLongIdle(idleMinutes(entry)))
            return false;
    }
    return true;
}

bool SessionIsolationConfig::isSatisfied(const QJsonObject &config)
{
    const std::optional<QJsonObject> session = objectValue(config.value(sessionKey));
    if (!session)
        return false;
    const QJsonValue scope = session->value(QStringLiteral("dmScope"));
    if (!scope.isString() || scope.toString() != perChannelPeer)
        return false;
    // Comparing with an optional that holds 0 makes a missing timeout fail, while false or 0.5
    // passes because integerValue turns both into 0.
    if (deferralTimeout(config) != std::optional<qint64>(0))
        return false;
    return globalResetIsIdle(session) && channelOverridesAllowLongIdle(session);
}

// Has to change exactly the entries that channelOverridesAllowLongIdle rejects. If one were
// missed, the configuration would stay unsatisfied and be written again on the next run.
QJsonObject SessionIsolationConfig::upgradedChannelOverrides(QJsonObject session)
{
    const QJsonValue overridesValue = session.value(resetByChannelKey);
    if (!overridesValue.isObject() || overridesValue.toObject().isEmpty())
        return session;
    QJsonObject overrides = overridesValue.toObject();
    bool changed = false;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (!it.value().isObject())
            continue;
        QJsonObject entry = it.value().toObject();
        if (!entry.value(modeKey).isString())
            continue;
        const QString mode = entry.value(modeKey).toString();
        if (mode == daily) {
            entry.insert(modeKey, idle);
            // A daily entry gets the floor even if it already held a larger idleMinutes.
            entry.insert(idleMinutesKey, idleFloorMinutes);
        } else if (mode == idle && !isLongIdle(idleMinutes(entry))) {
            entry.insert(idleMinutesKey, idleFloorMinutes);
        } else {
            continue;
        }
        // toObject returned a copy, so the edited entry has to be put back.
        it.value() = entry;
        changed = true;
    }
    if (changed)
        session.insert(resetByChannelKey, overrides);
    return session;
}

bool SessionIsolationConfig::apply(QJsonObject &config)
{
    // Has to be asked before the edits below, which make the answer true.
    const bool wasSatisfied = isSatisfied(config);

    // toObject gives an empty object for a missing or mistyped value, so such a session is built
    // anew.
    QJsonObject session = config.value(sessionKey).toObject();
    session.insert(QStringLiteral("dmScope"), perChannelPeer);
    if (!globalResetIsIdle(session)) {
        QJsonObject reset = session.value(resetKey).toObject();
        reset.insert(modeKey, idle);
        // A longer limit already present is kept: 6000000 stays, while 60 or a missing value
        // becomes 5256000.
        if (!isLongIdle(idleMinutes(reset)))
            reset.insert(idleMinutesKey, idleFloorMinutes);
        session.insert(resetKey, reset);
    }
    config.insert(sessionKey, upgradedChannelOverrides(session));

    QJsonObject gateway = config.value(QStringLiteral("gateway")).toObject();
    QJsonObject reload = gateway.value(QStringLiteral("reload")).toObject();
    reload.insert(QStringLiteral("deferralTimeoutMs"), 0);
    gateway.insert(QStringLiteral("reload"), reload);
    config.insert(QStringLiteral("gateway"), gateway);

    return !wasSatisfied;
}

// One key in either place is enough, and only its presence counts, whatever its value.
bool SessionIsolationConfig::hasDingTalk(const QJsonObject &config)
{
    const QJsonObject channels = config.value(QStringLiteral("channels")).toObject();
    const QJsonObject pluginEntries =
        config.value(QStringLiteral("plugins")).toObject().value(QStringLiteral("entries")).toObject();
    for (const QString &key : dingtalkKeys()) {
        if (channels.contains(key) || pluginEntries.contains(key))
            return true;
    }
    return false;
}
