#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The last failure after a swap, kept in the user defaults so the same
// target is not retried at every launch.
struct OrvaneCoreUpgradeFailureMemory
{
    QString targetVersion;
    QString appVersion;
    qint64 failureCount = 0;
    QDateTime lastFailure;

    QByteArray encode() const;
    // None unless every key is there with its type.
    static std::optional<OrvaneCoreUpgradeFailureMemory> decode(const QByteArray &json);

    bool operator==(const OrvaneCoreUpgradeFailureMemory &) const = default;
};
