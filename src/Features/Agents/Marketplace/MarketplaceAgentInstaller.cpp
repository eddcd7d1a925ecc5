/*
 * Turns a catalogue entry into an agent of the core. The entry's id is first reduced to one usable
 * in folder names, and both the agent folder and the workspace path derive from it. The install
 * then asks the CLI for its models, adds the agent and checks that its folder exists. Up to that
 * point a failure ends the install; afterwards the agent exists, so failures in the configuration
 * or persona files are only logged and the id is still returned.
 */
#include "Features/Agents/Marketplace/MarketplaceAgentInstaller.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Core/WorkspaceTextFile.h"
#include "Features/Agents/Marketplace/DesignSystemManager.h"
#include "Features/Agents/Marketplace/MarketplaceContentConverter.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"
#include "Platform/HomeDirectory.h"
#include "Platform/ConsoleLog.h"
#include "Platform/PrivateFiles.h"
#include "Platform/ShellQuote.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Given to each of the two commands separately, not shared by the whole install.
constexpr double commandTimeoutSeconds = 30;
const QString memoryTemplate = QStringLiteral("# MEMORY.md\n\n_Long-term memory for this agent._\n");

const ConsoleLog &marketplaceConsole()
{
    static const ConsoleLog log("Marketplace");
    return log;
}

// The first model tagged "default" wins, otherwise the first in the list: of A, B (default) and C
// (default) it takes B. An empty list gives nothing, and the install then names no model.
std::optional<ModelOption> chooseModel(const QList<ModelOption> &models)
{
    for (const ModelOption &model : models) {
        if (model.tags.contains(QLatin1String("default")))
            return model;
    }
    return models.isEmpty() ? std::nullopt : std::optional(models.first());
}

void writeIgnoringFailure(const QString &folder, const QString &name, const QString &content)
{
    if (const auto written = WorkspaceTextFile::write(folder, name, content); !written)
        marketplaceConsole().warning(QStringLiteral("") + written.error());
}
}

// "UI/UX Designer" becomes "ui/ux-designer" and then "uiux-designer". The text is walked by whole
// code points, so a letter stored as a surrogate pair is judged as one. The result may be empty,
// which callers must check.
QString MarketplaceAgentInstaller::installedAgentId(const QString &entryId)
{
    QString result;
    for (const char32_t scalar : entryId.toLower().replace(QLatin1Char(' '), QLatin1Char('-')).toUcs4()) {
        if (QChar::isLetterOrNumber(scalar) || scalar == U'-')
            result.append(QString::fromUcs4(&scalar, 1));
    }
    return result;
}

QString MarketplaceAgentInstaller::agentFolderPath(const QString &installedId)
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("agents/") + installedId + QStringLiteral("/agent"));
}

QString MarketplaceAgentInstaller::workspacePath(const QString &installedId)
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("workspace-") + installedId);
}

// Judged by the agent folder alone; neither the configuration nor the workspace is looked at.
bool MarketplaceAgentInstaller::isInstalled(const MarketplaceAgent &agent)
{
    const QString installedId = installedAgentId(agent.id);
    return !installedId.isEmpty() && QFileInfo::exists(agentFolderPath(installedId));
}

// Each variable argument is quoted for the shell. The closing "2>&1" joins the error stream to the
// output, so that the CLI's complaints can reach the text install returns on failure. An empty
// model leaves the option out.
QString MarketplaceAgentInstaller::addCommand(const QString &installedId, const QString &model)
{
    QString line = QStringLiteral("orvane agents add ") + shellQuote(installedId) + QStringLiteral(" --workspace ")
        + shellQuote(workspacePath(installedId) + QLatin1Char('/')) + QStringLiteral(" --agent-dir ")
        + shellQuote(agentFolderPath(installedId) + QLatin1Char('/'));
    if (!model.isEmpty())
        line += QStringLiteral(" --model ") + shellQuote(model);
    return line + QStringLiteral(" --non-interactive --json 2>&1");
}

