#include "Features/Skills/Services/RecommendedSkillBootstrapper.h"

#include "Features/Skills/Models/RecommendedSkillBootstrapMarker.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/Services/SkillTrustStore.h"
#include "Features/Skills/Services/SkillsParser.h"
#include "Localization/I18n.h"

#include <QDateTime>
#include <QPointer>

namespace {

const QString skillColourFilter = QStringLiteral(" | sed 's/\\x1b\\[[0-9;]*m//g'");

bool isSkillBootstrapCompleted()
{
    const auto marker = RecommendedSkillBootstrapMarker::read(RecommendedSkillBootstrapMarker::filePath());
    return marker && marker->isCompleted();
}

void writeSkillMarker(const QStringList &attempted, const QStringList &installed, const QStringList &failed,
                      bool completed)
{
    RecommendedSkillBootstrapMarker marker;
    marker.attemptedSkillNames = attempted;
    marker.installedSkillNames = installed;
    marker.failedSkillNames = failed;
    if (completed)
        marker.completedAt = QDateTime::currentDateTimeUtc();
    marker.write(RecommendedSkillBootstrapMarker::filePath());
}

// Clears the running flag on every way out of a run.
class RunningFlag
{
public:
    explicit RunningFlag(RecommendedSkillBootstrapper *owner, bool &flag)
        : m_owner(owner)
        , m_flag(flag)
    {
        m_flag = true;
    }
    ~RunningFlag()
    {
        if (m_owner)
            m_flag = false;
    }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    QPointer<RecommendedSkillBootstrapper> m_owner;
    bool &m_flag;
};

} // namespace

RecommendedSkillBootstrapper::RecommendedSkillBootstrapper(RecommendedSkillBootstrapOperations operations,
                                                           QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
}

QCoro::Task<ShellResult> RecommendedSkillBootstrapper::run(QString command, double timeoutSeconds)
{
    if (!m_operations.runCommand)
        co_return ShellResult{};
    co_return co_await m_operations.runCommand(std::move(command), timeoutSeconds);
}

void RecommendedSkillBootstrapper::startBootstrap()
{
    bootstrapRecommendedSkillsIfNeeded();
}

QCoro::Task<> RecommendedSkillBootstrapper::bootstrapRecommendedSkillsIfNeeded()
{
    if (m_hasStarted)
        co_return;
    if (!m_operations.installApproved || !m_operations.installApproved())
        co_return;
    if (!m_operations.isGatewayRunning || !m_operations.isGatewayRunning())
        co_return;
    if (isSkillBootstrapCompleted())
        co_return;
    const std::optional<QString> catalog = SkillCatalogService::bundledCatalogURL();
    if (!catalog)
        co_return;
    co_await runBootstrap(*catalog);
}

QCoro::Task<> RecommendedSkillBootstrapper::runBootstrap(QString catalog)
{
    QPointer<RecommendedSkillBootstrapper> self(this);
    RunningFlag running(this, m_hasStarted);
    const SkillCatalogService::CatalogResult items = co_await SkillCatalogService::parseCatalog(catalog);
    if (!self || !items)
        co_return;
    QList<SkillCatalogItem> recommended;
    for (const SkillCatalogItem &item : *items) {
        if (item.isRecommended)
            recommended.append(item);
    }
    if (recommended.isEmpty()) {
        writeSkillMarker({}, {}, {}, true);
        co_return;
    }
    const std::optional<QString> catalogRevision = co_await SkillCatalogService::catalogRevision(catalog);
    if (!self)
        co_return;
    const QSet<QString> installedNames = co_await loadInstalledSkillNames();
    if (!self)
        co_return;

    QStringList attempted, installed, failed, newlyInstalled, failedDisplayNames;
    QList<SkillCatalogItem> missing;
    for (const SkillCatalogItem &item : std::as_const(recommended)) {
        if (installedNames.contains(item.name)) {
            installed.append(item.name);
            SkillTrustStore::mark(item.name);
        } else {
            missing.append(item);
        }
    }
    if (!missing.isEmpty() && m_operations.reportStarted)
        m_operations.reportStarted();
    for (const SkillCatalogItem &item : std::as_const(missing)) {
        const QString displayName = I18n::skillDisplay(I18n::skillFields(item), I18n::currentLocaleIdentifier()).displayName;
        attempted.append(item.name);
        const SkillCatalogService::CommandResult command = SkillCatalogService::installCommand(item, catalog);
        if (!command) {
            failed.append(item.name);
            failedDisplayNames.append(displayName);
            continue;
        }
        const ShellResult result = co_await run(QStringLiteral("(") + *command + QStringLiteral(" 2>&1 && echo ")
                                                    + installSentinel + QStringLiteral(")") + skillColourFilter,
                                                installTimeoutSeconds);
        if (!self)
            co_return;
        if (!result.output || !result.output->contains(installSentinel)) {
            failed.append(item.name);
            failedDisplayNames.append(displayName);
            continue;
        }
        installed.append(item.name);
        newlyInstalled.append(displayName);
        SkillTrustStore::mark(item.name);
        const std::optional<QString> skillRevision = co_await SkillCatalogService::skillRevision(item, catalog);
        if (!self)
            co_return;
        SkillInstallStateStore::record(item.name, skillRevision, catalogRevision, item.relativePath);
    }

    bool everyRecommendedInstalled = true;
    for (const SkillCatalogItem &item : std::as_const(recommended))
        everyRecommendedInstalled = everyRecommendedInstalled && installed.contains(item.name);
    writeSkillMarker(attempted, installed, failed, failed.isEmpty() && everyRecommendedInstalled);
    newlyInstalled.removeDuplicates();
    failedDisplayNames.removeDuplicates();
    if (!attempted.isEmpty() && m_operations.reportOutcome)
        m_operations.reportOutcome(newlyInstalled, failedDisplayNames);
}

QCoro::Task<QSet<QString>> RecommendedSkillBootstrapper::loadInstalledSkillNames()
{
    const ShellResult result = co_await run(QStringLiteral("orvane skills list 2>&1") + skillColourFilter, listTimeoutSeconds);
    QSet<QString> names;
    for (const SkillInfo &skill : SkillsParser::parseSkillsList(result.output).skills)
        names.insert(skill.name);
    co_return names;
}
