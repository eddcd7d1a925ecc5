#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One channel account as the core's channel status reports it. Identities
// are new for every load.
struct ChannelInfo
{
    QUuid id;
    // The label as printed, case kept.
    QString name;
    QString account;
    bool enabled = false;
    bool configured = false;
    bool linked = false;
    // The text after "error:" of the last such tag.
    std::optional<QString> error;
    // Trimmed and lower-cased, in output order.
    QStringList statusTags;

    bool operator==(const ChannelInfo &) const = default;
};
