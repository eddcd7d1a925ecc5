/*
 * Lets overlapping loads share one channel list. beginLoad() hands out rising numbers, and
 * finishLoad() must be called once for each of them, since it also lowers the count behind the
 * loading flag.
 */
#include "Features/Channels/ViewModels/ChannelListViewModel.h"

#include "Features/Channels/ViewModels/ChannelListModel.h"

ChannelListViewModel::ChannelListViewModel(QObject *parent)
    : QObject(parent)
    , m_channelList(new ChannelListModel(this))
{
}

const QList<ChannelInfo> &ChannelListViewModel::channels() const
{
    return m_channelList->channels();
}

std::optional<ChannelInfo> ChannelListViewModel::channel(const QString &channelId) const
{
    const QUuid id = QUuid::fromString(channelId);
    for (const ChannelInfo &channel : channels()) {
        if (channel.id == id)
            return channel;
    }
    return std::nullopt;
}

quint64 ChannelListViewModel::beginLoad()
{
    // Tests the count before raising it, so only the step from 0 to 1 is announced.
    if (m_runningLoads++ == 0)
        Q_EMIT isLoadingChannelsChanged();
    setChannelsLoadError(std::nullopt);
    return ++m_lastStartedLoad;
}

void ChannelListViewModel::finishLoad(quint64 load, const QList<ChannelInfo> &channels,
                                      const std::optional<QString> &loadError)
{
    // If loads 1 and 2 overlap and 2 ends first, 1 is not above the published 2: its channels and
    // error are dropped, yet it is still counted as ended below.
    if (load > m_lastPublishedLoad) {
        m_lastPublishedLoad = load;
        // Has to be compared before setChannels() replaces the old list.
        const bool changed = this->channels() != channels;
        m_channelList->setChannels(channels);
        setChannelsLoadError(loadError);
        if (changed)
            Q_EMIT channelsChanged();
    }
    if (--m_runningLoads == 0)
        Q_EMIT isLoadingChannelsChanged();
}

void ChannelListViewModel::setChannelsLoadError(const std::optional<QString> &error)
{
    if (m_channelsLoadError == error)
        return;
    m_channelsLoadError = error;
    Q_EMIT channelsLoadErrorChanged();
}
