#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"
#include "Localization/I18nSkillDisplay.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The skills' texts in one language: what their rows show, and what the search
// reads, already folded for case. Made again only when the catalog, the
// installed list or the language change, so a keystroke looks nothing up. A
// list that shares its data with the one kept here is unchanged without a
// look (any change to a shared list detaches it first); another is compared.
class SkillTextIndex
{
public:
    struct CatalogEntry
    {
        // Shared by the rows, which would otherwise copy the whole item.
        std::shared_ptr<const SkillCatalogItem> item;
        I18nSkillDisplay display;
        QString searchText;
        QString rowKey;
    };

    // One per installed skill, in the list's order.
    struct InstalledEntry
    {
        // The first catalog item of the skill's name, if any.
        std::shared_ptr<const SkillCatalogItem> catalogItem;
        I18nSkillDisplay display;
        QString searchText;
    };

    void update(const QList<SkillCatalogItem> &catalog, const QList<SkillInfo> &skills, const QString &locale);

    const QList<SkillCatalogItem> &catalog() const { return m_catalog; }
    const QList<SkillInfo> &skills() const { return m_skills; }
    const QList<CatalogEntry> &catalogEntries() const { return m_catalogEntries; }
    const QList<InstalledEntry> &installedEntries() const { return m_installedEntries; }
    // The first installed skill of the name, or null.
    const SkillInfo *installedSkill(const QString &name) const;

private:
    void makeCatalogEntries();
    void makeInstalledEntries();

    QList<SkillCatalogItem> m_catalog;
    QList<SkillInfo> m_skills;
    // None until the first update.
    std::optional<QString> m_locale;
    QList<CatalogEntry> m_catalogEntries;
    QHash<QString, qsizetype> m_catalogPositionByName;
    QList<InstalledEntry> m_installedEntries;
    QHash<QString, qsizetype> m_installedPositionByName;
};
