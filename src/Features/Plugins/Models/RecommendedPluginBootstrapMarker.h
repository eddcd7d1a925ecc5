#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// ~/.orvane/quorvax-recommended-plugins-bootstrap.json: what the last
// recommended-plugin run did, and whether it completed. Compact JSON; the
// date is seconds since 2001-01-01 UTC, as the file has always held it.
struct RecommendedPluginBootstrapMarker
{
    static constexpr int currentVersion = 1;

    int version = currentVersion;
    QStringList attemptedPluginNames;
    QStringList installedPluginNames;
    QStringList failedPluginNames;
    std::optional<QDateTime> completedAt;

    static QString filePath();
    // None when the file is missing or any required key is missing or mistyped.
    static std::optional<RecommendedPluginBootstrapMarker> read(const QString &path);
    // Lists sorted, installed names once each; failures are ignored.
    void write(const QString &path) const;

    bool isCompleted() const { return version == currentVersion && completedAt.has_value(); }

    static double secondsSinceReferenceDate(const QDateTime &date);
    static QDateTime dateFromReferenceSeconds(double seconds);
};
