/*
 * Holds the fixed table of channel types and the text rules around it. The table is built on the
 * first call of all() and lives until the program ends, so the references that all() and withId
 * return stay valid. Plugin matching takes its aliases from the caller and doesn't consult the
 * table.
 */
#include "Features/Channels/Models/ChannelType.h"

namespace {

// The id is also the only plugin alias, and there is no package to install.
ChannelType tokenType(const char *id)
{
    const QString name = QString::fromLatin1(id);
    return {name, false, std::nullopt, {name}};
}

QStringList normalised(const QStringList &texts)
{
    QStringList result;
    for (const QString &text : texts)
        result.append(text.trimmed().toLower());
    return result;
}

} // namespace

const QList<ChannelType> &ChannelType::all()
{
    static const QList<ChannelType> types{
        tokenType("telegram"),
        tokenType("whatsapp"),
        tokenType("discord"),
        tokenType("irc"),
        tokenType("googlechat"),
        tokenType("slack"),
        tokenType("signal"),
        tokenType("imessage"),
        {QStringLiteral("feishu"), true, std::nullopt, {QStringLiteral("feishu")}},
        tokenType("nostr"),
        tokenType("msteams"),
        tokenType("mattermost"),
        tokenType("nextcloud-talk"),
        tokenType("matrix"),
        {QStringLiteral("dingtalk"), true, QStringLiteral("@orvane-china/dingtalk"),
         {QStringLiteral("dingtalk"), QStringLiteral("dingtalk-connector")}},
        tokenType("bluebubbles"),
        tokenType("line"),
        tokenType("zalo"),
        tokenType("synology-chat"),
        tokenType("tlon"),
        {QStringLiteral("weixin"), false, QStringLiteral("@tencent-weixin/orvane-weixin-cli@latest"),
         {QStringLiteral("weixin"), QStringLiteral("orvane-weixin")}},
    };
    return types;
}

const ChannelType &ChannelType::withId(const QString &id)
{
    for (const ChannelType &type : all()) {
        if (type.id == id)
            return type;
    }
    // Ids are compared with case, so "Slack" finds nothing and gets the telegram entry. The
    // fallback needs a table that is not empty.
    return all().first();
}

// Lower-cases everything first, then raises the letter after each separator, which itself stays:
// "nextcloud-TALK" becomes "Nextcloud-Talk".
QString ChannelType::capitalised(const QString &id)
{
    QString result = id.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (wordStart)
            c = c.toUpper();
        wordStart = c == QLatin1Char(' ') || c == QLatin1Char('-');
    }
    return result;
}

bool ChannelType::pluginMatchesChannel(const PluginInfo &plugin, const QStringList &aliases)
{
    // The candidate must contain the alias, not the reverse: "orvane-weixin" matches the alias
    // "weixin". Aliases must not be blank, since empty text is contained in every candidate.
    const QStringList candidates = normalised(QStringList{plugin.pluginId, plugin.channel} + plugin.channelIds);
    for (const QString &alias : normalised(aliases)) {
        for (const QString &candidate : candidates) {
            if (candidate.contains(alias))
                return true;
        }
    }
    return false;
}