// The entry and the locale come by value, because references could dangle once the coroutine is
// suspended. The service must exist when the call starts.
QCoro::Task<MarketplaceAgentInstaller::Result> MarketplaceAgentInstaller::install(MarketplaceAgent agent,
                                                                                  OrvaneService *orvaneService,
                                                                                  DesignLibrary designLibrary,
                                                                                  QString localeId)
{
    const QString id = installedAgentId(agent.id);
    // An id with nothing left would name the folders of every agent.
    if (id.isEmpty())
        co_return std::unexpected(QStringLiteral("The catalogue entry has no usable id."));

    // The service may be destroyed during a wait. The guarded pointer then turns null, so it is
    // checked after each co_await before anything else is done.
    QPointer<OrvaneService> service(orvaneService);
    auto listing = service->runCommand(QStringLiteral("orvane models list --json 2>&1"), commandTimeoutSeconds);
    const std::optional<QString> modelsOutput = co_await listing;
    if (!service)
        co_return std::unexpected(QStringLiteral("The core service has gone."));
    const std::optional<ModelOption> model = chooseModel(SubAgentsViewModel::parseModelList(modelsOutput));
    const QString modelId = model ? model->id : QString();

    const QString line = addCommand(id, modelId);
    marketplaceConsole().info(QStringLiteral("Installing agent: %1, model: %2, cmd: %3")
            .arg(id, model ? modelId : QStringLiteral("(default)"), line));
    auto adding = service->runCommandDetailed(line, commandTimeoutSeconds);
    const ShellResult added = co_await adding;
    if (!service)
        co_return std::unexpected(QStringLiteral("The core service has gone."));
    // A successful exit is not enough: the folder must exist too. With no output to show, a
    // general message takes the place of the CLI's words.
    if (!added.succeeded() || !QFileInfo::exists(agentFolderPath(id))) {
        const QString output = added.output.value_or(QString()).trimmed();
        marketplaceConsole().warning(QStringLiteral("Agent %1 was not added").arg(id));
        co_return std::unexpected(output.isEmpty() ? QStringLiteral("The core did not add the agent %1.").arg(id) : output);
    }

    const QString configPath = HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"));
    if (const auto named = SubAgentsViewModel::patchAgentIdentity(configPath, id, agent.name); !named)
        marketplaceConsole().warning(QStringLiteral("") + named.error());
    // Without a chosen model the configuration's model entry is left untouched.
    if (model) {
        if (const auto set = SubAgentsViewModel::patchAgentModel(configPath, id, modelId); !set)
            marketplaceConsole().warning(QStringLiteral("") + set.error());
        else
            marketplaceConsole().info(QStringLiteral("Agent %1 model set to %2").arg(id, modelId));
    }

    const QString workspace = workspacePath(id);
    (void)PrivateFiles::ensureFolder(workspace);
    // These three are written without looking for an existing copy, unlike MEMORY.md below.
    writeIgnoringFailure(workspace, QStringLiteral("IDENTITY.md"), MarketplaceContentConverter::identityMarkdown(agent, localeId));
    writeIgnoringFailure(workspace, QStringLiteral("SOUL.md"), MarketplaceContentConverter::soulMarkdown(agent, localeId));
    writeIgnoringFailure(workspace, QStringLiteral("AGENTS.md"), MarketplaceContentConverter::agentsMarkdown(agent, localeId));
    // The agent's memory is its own: a workspace that already has one keeps it.
    if (!QFileInfo::exists(QDir(workspace).filePath(QStringLiteral("MEMORY.md"))))
        writeIgnoringFailure(workspace, QStringLiteral("MEMORY.md"), memoryTemplate);

    // Compares the reduced id, not the catalogue's own spelling. Both the callback and the library
    // it returns may be null, and the step is then skipped. No task exists yet, so no task text is
    // passed.
    if (id == QLatin1String(designAgentId)) {
        if (DesignSystemManager *library = designLibrary ? designLibrary() : nullptr)
            library->prepareWorkspace(workspace, std::nullopt);
    }
    marketplaceConsole().info(QStringLiteral("Agent %1 installed successfully").arg(id));
    co_return id;
}
