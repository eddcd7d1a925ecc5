#pragma once

#include <QList>
#include <QString>
#include <optional>

// Which Node.js versions a core accepts: ">=A <B || >=C" and the like.
struct NodeRuntimeRequirement
{
    struct Range
    {
        QString lowerBound;                // inclusive, as written
        std::optional<QString> upperBound; // exclusive, as written

        bool operator==(const Range &) const = default;
    };

    QList<Range> ranges; // never empty
    QString displayText;

    static std::optional<NodeRuntimeRequirement> fromExpression(const std::optional<QString> &rangeExpression);
    bool isSatisfied(const std::optional<QString> &version) const;

    bool operator==(const NodeRuntimeRequirement &) const = default;
};
