#pragma once

#include "Localization/I18nAgentDisplay.h"
#include "Localization/I18nPluginDisplay.h"
#include "Localization/I18nSkillDisplay.h"

#include <QLocale>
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
    // A count text: with a count the language says in the singular, the
    // table's "<key>.one" when there is one, else the key's own text;
    // formatted with the count as its first argument, then `arguments`.
    static QString formatCount(const QString &key, const std::optional<QString> &fallback, qint64 count,
                               const QVariantList &arguments = {});
    // The locale dates and numbers of the chosen language are written in.
    static QLocale currentLocale();

    // The table value of the key for a locale, or nothing.
    static std::optional<QString> value(const QString &key, const QString &locale);

    // The language every lookup uses: the selection, "system" resolved.
    static QString currentLocaleIdentifier();
    static QStringList localeCandidates(const QString &identifier);
    static QString slug(const QString &text);
    static const QStringList &namespaces();

    // Catalog records in the current (or a given) language: each text comes
    // from the tables under a key made from the record, else from the record.
    // The record types only need the fields read here.
    struct AgentFields
    {
        QString id, name, division, description, vibe, content;
        std::optional<QString> specialty, whenToUse;
    };
    struct SkillFields
    {
        QString name, displayName, description, documentationMarkdown;
    };
    struct InstalledSkillFields
    {
        QString name, description;
    };
    struct PluginFields
    {
        QString name, displayName, description, longDescription, category;
        QStringList capabilities;
    };
    struct InstalledPluginFields
    {
        QString channel, pluginId, source, version;
        bool enabled = false;
    };

    static I18nAgentDisplay agentDisplay(const AgentFields &agent, const QString &locale);
    static I18nSkillDisplay skillDisplay(const SkillFields &item, const QString &locale);
    static I18nPluginDisplay pluginDisplay(const PluginFields &item, const QString &locale);
    static I18nSkillDisplay installedSkillDisplay(const InstalledSkillFields &skill,
                                                  const std::optional<SkillFields> &catalogItem, const QString &locale);
    static I18nPluginDisplay installedPluginDisplay(const InstalledPluginFields &plugin,
                                                    const std::optional<PluginFields> &catalogItem,
                                                    const QString &locale);
    static QStringList localizedSearchFields(const QStringList &localized, const QStringList &untranslated);

    template<class Agent>
    static I18nAgentDisplay agentDisplay(const Agent &a, const QString &locale)
    {
        return agentDisplay(AgentFields{a.id, a.name, a.division, a.description, a.vibe, a.content, a.specialty,
                                        a.whenToUse},
                            locale);
    }
    template<class Item>
    static SkillFields skillFields(const Item &i)
    {
        return {i.name, i.displayName, i.description, i.documentationMarkdown};
    }
    template<class Item>
    static PluginFields pluginFields(const Item &i)
    {
        return {i.name, i.displayName, i.description, i.longDescription, i.category, i.capabilities};
    }

    // printf-style formatting without a locale: %@, %s, %d, %i, %u, %ld,
    // %lld, %f, %x, %c, %%, and positional forms such as %1$@.
    static QString formatPrintf(const QString &format, const QVariantList &arguments);
};
