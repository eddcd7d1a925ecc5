/*
 * Derives a channel row's look from a ChannelInfo or from one of its texts. The functions keep no
 * state apart from two constant tables, each built on first use. The table keys are lower case, so
 * both lookups lower-case their input first, and both fall back to a usable value for text they
 * don't know.
 */
#include "Features/Channels/Models/ChannelRowPresentation.h"

#include "Localization/I18n.h"

#include <QHash>

namespace ChannelRowPresentation {

StatusColor statusColor(const ChannelInfo &channel)
{
    // The order of the tests matters. Any error gives red, even "not linked", for which
    // showsErrorTag shows no tag. A channel tagged linked but not configured is orange, because
    // linked is looked at last.
    if (channel.error)
        return StatusColor::Red;
    if (!channel.configured)
        return StatusColor::Orange;
    return channel.linked ? StatusColor::Green : StatusColor::Yellow;
}

QString iconName(const QString &channelName)
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("whatsapp"), QStringLiteral("message.fill")},
        {QStringLiteral("telegram"), QStringLiteral("paperplane.fill")},
        {QStringLiteral("discord"), QStringLiteral("gamecontroller.fill")},
        {QStringLiteral("imessage"), QStringLiteral("bubble.left.fill")},
        {QStringLiteral("slack"), QStringLiteral("number")},
        {QStringLiteral("signal"), QStringLiteral("lock.shield.fill")},
        {QStringLiteral("mattermost"), QStringLiteral("bubble.left.and.bubble.right.fill")},
        {QStringLiteral("google chat"), QStringLiteral("ellipsis.bubble.fill")},
        {QStringLiteral("googlechat"), QStringLiteral("ellipsis.bubble.fill")},
        {QStringLiteral("microsoft teams"), QStringLiteral("person.3.fill")},
        {QStringLiteral("msteams"), QStringLiteral("person.3.fill")},
        {QStringLiteral("irc"), QStringLiteral("terminal.fill")},
        {QStringLiteral("matrix"), QStringLiteral("square.grid.3x3.fill")},
        {QStringLiteral("line"), QStringLiteral("bubble.right.fill")},
        {QStringLiteral("nextcloud talk"), QStringLiteral("cloud.fill")},
        {QStringLiteral("nextcloud-talk"), QStringLiteral("cloud.fill")},
        {QStringLiteral("synology chat"), QStringLiteral("server.rack")},
        {QStringLiteral("synology-chat"), QStringLiteral("server.rack")},
        {QStringLiteral("zalo"), QStringLiteral("bubble.left.and.text.bubble.right.fill")},
        {QStringLiteral("dingtalk"), QStringLiteral("bell.fill")},
        {QStringLiteral("feishu"), QStringLiteral("bird.fill")},
        {QStringLiteral("nostr"), QStringLiteral("antenna.radiowaves.left.and.right")},
        {QStringLiteral("tlon"), QStringLiteral("globe")},
        {QStringLiteral("weixin"), QStringLiteral("message.fill")},
    };
    // The name is matched whole and is not trimmed. Blank and hyphen count as different, which is
    // why "google chat" and "googlechat" each have an entry.
    return symbols.value(channelName.toLower(), QStringLiteral("bubble.left.and.bubble.right"));
}

bool showsErrorTag(const ChannelInfo &channel)
{
    // The first test guards the dereferences after it. The texts are compared exactly in lower
    // case, which fits errors taken from parsed status tags, as those are lower-cased.
    return channel.error && *channel.error != QLatin1String("not linked")
           && *channel.error != QLatin1String("not configured");
}

QString errorTagText(const QString &error)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("plugin not installed"), QStringLiteral("dashboard.channels.tag.pluginNotInstalled")},
        {QStringLiteral("token rejected"), QStringLiteral("dashboard.channels.tag.tokenRejected")},
    };
    // Only the lookup key is trimmed and lower-cased: "Token Rejected " finds the translated text,
    // while an unknown error is returned with its case and blanks intact.
    const auto key = known.constFind(error.trimmed().toLower());
    return key == known.cend() ? error : I18n::t(*key);
}

} // namespace ChannelRowPresentation
