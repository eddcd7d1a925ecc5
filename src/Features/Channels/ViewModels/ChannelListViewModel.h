#pragma once

#include "Features/Channels/Models/ChannelInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ChannelListModel;
Q_MOC_INCLUDE("Features/Channels/ViewModels/ChannelListModel.h")

// The core's enabled channels as last loaded, whether a load runs, and the
// configuration error that explains an empty list. One lives for the process;
// the app hands it to every page that shows channels.
class ChannelListViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app's service container")
    Q_PROPERTY(ChannelListModel *channelList READ channelList CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelsChanged)
    Q_PROPERTY(bool isLoadingChannels READ isLoadingChannels NOTIFY isLoadingChannelsChanged)
    // Empty when there is none.
    Q_PROPERTY(QString channelsLoadError READ channelsLoadErrorText NOTIFY channelsLoadErrorChanged)

public:
    explicit ChannelListViewModel(QObject *parent = nullptr);

    const QList<ChannelInfo> &channels() const;
    ChannelListModel *channelList() const { return m_channelList; }
    int channelCount() const { return static_cast<int>(channels().size()); }
    bool isLoadingChannels() const { return m_runningLoads > 0; }
    const std::optional<QString> &channelsLoadError() const { return m_channelsLoadError; }
    QString channelsLoadErrorText() const { return m_channelsLoadError.value_or(QString()); }
    // The channel of a row, by the row's `channelId`.
    std::optional<ChannelInfo> channel(const QString &channelId) const;

    // Loads may overlap: the flag stays up until the last one ends, and a
    // load that ends after a newer one has published is dropped.
    quint64 beginLoad();
    void finishLoad(quint64 load, const QList<ChannelInfo> &channels, const std::optional<QString> &loadError);

Q_SIGNALS:
    void channelsChanged();
    void isLoadingChannelsChanged();
    void channelsLoadErrorChanged();

private:
    void setChannelsLoadError(const std::optional<QString> &error);

    ChannelListModel *m_channelList;
    int m_runningLoads = 0;
    quint64 m_lastStartedLoad = 0;
    quint64 m_lastPublishedLoad = 0;
    std::optional<QString> m_channelsLoadError;
};
