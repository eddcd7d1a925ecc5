/*
 * Forwards QML calls to the static I18n functions, turning a JavaScript fallback into an optional
 * on the way.
 */
#include "Localization/I18nQml.h"

#include "Localization/I18n.h"

namespace {
std::optional<QString> optionalText(const QJSValue &value)
{
    // Without this test toString() would turn an omitted fallback into the word "undefined" and
    // show it.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.toString();
}
}

QString I18nQml::t(const QString &key, const QJSValue &fallback) const
{
    return I18n::t(key, optionalText(fallback));
}

QString I18nQml::format(const QString &key, const QJSValue &fallback, const QVariantList &arguments) const
{
    return I18n::format(key, optionalText(fallback), arguments);
}

QString I18nQml::formatCount(const QString &key, const QJSValue &fallback, qint64 count,
                             const QVariantList &arguments) const
{
    return I18n::formatCount(key, optionalText(fallback), count, arguments);
}
