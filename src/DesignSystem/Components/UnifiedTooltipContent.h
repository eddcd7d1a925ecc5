#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// What a tooltip shows: a title, an optional detail line and an optional
// keyboard-shortcut badge.
struct UnifiedTooltipContent
{
    QString title;
    std::optional<QString> detail;
    std::optional<QString> shortcut;

    bool operator==(const UnifiedTooltipContent &) const = default;

    // From a QML object {title, detail, shortcut}; a missing, undefined or
    // null field is absent.
    static UnifiedTooltipContent fromVariant(const QVariant &value);
    QVariantMap toVariantMap() const;
};
