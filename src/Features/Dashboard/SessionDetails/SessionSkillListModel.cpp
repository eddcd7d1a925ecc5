/*
 * Turns the installed skills into a short, flat list of rows for a view. setSkills cuts the input
 * to the display limit, resolves the help text of each remaining skill and resets the model only
 * when the resulting rows differ. The view reads those stored rows, so a change in the catalog or
 * language shows only after another setSkills call.
 */
#include "Features/Dashboard/SessionDetails/SessionSkillListModel.h"

#include "Features/Skills/Models/SkillNameIndex.h"
#include "Localization/I18n.h"

int SessionSkillListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SessionSkillListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Item &item = m_items.at(index.row());
    switch (role) {
    case SkillIdRole: return item.id;
    case NameRole: return item.name;
    case IsReadyRole: return item.isReady;
    case HelpRole: return item.help;
    default: return {};
    }
}

QHash<int, QByteArray> SessionSkillListModel::roleNames() const
{
    return {{SkillIdRole, "skillId"}, {NameRole, "name"}, {IsReadyRole, "isReady"}, {HelpRole, "help"}};
}

void SessionSkillListModel::setSkills(const QList<SkillInfo> &skills, const QList<SkillCatalogItem> &catalog)
{
    QList<Item> items;
    for (const SkillInfo &skill : shownSkills(skills))
        items.append({skill.id.toString(QUuid::WithoutBraces), skill.name, skill.status == SkillStatus::Ready,
                      skillHelp(skill, catalog)});
    // Without this exit, an unchanged refresh would still reset the model and make attached views
    // rebuild their rows.
    if (items == m_items)
        return;
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

QList<SkillInfo> SessionSkillListModel::shownSkills(const QList<SkillInfo> &skills)
{
    return skills.size() <= shownLimit ? skills : skills.first(shownLimit);
}

QString SessionSkillListModel::skillHelp(const SkillInfo &skill, const QList<SkillCatalogItem> &catalog)
{
    // The name is the link between an installed skill and its catalog entry; ids are not compared.
    const auto byName = SkillNameIndex::firstByName(catalog, [](const SkillCatalogItem &item) { return item.name; });
    if (const auto found = byName.constFind(skill.name); found != byName.cend()) {
        const QString description =
            I18n::skillDisplay(I18n::skillFields(*found), I18n::currentLocaleIdentifier()).description.trimmed();
        // A description of only spaces is empty after trimming and falls through to the skill's
        // own text.
        if (!description.isEmpty())
            return description;
    }
    const QString own = skill.description.trimmed();
    return own.isEmpty() ? skill.name : own;
}
