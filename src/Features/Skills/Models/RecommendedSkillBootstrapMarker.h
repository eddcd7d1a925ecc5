#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// ~/.orvane/quorvax-recommended-skills-bootstrap.json: what the last
// recommended-skill run did, and whether it completed. Compact JSON; the
// date is seconds since 2001-01-01 UTC.
struct RecommendedSkillBootstrapMarker
{
    static constexpr int currentVersion = 1;

    int version = currentVersion;
    QStringList attemptedSkillNames;
    QStringList installedSkillNames;
    QStringList failedSkillNames;
    std::optional<QDateTime> completedAt;

    static QString filePath();
    // None when the file is missing or any required key is missing or mistyped.
    static std::optional<RecommendedSkillBootstrapMarker> read(const QString &path);
    // Lists sorted by code point, installed names once each; failures are ignored.
    void write(const QString &path) const;

    bool isCompleted() const { return version == currentVersion && completedAt.has_value(); }
};
