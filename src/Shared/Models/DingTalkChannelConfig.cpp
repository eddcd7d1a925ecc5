/*
 * Picks, builds and cleans DingTalk entries in configuration JSON, and reduces a status output to
 * one error line. Cleaning works from the root down to single accounts on copies, because Qt's
 * JSON values are not references into their parent; each level puts its copy back only when
 * something was removed, and passes that fact up as its result. The error search works on
 * lower-cased text but returns the line in its own case.
 */
#include "Shared/Models/DingTalkChannelConfig.h"

#include <QJsonArray>

namespace {

const QStringList rejectedKeys{QStringLiteral("enableAICard"), QStringLiteral("requireMention"),
                               QStringLiteral("robotCode")};
const QString accountsKey = QStringLiteral("accounts");
const QString invalidConfigText = QStringLiteral("Orvane config is invalid");
// Compared with lower-cased text, so this must stay in lower case.
const QLatin1String additionalProperties("must not have additional properties");

bool reportsInvalidConfig(const QString &lowered)
{
    return lowered.contains(QLatin1String("config is invalid")) || lowered.contains(additionalProperties);
}

// Strips the vertical box-drawing bar (U+2502) that frames a line; the second trim removes the
// blanks that stood between bar and text.
QString cleanedLine(const QString &line)
{
    return QString(line.trimmed()).remove(QChar(0x2502)).trimmed();
}

QString withoutListMark(const QString &line)
{
    return line.startsWith(QLatin1String("- ")) ? line.mid(2) : line;
}

} // namespace

// The order matters: resolvedConfigKey takes the first key that fits and falls back to the first
// of all.
const QStringList &DingTalkChannelConfig::entryKeys()
{
    static const QStringList keys{QStringLiteral("dingtalk"), QStringLiteral("dingtalk-connector")};
    return keys;
}

bool DingTalkChannelConfig::isDingTalkChannel(const QString &channelType)
{
    return entryKeys().contains(channelType.trimmed().toLower());
}

QString DingTalkChannelConfig::resolvedConfigKey(const QJsonObject &channels)
{
    for (const QString &key : entryKeys()) {
        // An absent key gives an undefined value, which is no object, so it is passed over like a
        // mistyped one.
        if (channels.value(key).isObject())
            return key;
    }
    return entryKeys().first();
}

QJsonObject DingTalkChannelConfig::defaultAccountConfig(const QString &clientId, const QString &clientSecret,
                                                        const QString &displayName)
{
    QJsonObject record{
        {QStringLiteral("allowFrom"), QJsonArray{QStringLiteral("*")}},
        {QStringLiteral("clientId"), clientId},
        {QStringLiteral("clientSecret"), clientSecret},
        {QStringLiteral("dmPolicy"), QStringLiteral("open")},
        {QStringLiteral("enabled"), true},
        {QStringLiteral("groupPolicy"), QStringLiteral("open")},
        {QStringLiteral("messageType"), QStringLiteral("markdown")},
    };
    const QString name = displayName.trimmed();
    if (!name.isEmpty())
        record.insert(QStringLiteral("name"), name);
    return record;
}

bool DingTalkChannelConfig::stripRejectedAccountKeys(QJsonObject &account)
{
    bool removed = false;
    for (const QString &key : rejectedKeys) {
        if (account.contains(key)) {
            account.remove(key);
            removed = true;
        }
    }
    return removed;
}

bool DingTalkChannelConfig::stripRejectedKeysInChannel(QJsonObject &channel)
{
    // The entry itself can hold account keys directly, so it is cleaned like an account before its
    // "accounts" are.
    const bool removed = stripRejectedAccountKeys(channel);
    const QJsonValue accountsValue = channel.value(accountsKey);
    if (!accountsValue.isObject())
        return removed;
    QJsonObject accounts = accountsValue.toObject();
    bool accountsChanged = false;
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        // A member that is no object is kept as it is; converting it would turn it into an empty
        // object.
        if (!it.value().isObject())
            continue;
        QJsonObject account = it.value().toObject();
        if (stripRejectedAccountKeys(account)) {
            // `account` is a copy, so it must be stored in `accounts`, and `accounts` in `channel`
            // below, for the removal to reach the caller.
            it.value() = account;
            accountsChanged = true;
        }
    }
    if (accountsChanged)
        channel.insert(accountsKey, accounts);
    return removed || accountsChanged;
}

bool DingTalkChannelConfig::stripRejectedKeys(QJsonObject &config)
{
    const QJsonValue channelsValue = config.value(QStringLiteral("channels"));
    if (!channelsValue.isObject())
        return false;
    QJsonObject channels = channelsValue.toObject();
    bool removed = false;
    for (const QString &key : entryKeys()) {
        const QJsonValue value = channels.value(key);
        if (!value.isObject())
            continue;
        QJsonObject channel = value.toObject();
        if (stripRejectedKeysInChannel(channel)) {
            // Replaces the value of a key that is already there. The loop runs over entryKeys(),
            // not over `channels`, so no iterator is disturbed.
            channels.insert(key, channel);
            removed = true;
        }
    }
    if (removed)
        config.insert(QStringLiteral("channels"), channels);
    return removed;
}

std::optional<QString> DingTalkChannelConfig::statusLoadError(const std::optional<QString> &output)
{
    // Output without one of the two invalid-configuration phrases ends here, so a mere mention of
    // channels.dingtalk in a healthy status is no error.
    if (!output || output->isEmpty() || !reportsInvalidConfig(output->toLower()))
        return std::nullopt;
    std::optional<QString> fallback;
    for (const QString &line : output->split(QLatin1Char('\n'))) {
        const QString cleaned = cleanedLine(line);
        const QString lowered = cleaned.toLower();
        // The most specific complaint ends the search at once, even when a fallback was found
        // earlier. For example, "│ - channels.dingtalk: must not have additional properties │"
        // comes back as "channels.dingtalk: must not have additional properties".
        if (lowered.contains(additionalProperties) || lowered.contains(QLatin1String("invalid config for plugin")))
            return withoutListMark(cleaned);
        // Only the first general line is kept, and the loop goes on in case a more specific one
        // follows.
        if (!fallback
            && (lowered.contains(QLatin1String("channels.dingtalk"))
                || lowered.contains(QLatin1String("orvane config is invalid"))))
            fallback = withoutListMark(cleaned);
    }
    // Reached with no fallback when the output says "config is invalid" in a wording that none of
    // the line checks know.
    return fallback.value_or(invalidConfigText);
}
