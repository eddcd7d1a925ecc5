/*
 * Converts tooltip content between loose QML values and the typed struct, keeping an absent field
 * distinct from an empty one.
 */
#include "DesignSystem/Components/UnifiedTooltipContent.h"

#include <QJSValue>
#include <QVariantMap>

namespace {
std::optional<QString> optionalField(const QVariantMap &map, const QString &name)
{
    const QVariant value = map.value(name);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}
}

UnifiedTooltipContent UnifiedTooltipContent::fromVariant(const QVariant &value)
{
    QVariant unwrapped = value;
    // A JavaScript object can arrive wrapped in a QJSValue, so it is turned into a plain variant
    // before its fields are read.
    if (value.canConvert<QJSValue>())
        unwrapped = value.value<QJSValue>().toVariant();
    const QVariantMap map = unwrapped.toMap();
    return {map.value(QStringLiteral("title")).toString(), optionalField(map, QStringLiteral("detail")),
            optionalField(map, QStringLiteral("shortcut"))};
}

QVariantMap UnifiedTooltipContent::toVariantMap() const
{
    QVariantMap map{{QStringLiteral("title"), title}};
    // An absent field gets no key at all, so fromVariant reads it back as absent.
    if (detail)
        map.insert(QStringLiteral("detail"), *detail);
    if (shortcut)
        map.insert(QStringLiteral("shortcut"), *shortcut);
    return map;
}
