#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What the last recommended-install run of one kind did, and whether it
// completed, in ~/.orvane/quorvax-recommended-<kind>s-bootstrap.json:
// compact JSON with "attempted<Kind>Names", "installed<Kind>Names" and
// "failed<Kind>Names" ("Plugin", "Skill"); the date is seconds since
// 2001-01-01 UTC, as the files have always held it.
struct RecommendedInstallMarker
{
    static constexpr int currentVersion = 1;

    int version = currentVersion;
    QStringList attemptedNames;
    QStringList installedNames;
    QStringList failedNames;
    std::optional<QDateTime> completedAt;

    // None when the file is missing or any required key is missing or mistyped.
    static std::optional<RecommendedInstallMarker> read(const QString &path, const QString &kind);
    // Lists sorted by code point, installed names once each; failures are ignored.
    void write(const QString &path, const QString &kind) const;

    bool isCompleted() const { return version == currentVersion && completedAt.has_value(); }

    static double secondsSinceReferenceDate(const QDateTime &date);
    static QDateTime dateFromReferenceSeconds(double seconds);
};
