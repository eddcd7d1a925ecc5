/*
 * Turns a plan's request for a catalogue agent into an installed one. recruit looks up the slug,
 * has the core add the agent through the command runner, and checks the folder and the
 * configuration before it writes anything itself. Only then does it patch name and model, write
 * the persona files and, for the design agent, prepare the design workspace. The results of these
 * last steps are dropped, so a failed write there does not turn the answer into false.
 */
#include "Features/Collab/Services/MarketplaceRecruiter.h"

#include "Features/Agents/Core/AgentConfigFile.h"
#include "Features/Agents/Marketplace/DesignSystemManager.h"
#include "Features/Agents/Marketplace/MarketplaceAgentInstaller.h"
#include "Features/Agents/Marketplace/MarketplaceContentConverter.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"
#include "Features/Collab/Services/AgentCatalogue.h"
#include "Features/Collab/Services/CollabLog.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace MarketplaceRecruiter {

namespace {

// The catalogue id is turned into a slug before the comparison, so agentId must already be a slug.
// If two entries share one, the first wins.
std::optional<MarketplaceAgent> findBySlug(const QList<MarketplaceAgent> &catalogue, const QString &agentId)
{
    for (const MarketplaceAgent &agent : catalogue) {
        if (AgentCatalogue::slug(agent.id) == agentId)
            return agent;
    }
    return std::nullopt;
}

// A model tagged "default" wins wherever it stands in the list; otherwise the first one is taken,
// and an empty list gives none.
std::optional<ModelOption> defaultOrFirstModel(const QList<ModelOption> &models)
{
    for (const ModelOption &model : models) {
        if (model.tags.contains(u"default"_s))
            return model;
    }
    return models.isEmpty() ? std::nullopt : std::optional(models.first());
}

void writePersonaFiles(const MarketplaceAgent &agent, const QString &workspace, const QString &localeId)
{
    const QList<std::pair<QString, QString>> files{
        {u"IDENTITY.md"_s, MarketplaceContentConverter::identityMarkdown(agent, localeId)},
        {u"SOUL.md"_s, MarketplaceContentConverter::soulMarkdown(agent, localeId)},
        {u"AGENTS.md"_s, MarketplaceContentConverter::agentsMarkdown(agent, localeId)},
        {u"MEMORY.md"_s, u"# MEMORY.md\n\n_Long-term memory for this agent._\n"_s},
    };
    for (const auto &[name, content] : files)
        (void)AtomicJsonFile::writeBytes(QDir(workspace).filePath(name), content.toUtf8());
}

} // namespace

// Reads the configuration anew on each call, so recruit sees what the add command has just
// changed. A missing configuration or agent list counts as not listed.
bool isListedInConfig(const QString &agentId)
{
    const std::optional<QJsonObject> config = AgentConfigFile::read(SubAgentsViewModel::configPath());
    const std::optional<QJsonArray> list = config ? AgentConfigFile::agentList(*config) : std::nullopt;
    return list && std::ranges::any_of(*list, [&agentId](const QJsonValue &entry) {
               return entry.toObject().value(u"id"_s).toString() == agentId;
           });
}

// Both parameters are taken by value so that they live in the coroutine frame and stay valid
// across each co_await.
QCoro::Task<bool> recruit(Request request, CoreCommandRunner runner)
{
    const QString id = request.agentId;
    // An empty id skips the lookup, so it cannot match an entry whose slug is empty too.
    const std::optional<MarketplaceAgent> agent = id.isEmpty() ? std::nullopt : findBySlug(request.catalogue, id);
    if (!agent) {
        collabConsole().info(u"recruitMarketplaceAgent: agent %1 not found in catalog"_s.arg(id));
        co_return false;
    }
    if (QFileInfo::exists(MarketplaceAgentInstaller::agentFolderPath(id))) {
        collabConsole().info(u"Agent %1 already installed"_s.arg(id));
        co_return true;
    }

    const std::optional<QString> models = co_await runner(u"orvane models list --json 2>&1"_s, commandTimeoutSeconds);
    const std::optional<ModelOption> model = defaultOrFirstModel(SubAgentsViewModel::parseModelList(models));
    const QString line = MarketplaceAgentInstaller::addCommand(id, model ? model->id : QString());
    collabConsole().info(u"Recruiting agent: %1, cmd: %2"_s.arg(id, line));
    (void)co_await runner(line, commandTimeoutSeconds);
    // The add command's own output is ignored; the agent folder and the list entry must both be
    // there to count as success.
    if (!QFileInfo(MarketplaceAgentInstaller::agentFolderPath(id)).isDir() || !isListedInConfig(id)) {
        collabConsole().warning(u"Agent %1 was not added by the core"_s.arg(id));
        co_return false;
    }

    const QString configPath = SubAgentsViewModel::configPath();
    (void)SubAgentsViewModel::patchAgentIdentity(configPath, id, agent->name);
    if (model)
        (void)SubAgentsViewModel::patchAgentModel(configPath, id, model->id);
    const QString workspace = MarketplaceAgentInstaller::workspacePath(id);
    (void)PrivateFiles::ensureFolder(workspace);
    writePersonaFiles(*agent, workspace, request.localeId);
    // The library is fetched only for the design agent, and both an unset function and a null
    // library skip this step.
    if (id == QLatin1String(MarketplaceAgentInstaller::designAgentId) && request.designLibrary) {
        if (DesignSystemManager *library = request.designLibrary())
            library->prepareWorkspace(workspace, request.taskContext);
    }
    collabConsole().info(u"Agent %1 recruited successfully"_s.arg(id));
    co_return true;
}

} // namespace MarketplaceRecruiter
