/*
 * Offers a list of channels to QML as flat rows. setChannels() gives the old and the new list to
 * the keyed update, and data() answers from the channel at the row, directly or through the
 * presentation helpers. QML reaches the values by the names in roleNames(), so a new role needs an
 * entry there as well as a case in data().
 */
#include "Features/Channels/ViewModels/ChannelListModel.h"

#include "Features/Channels/Models/ChannelRowPresentation.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

int ChannelListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_channels.size());
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    // Rejects foreign, stale or out-of-range indexes, so the at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChannelInfo &channel = m_channels.at(index.row());
    switch (role) {
    case ChannelIdRole: return channel.id.toString(QUuid::WithoutBraces);
    case NameRole: return channel.name;
    case AccountRole: return channel.account;
    case EnabledRole: return channel.enabled;
    case ConfiguredRole: return channel.configured;
    case LinkedRole: return channel.linked;
    // A missing error is passed on as empty text; HasErrorRole is what tells a missing error from
    // an empty one.
    case ErrorRole: return ChannelRowPresentation::errorTagText(channel.error.value_or(QString()));
    case StatusTagsRole: return channel.statusTags;
    case HasErrorRole: return channel.error.has_value();
    case ShowsErrorTagRole: return ChannelRowPresentation::showsErrorTag(channel);
    case StatusColorRole: return int(ChannelRowPresentation::statusColor(channel));
    case IconNameRole: return ChannelRowPresentation::iconName(channel.name);
    default: return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return {
        {ChannelIdRole, "channelId"},
        {NameRole, "name"},
        {AccountRole, "account"},
        {EnabledRole, "isEnabled"},
        {ConfiguredRole, "configured"},
        {LinkedRole, "linked"},
        {ErrorRole, "errorText"},
        {StatusTagsRole, "statusTags"},
        {HasErrorRole, "hasError"},
        {ShowsErrorTagRole, "showsErrorTag"},
        {StatusColorRole, "statusColor"},
        {IconNameRole, "iconName"},
    };
}

void ChannelListModel::setChannels(const QList<ChannelInfo> &channels)
{
    // The line break keeps the two parts of the key apart: "ab" with "c" and "a" with "bc" would
    // otherwise both give "abc".
    KeyedRowsUpdate::apply(*this, m_channels, channels,
                           [](const ChannelInfo &channel) { return channel.name + QLatin1Char('\n') + channel.account; });
}
