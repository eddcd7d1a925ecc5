#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"
#include "Localization/I18nSkillDisplay.h"

#include <QString>
#include <QStringList>

// The skills page's search: the query, trimmed and lower-cased, must occur as
// one piece in a skill's texts joined by single spaces, so it may run from
// one field into the next. Letter case does not count; accents do.
class SkillSearch
{
public:
    explicit SkillSearch(const QString &searchText);

    // A blank query matches everything without looking at the fields.
    bool isBlank() const { return m_query.isEmpty(); }
    // Over a skill's fields as foldedText gives them, made once per skill.
    bool matches(const QString &foldedFields) const;
    // The fields joined by single spaces and lower-cased, as the query is held.
    static QString foldedText(const QStringList &fields);

    // The localized texts first, then the item's own, "recommended" and its tags.
    static QStringList catalogFields(const SkillCatalogItem &item, const I18nSkillDisplay &display);
    // The localized texts first, then the catalog entry's or the skill's own, its name and source.
    static QStringList installedFields(const SkillInfo &skill, const SkillCatalogItem *catalogItem,
                                       const I18nSkillDisplay &display);

private:
    QString m_query;
};
