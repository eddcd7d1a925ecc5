#pragma once

#include "Features/CatalogKit/State/CatalogTextIndex.h"
#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"
#include "Localization/I18nSkillDisplay.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Skills as the catalog kit's text index reads them: partners by name.
struct SkillCatalogKind : CatalogKindTypes<SkillCatalogItem, SkillInfo, I18nSkillDisplay>
{
    // The first catalog item and the first installed skill of each name.
    class Partners
    {
    public:
        Partners(const QList<SkillCatalogItem> &catalog, const QList<SkillInfo> &installed);

        std::optional<qsizetype> catalogPosition(const SkillInfo &skill) const;
        // The first installed skill of the name, or null.
        const SkillInfo *installedSkill(const QString &name) const;

    private:
        QList<SkillInfo> m_installed;
        QHash<QString, qsizetype> m_catalogPositionByName;
        QHash<QString, qsizetype> m_installedPositionByName;
    };

    static I18nSkillDisplay catalogDisplay(const SkillCatalogItem &item, const QString &locale);
    static I18nSkillDisplay installedDisplay(const SkillInfo &skill, const SkillCatalogItem *catalogItem,
                                             const QString &locale);
    // The localized texts first, then the item's own, "recommended" and its tags.
    static QStringList catalogFields(const SkillCatalogItem &item, const I18nSkillDisplay &display);
    // The localized texts first, then the catalog entry's or the skill's own, its name and source.
    static QStringList installedFields(const SkillInfo &skill, const SkillCatalogItem *catalogItem,
                                       const I18nSkillDisplay &display);
};

using SkillTextIndex = CatalogTextIndex<SkillCatalogKind>;
