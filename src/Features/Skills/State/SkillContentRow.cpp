/*
 * Compares two rows by value, giving the shared catalog item a comparison of its own.
 */
#include "Features/Skills/State/SkillContentRow.h"

#include <tuple>

namespace {

bool sameCatalogItem(const std::shared_ptr<const SkillCatalogItem> &a, const std::shared_ptr<const SkillCatalogItem> &b)
{
    // Equal pointers, two nulls included, skip the deep comparison; null never equals an item.
    return a == b || (a && b && *a == *b);
}

auto fieldsBesideTheCatalogItem(const SkillContentRow &row)
{
    return std::tie(static_cast<const CatalogRowFace &>(row), row.control, row.installedSkill);
}

} // namespace

bool SkillContentRow::operator==(const SkillContentRow &other) const
{
    return fieldsBesideTheCatalogItem(*this) == fieldsBesideTheCatalogItem(other)
        && sameCatalogItem(catalogItem, other.catalogItem);
}
