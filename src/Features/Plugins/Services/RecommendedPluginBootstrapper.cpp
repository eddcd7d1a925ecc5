/*
 * Supplies the shared install bootstrapper with what is particular to plugins: the candidates,
 * read from the catalog's working copy, and the keys under which the core lists installed plugins.
 * The question put to the user and the run itself build their candidates through the same static
 * loader, so both start from the same rules.
 */
#include "Features/Plugins/Services/RecommendedPluginBootstrapper.h"

#include "Features/Plugins/Services/PluginCatalogService.h"
#include "Features/Plugins/Services/PluginListParser.h"
#include "Features/Plugins/State/PluginDisplayTexts.h"
#include "Platform/ShellQuote.h"

#include <QDir>

RecommendedPluginBootstrapper::RecommendedPluginBootstrapper(RecommendedInstallOperations operations,
                                                             QObject *parent)
    : RecommendedInstallBootstrapper(kind, std::move(operations), parent)
{
}

QCoro::Task<QStringList> RecommendedPluginBootstrapper::recommendedDisplayNames()
{
    // A catalog that could not be read gives no names here, just like one without recommended
    // plugins.
    std::optional<QList<Candidate>> candidates = co_await loadCandidates();
    QStringList names;
    for (const Candidate &candidate : candidates.value_or(QList<Candidate>())) {
        if (!candidate.isSkipped)
            names.append(candidate.displayName);
    }
    co_return names;
}

QCoro::Task<std::optional<QList<RecommendedInstallBootstrapper::Candidate>>> RecommendedPluginBootstrapper::loadRecommended()
{
    co_return co_await loadCandidates();
}

QCoro::Task<std::optional<QList<RecommendedInstallBootstrapper::Candidate>>> RecommendedPluginBootstrapper::loadCandidates()
{
    const QString catalog = PluginCatalogService::workingCopy().catalogPath();
    // Seeding comes before parsing, so that the parse reads what the seeding may have put there.
    PluginCatalogService::workingCopy().seedBundledCatalogIfNeeded(catalog);
    const PluginCatalogService::CatalogResult items = co_await PluginCatalogService::parseCatalog(catalog);
    // An empty optional means the catalog could not be read; a readable one without recommended
    // items gives an empty list.
    if (!items)
        co_return std::nullopt;
    QList<Candidate> recommended;
    for (const PluginCatalogItem &item : *items) {
        if (item.source != PluginCatalogSource::Recommend)
            continue;
        // The id and the name are both keys for recognising an installed plugin. The path is
        // quoted so that a blank in it does not split the argument. An item the core cannot
        // install stays in the list, marked as skipped.
        recommended.append({item.name, PluginDisplayTexts::ofCatalogItem(item, I18n::currentLocaleIdentifier()).displayName,
                            {item.orvanePluginID, item.name},
                            QStringLiteral("orvane plugins install ") + shellQuote(QDir(catalog).filePath(item.relativePath)),
                            !item.isOrvaneInstallable});
    }
    co_return recommended;
}

QSet<QString> RecommendedPluginBootstrapper::installedKeys(const std::optional<QString> &listing) const
{
    QSet<QString> ids;
    // Ids and listed names go into one set, because a candidate carries both kinds of key.
    for (const PluginInfo &plugin : PluginListParser::parse(listing)) {
        if (!plugin.pluginId.isEmpty())
            ids.insert(plugin.pluginId);
        if (!plugin.channel.isEmpty())
            ids.insert(plugin.channel);
    }
    return ids;
}
