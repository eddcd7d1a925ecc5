#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillDisplayMode.h"
#include "Features/Skills/Models/SkillInfo.h"
#include "Features/Skills/State/SkillPageContent.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class SkillSearch;

// The skills page's derived values, computed afresh from the view model's
// lists, the search text and the mode on every pass; nothing is kept.
class SkillContentBuilder
{
public:
    // What one pass reads.
    struct Input
    {
        QList<SkillCatalogItem> catalog;
        QList<SkillInfo> skills;
        QString searchText;
        SkillDisplayMode mode = SkillDisplayMode::Recommend;
        bool isLoadingSkills = false;
        bool isLoadingSkillCatalog = false;
        std::optional<QString> skillCatalogError;
        std::optional<QString> installingCatalogSkillName;
    };

    // The filters and the section of the input's mode, in the current language.
    static SkillPageContent build(const Input &input);

    static QList<SkillCatalogItem> filteredCatalogItems(const QList<SkillCatalogItem> &catalog, const SkillSearch &search,
                                                        const QString &locale);
    static QList<SkillInfo> filteredInstalledSkills(const QList<SkillInfo> &skills,
                                                    const QHash<QString, SkillCatalogItem> &catalogByName,
                                                    const SkillSearch &search, const QString &locale);
    // The skills no item of the whole catalog names, in their order.
    static QList<SkillInfo> customInstalledSkills(const QList<SkillInfo> &skills,
                                                  const QHash<QString, SkillCatalogItem> &catalogByName);
};
