#pragma once

#include "Core/Install/NodeRuntimeRequirement.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The manifest shipped beside the core archive ("orvane-core-version.json").
struct OrvaneCoreManifest
{
    qint64 version = 0;
    QString orvaneVersion;
    QString bundleName;
    std::optional<QString> minimumAppVersion;
    std::optional<QString> minimumNodeVersion;
    std::optional<QString> supportedNodeRanges;
    std::optional<QString> releaseNotes;

    static inline const QString resourceFileName = QStringLiteral("orvane-core-version.json");

    // None when a required member is missing, a member has the wrong type or
    // the data is not a JSON object.
    static std::optional<OrvaneCoreManifest> decode(const QByteArray &json);
    // The manifest among the app's resources, or none.
    static std::optional<OrvaneCoreManifest> loadBundled();
    QByteArray encode() const;

    std::optional<NodeRuntimeRequirement> nodeRuntimeRequirement() const;

    bool operator==(const OrvaneCoreManifest &) const = default;
};
