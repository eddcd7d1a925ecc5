#include "Features/Skills/State/SkillContentRow.h"

#include <tuple>

namespace {

bool sameCatalogItem(const std::shared_ptr<const SkillCatalogItem> &a, const std::shared_ptr<const SkillCatalogItem> &b)
{
    return a == b || (a && b && *a == *b);
}

auto fieldsBesideTheCatalogItem(const SkillContentRow &row)
{
    return std::tie(row.kind, row.key, row.title, row.count, row.displayName, row.description, row.iconURL, row.control,
                    row.isInstalling, row.showsDivider, row.installedSkill);
}

} // namespace

bool SkillContentRow::operator==(const SkillContentRow &other) const
{
    return fieldsBesideTheCatalogItem(*this) == fieldsBesideTheCatalogItem(other)
        && sameCatalogItem(catalogItem, other.catalogItem);
}
