#pragma once

#include "Features/Channels/Models/ChannelInfo.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// How the channels page draws one channel: its status colour, its platform
// symbol and whether its error gets a tag of its own.
namespace ChannelRowPresentation {
Q_NAMESPACE
QML_NAMED_ELEMENT(ChannelStatusColor)

enum class StatusColor { Red, Orange, Green, Yellow };
Q_ENUM_NS(StatusColor)

// An error first, then not configured, then linked or not.
StatusColor statusColor(const ChannelInfo &channel);
// The platform's symbol by the lower-cased name; a speech-bubble pair for any other.
QString iconName(const QString &channelName);
// An error that is not just "not linked" or "not configured".
bool showsErrorTag(const ChannelInfo &channel);
// The error as the tag reads in the app's language: the core's known words
// from the string tables, any other text as the core wrote it.
QString errorTagText(const QString &error);

} // namespace ChannelRowPresentation

using ChannelStatusColor = ChannelRowPresentation::StatusColor;
