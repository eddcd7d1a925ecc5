#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// Written just after a swap and removed when that upgrade ends: a marker
// found at the next launch means the process died in between.
struct OrvaneCoreUpgradeInflightMarker
{
    QString targetVersion;
    QString backupRoot; // a plain absolute path
    QDateTime startedAt;

    QByteArray encode() const;
    static std::optional<OrvaneCoreUpgradeInflightMarker> decode(const QByteArray &json);

    bool operator==(const OrvaneCoreUpgradeInflightMarker &) const = default;
};
