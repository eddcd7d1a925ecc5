#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

// Texts looked up by dotted key in the JSON string tables, in the language the
// user chose. Lookups are safe from any thread.
class I18n
{
public:
    static QString t(const QString &key, const std::optional<QString> &fallback = std::nullopt);
    static QString format(const QString &key, const std::optional<QString> &fallback,
                          const QVariantList &arguments);

    // The table value of the key for a locale, or nothing.
    static std::optional<QString> value(const QString &key, const QString &locale);

    // The language every lookup uses: the selection, "system" resolved.
    static QString currentLocaleIdentifier();
    static QStringList localeCandidates(const QString &identifier);
    static QString slug(const QString &text);
    static const QStringList &namespaces();

    // printf-style formatting without a locale: %@, %s, %d, %i, %u, %ld,
    // %lld, %f, %x, %c, %%, and positional forms such as %1$@.
    static QString formatPrintf(const QString &format, const QVariantList &arguments);
};
