#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillDisplayMode.h"
#include "Features/Skills/Models/SkillInfo.h"
#include "Features/Skills/State/SkillPageContent.h"

#include <QList>
#include <QString>

#include <optional>

class SkillSearch;
class SkillTextIndex;

// The skills page's derived values, computed from the view model's lists, the
// search text and the mode on every pass. Only the skills' texts are kept
// between passes, in the index the caller holds, while the lists and the
// language stay the same.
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

    // The filters and the section of the input's mode, in the current
    // language; brings the index up to the input's lists first.
    static SkillPageContent build(const Input &input, SkillTextIndex &index);

    // The positions, in the index's catalog and installed list, of the entries the search keeps.
    static QList<qsizetype> matchingCatalogPositions(const SkillTextIndex &index, const SkillSearch &search);
    static QList<qsizetype> matchingInstalledPositions(const SkillTextIndex &index, const SkillSearch &search);
};
