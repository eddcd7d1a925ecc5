/*
 * Hashes the same fields that equality compares, so equal items hash alike; a missing icon counts
 * as an empty text.
 */
#include "Features/Skills/Models/SkillCatalogItem.h"

size_t qHash(const SkillCatalogItem &item, size_t seed)
{
    return qHashMulti(seed, item.id, item.name, item.displayName, item.description, item.documentationMarkdown,
                      item.isRecommended, item.tags, item.sortOrder, item.relativePath,
                      item.iconURL ? item.iconURL->toString() : QString());
}
