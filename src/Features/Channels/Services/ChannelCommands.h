#pragma once

#include "Core/Command/ShellResult.h"
#include "Features/Channels/Models/ChannelInfo.h"

#include <QList>
#include <QString>

#include <optional>

// The core's channel command lines, the reading of its status text and the
// order the channels are shown in.
class ChannelCommands
{
public:
    static constexpr double timeoutSeconds = 30;
    static const QString statusCommand;

    // Every value one shell word; the name only when it is not blank.
    static QString addCommand(const QString &channelKey, const QString &token, const QString &accountId,
                              const QString &displayName);
    static QString removeCommand(const QString &channelKey, const QString &accountId);
    // A change took effect only when its command ran to a zero exit within
    // its time-out, whatever words its output uses.
    static bool changeSucceeded(const ShellResult &result);
    // The output with every occurrence of the secret hidden.
    static QString masked(const QString &output, const QString &secret);
    // What a failed change tells the user: its output with the secret
    // hidden, or why there was none.
    static QString failureText(const ShellResult &result, const QString &secret = {});

    // Every accepted entry line, enabled or not, in output order.
    static QList<ChannelInfo> parseChannelStatus(const std::optional<QString> &output);
    static std::optional<ChannelInfo> parseChannelLine(const QString &line);
    // Connected first, then configured, then the rest; by name within each
    // (the locale's collation, ignoring case), else in output order.
    static QList<ChannelInfo> sortedForDisplay(QList<ChannelInfo> channels);
};
