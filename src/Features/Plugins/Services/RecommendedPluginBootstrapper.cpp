#include "Features/Plugins/Services/RecommendedPluginBootstrapper.h"

#include "Features/Plugins/Models/RecommendedPluginBootstrapMarker.h"
#include "Features/Plugins/Services/PluginCatalogService.h"
#include "Features/Plugins/Services/PluginListParser.h"
#include "Features/Plugins/State/PluginDisplayTexts.h"
#include "Platform/ShellQuote.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>

namespace {

constexpr double bootstrapListTimeout = 30;
constexpr double bootstrapInstallTimeout = 180;

const QString colourFilter = QStringLiteral(" | sed 's/\\x1b\\[[0-9;]*m//g'");

bool isCompleted()
{
    const auto marker = RecommendedPluginBootstrapMarker::read(RecommendedPluginBootstrapMarker::filePath());
    return marker && marker->isCompleted();
}

void writeMarker(const QStringList &attempted, const QStringList &installed, const QStringList &failed,
                 const std::optional<QDateTime> &completedAt)
{
    RecommendedPluginBootstrapMarker marker;
    marker.attemptedPluginNames = attempted;
    marker.installedPluginNames = installed;
    marker.failedPluginNames = failed;
    marker.completedAt = completedAt;
    marker.write(RecommendedPluginBootstrapMarker::filePath());
}

} // namespace

RecommendedPluginBootstrapper::RecommendedPluginBootstrapper(RecommendedPluginBootstrapOperations operations,
                                                             QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
}

QCoro::Task<ShellResult> RecommendedPluginBootstrapper::run(QString command, double timeoutSeconds)
{
    if (!m_operations.runCommand)
        co_return ShellResult{};
    co_return co_await m_operations.runCommand(std::move(command), timeoutSeconds);
}

void RecommendedPluginBootstrapper::startBootstrap()
{
    bootstrapRecommendedPluginsIfNeeded();
}

QCoro::Task<> RecommendedPluginBootstrapper::bootstrapRecommendedPluginsIfNeeded()
{
    if (m_hasStarted)
        co_return;
    if (!m_operations.installApproved || !m_operations.installApproved())
        co_return;
    if (!m_operations.isGatewayRunning || !m_operations.isGatewayRunning())
        co_return;
    if (isCompleted())
        co_return;
    QPointer<RecommendedPluginBootstrapper> self(this);
    m_hasStarted = true;

    const QString catalog = PluginCatalogService::catalogPath();
    PluginCatalogService::seedBundledCatalogIfNeeded(catalog);
    const PluginCatalogService::CatalogResult items = co_await PluginCatalogService::parseCatalog(catalog);
    if (!self)
        co_return;
    if (!items) {
        m_hasStarted = false;
        co_return;
    }
    QList<PluginCatalogItem> recommended;
    for (const PluginCatalogItem &item : *items) {
        if (item.source == PluginCatalogSource::Recommend)
            recommended.append(item);
    }
    if (recommended.isEmpty()) {
        writeMarker({}, {}, {}, QDateTime::currentDateTimeUtc());
        m_hasStarted = false;
        co_return;
    }

    const QSet<QString> installedIds = co_await loadInstalledPluginIDs();
    if (!self)
        co_return;
    QStringList attempted, installed, failed;
    QList<PluginCatalogItem> missing;
    for (const PluginCatalogItem &item : std::as_const(recommended)) {
        if (installedIds.contains(item.orvanePluginID) || installedIds.contains(item.name))
            installed.append(item.name);
        else
            missing.append(item);
    }
    QStringList installedDisplayNames, failedDisplayNames;
    for (const PluginCatalogItem &item : std::as_const(missing)) {
        if (!item.isOrvaneInstallable)
            continue;
        if (attempted.isEmpty() && m_operations.reportStarted)
            m_operations.reportStarted();
        attempted.append(item.name);
        const QString folder = QDir(catalog).filePath(item.relativePath);
        const ShellResult result = co_await run(QStringLiteral("(orvane plugins install ") + shellQuote(folder)
                                                    + QStringLiteral(" 2>&1 && echo ") + installSentinel
                                                    + QStringLiteral(")") + colourFilter,
                                                bootstrapInstallTimeout);
        if (!self)
            co_return;
        const bool succeeded = result.output && result.output->contains(installSentinel);
        (succeeded ? installed : failed).append(item.name);
        (succeeded ? installedDisplayNames : failedDisplayNames)
            .append(PluginDisplayTexts::ofCatalogItem(item, I18n::currentLocaleIdentifier()).displayName);
    }

    bool everyRequiredInstalled = true;
    for (const PluginCatalogItem &item : std::as_const(recommended)) {
        if (item.isOrvaneInstallable && !installed.contains(item.name))
            everyRequiredInstalled = false;
    }
    const bool completed = failed.isEmpty() && everyRequiredInstalled;
    writeMarker(attempted, installed, failed,
                completed ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc()) : std::nullopt);
    m_hasStarted = false;
    installedDisplayNames.removeDuplicates();
    failedDisplayNames.removeDuplicates();
    if (!attempted.isEmpty() && m_operations.reportOutcome)
        m_operations.reportOutcome(installedDisplayNames, failedDisplayNames);
}

QCoro::Task<QSet<QString>> RecommendedPluginBootstrapper::loadInstalledPluginIDs()
{
    const ShellResult result = co_await run(QStringLiteral("orvane plugins list 2>&1") + colourFilter, bootstrapListTimeout);
    QSet<QString> ids;
    for (const PluginInfo &plugin : PluginListParser::parse(result.output)) {
        if (!plugin.pluginId.isEmpty())
            ids.insert(plugin.pluginId);
        if (!plugin.channel.isEmpty())
            ids.insert(plugin.channel);
    }
    co_return ids;
}
