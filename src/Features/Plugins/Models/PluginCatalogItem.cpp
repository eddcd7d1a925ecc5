/*
 * Hashes a catalog item by threading one seed through its fields, so each step builds on the
 * result of the earlier ones. It covers the same fields as the defaulted equality, which keeps
 * equal items on equal hashes.
 */
#include "Features/Plugins/Models/PluginCatalogItem.h"

namespace {
size_t hashOptional(const auto &value, size_t seed)
{
    // An empty optional still changes the seed, through the hash of false, instead of being
    // skipped.
    return value ? qHash(*value, seed) : qHash(false, seed);
}
}

size_t qHash(const PluginCatalogItem &item, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, item.id);
    seed = combine(seed, item.name);
    seed = combine(seed, item.displayName);
    seed = combine(seed, item.description);
    seed = combine(seed, item.longDescription);
    seed = combine(seed, item.version);
    seed = combine(seed, item.developerName);
    seed = combine(seed, item.category);
    seed = combine(seed, item.capabilities);
    seed = combine(seed, item.keywords);
    seed = combine(seed, item.relativePath);
    seed = combine(seed, int(item.source));
    seed = hashOptional(item.systemIconName, seed);
    seed = hashOptional(item.iconURL, seed);
    seed = hashOptional(item.repositoryURL, seed);
    seed = hashOptional(item.homepageURL, seed);
    seed = combine(seed, item.orvanePluginID);
    return combine(seed, item.isOrvaneInstallable);
}
