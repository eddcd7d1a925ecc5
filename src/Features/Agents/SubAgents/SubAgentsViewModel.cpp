/*
 * Runs the agent commands of the orvane CLI and keeps the resulting list, together with the
 * expanded id, the busy flags and the last error. Loading parses the CLI's output, adds the
 * workspace file contents and publishes the list through setAgents. Creating and deleting run a
 * command, then reload and judge success by whether the id is in the reloaded list. Text edits go
 * through bindings into the records in memory and reach the disk only on save. Each coroutine
 * checks a guarded pointer after a wait, since the object may be gone by then.
 */
#include "SubAgentsViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Core/WorkspaceTextFile.h"
#include "Features/Agents/SubAgents/SubAgentsLog.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"
#include "Platform/ShellQuote.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

namespace {
constexpr double listTimeoutSeconds = 60;
constexpr double actionTimeoutSeconds = 30;

QString presence(const std::optional<QString> &output)
{
    return output ? QStringLiteral("non-nil") : QStringLiteral("nil");
}

// Both the add command and the file writer take the folder from here, so they agree on it. The id
// is appended as it is: "writer" gives the folder "workspace-writer".
QString newWorkspacePath(const QString &agentId)
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("workspace-") + agentId);
}

// The id, paths and model are quoted because the line is run as a shell command. Error output is
// merged into standard output, so that createAgent can show it as the reason for a failure. An
// empty model leaves the option out altogether.
QString addCommand(const QString &agentId, const QString &model)
{
    QString line = QStringLiteral("orvane agents add ") + shellQuote(agentId) + QStringLiteral(" --workspace ")
        + shellQuote(newWorkspacePath(agentId) + QLatin1Char('/')) + QStringLiteral(" --agent-dir ")
        + shellQuote(HomeDirectory::orvaneFilePath(QStringLiteral("agents/") + agentId + QStringLiteral("/agent/")));
    if (!model.isEmpty())
        line += QStringLiteral(" --model ") + shellQuote(model);
    return line + QStringLiteral(" --non-interactive --json 2>&1");
}

bool lists(const SubAgentInfoList &agents, const QString &agentId)
{
    return std::any_of(agents.begin(), agents.end(), [&](const SubAgentInfo &agent) { return agent.id == agentId; });
}

QString identityTemplate(const QString &name, const QString &division)
{
    return QStringLiteral("# IDENTITY.md - Who Am I?\n\n- **Name:** ") + name
        + QStringLiteral("\n- **Creature:** \n- **Vibe:** \n- **Division:** ") + division
        + QStringLiteral("\n\n---\n\n_Describe this agent's identity here._");
}

const QString soulTemplate = QStringLiteral(
    "# SOUL.md - Who You Are\n\n_Define this agent's personality, behavior, and style._\n\n## Core Truths\n\n"
    "- Be helpful and focused on your specialty.\n\n## Vibe\n\n_Describe the tone and style._");

const QString memoryTemplate = QStringLiteral("# MEMORY.md\n\n_Long-term memory for this agent._\n");

const QString agentsTemplate = QStringLiteral(
    "# AGENTS.md\n\n## 文件产出约定 / Output convention\n\n"
    "- 生成的文档、报告、数据文件一律保存到本工作区的 `outputs/` 目录(使用相对路径 `outputs/<文件名>`),除非用户明确指定其他位置。\n"
    "- Save generated documents, reports and data files under this workspace's `outputs/` directory unless the user "
    "explicitly asks for another location.\n"
    "- 完成后在回复中给出保存路径。 Always state the saved path in your reply.");

// A failed write is logged and goes no further, so one missing starter file does not stop the
// creation of an agent.
void writeLogged(const QString &folder, const QString &name, const QString &content)
{
    if (const auto written = WorkspaceTextFile::write(folder, name, content); !written)
        subAgentsConsole().warning(QStringLiteral("createAgent: ") + written.error());
}
}

SubAgentsViewModel::SubAgentsViewModel(OrvaneService *orvaneService, WorkspaceResolver resolveWorkspace,
                                       QSet<QString> internalAgentIds, QObject *parent)
    : QObject(parent)
    , m_orvaneService(orvaneService)
    , m_resolveWorkspace(std::move(resolveWorkspace))
    , m_internalAgentIds(std::move(internalAgentIds))
{
}

QCoro::Task<void> SubAgentsViewModel::loadAgents()
{
    co_await reloadAgents();
}

// Returns the agents it parsed even when a newer load has taken over the published list, so that
// create and delete can judge their own result.
QCoro::Task<SubAgentInfoList> SubAgentsViewModel::reloadAgents()
{
    QPointer<SubAgentsViewModel> self(this);
    // Numbers this load. If load 1 is still waiting when load 2 starts, the counter stands at 2;
    // load 1 then finds 1 != 2 and leaves both the list and the loading flag to load 2, whichever
    // finishes first.
    const quint64 generation = ++m_loadGeneration;
    setIsLoading(true);
    subAgentsConsole().info(QStringLiteral("loadAgents: calling orvane agents list..."));
    const std::optional<QString> output =
        co_await m_orvaneService->runCommand(QStringLiteral("orvane agents list --json --bindings 2>&1"), listTimeoutSeconds);
    // Members must not be touched if the object went away during the command.
    if (!self)
        co_return {};
    subAgentsConsole().info(QStringLiteral("loadAgents: output is %1, length=%2")
            .arg(presence(output))
            .arg(output ? output->size() : 0));
    SubAgentInfoList agents = agentsFromOutput(output);
    if (generation == m_loadGeneration) {
        setAgents(agents);
        setIsLoading(false);
    }
    co_return agents;
}

// Turns the CLI's output into the list to show: parse, read workspace files, add the main agent if
// the CLI left it out, then drop internal agents.
SubAgentInfoList SubAgentsViewModel::agentsFromOutput(const std::optional<QString> &output) const
{
    SubAgentInfoList agents = parseAgentList(output);
    for (SubAgentInfo &agent : agents) {
        if (agent.workspace.isEmpty())
            continue;
        agent.loadWorkspaceFiles();
        // The creature written in the identity file wins over the parsed one, but a blank there
        // leaves the parsed value in place.
        const QString creature = PersonaViewModel::parseIdentity(agent.identityContent).creature;
        if (!creature.isEmpty())
            agent.creature = creature;
    }
    // The main agent is put first when it comes from the configuration. If that has no entry to
    // offer either, the list goes on without it.
    if (!lists(agents, QStringLiteral("main"))) {
        if (std::optional<SubAgentInfo> main = readMainAgentFromConfig(m_resolveWorkspace(QStringLiteral("main"))))
            agents.prepend(std::move(*main));
    }
    subAgentsConsole().info(QStringLiteral("loadAgents: loaded %1 agents, updating UI").arg(agents.size()));
    // Done last so that it also covers an added main agent. The count logged above therefore still
    // includes the internal ones.
    agents.removeIf([this](const SubAgentInfo &agent) { return m_internalAgentIds.contains(agent.id); });
    return agents;
}

QCoro::Task<void> SubAgentsViewModel::loadModels()
{
    QPointer<SubAgentsViewModel> self(this);
    const std::optional<QString> output =
        co_await m_orvaneService->runCommand(QStringLiteral("orvane models list --json 2>&1"), actionTimeoutSeconds);
    if (!self)
        co_return;
    m_availableModels = parseModelList(output);
    Q_EMIT availableModelsChanged();
}

// Gives the reason an id can't be used, or nullopt when it may be. It is checked before the CLI
// runs, so a refused id leaves no trace on disk.
std::optional<QString> SubAgentsViewModel::refusalOfNewId(const QString &agentId) const
{
    // Internal ids need this check of their own: they are removed from m_agents, so the duplicate
    // check below would not find them.
    if (agentId == QLatin1StringView("main") || m_internalAgentIds.contains(agentId))
        return QStringLiteral("The agent id \"%1\" is reserved").arg(agentId);
    // The id becomes part of folder names: it may not lead out of ~/.orvane.
    if (agentId.contains(QLatin1Char('/')) || agentId.contains(QLatin1Char('\\')) || agentId.contains(QChar(u'\0')))
        return QStringLiteral("The agent id \"%1\" cannot be used as a folder name").arg(agentId);
    if (lists(m_agents, agentId))
        return QStringLiteral("An agent with the id \"%1\" already exists").arg(agentId);
    return std::nullopt;
}

// The steps build on each other. The CLI adds the configuration entry, the identity patch needs
// that entry, the starter files are written next, and the reload then reads the finished state.
// Only a failed add or an id absent from the reload makes the result false; problems in between
// are logged.
QCoro::Task<bool> SubAgentsViewModel::createAgent(QString agentId, QString displayName, QString model, QString division)
{
    if (agentId.isEmpty())
        co_return false;
    // Refusals return before the busy flag is raised, so they need no finishAction.
    if (const std::optional<QString> refusal = refusalOfNewId(agentId)) {
        setLastActionError(*refusal);
        co_return false;
    }
    QPointer<SubAgentsViewModel> self(this);
    // Clears the error of an earlier action, because finishAction leaves the old text alone when
    // this one succeeds.
    setLastActionError({});
    setIsPerformingAction(true);
    setActionMessage(QStringLiteral("Creating agent..."));

    const QString line = addCommand(agentId, model);
    subAgentsConsole().info(QStringLiteral("createAgent: running cmd: ") + line);
    const ShellResult added = co_await m_orvaneService->runCommandDetailed(line, actionTimeoutSeconds);
    if (!self)
        co_return false;
    subAgentsConsole().info(QStringLiteral("createAgent: result is %1, length=%2")
            .arg(presence(added.output))
            .arg(added.output ? added.output->size() : 0));
    // The trimmed output, which includes the command's error text, becomes the reason shown. For
    // blank output a fixed text takes its place.
    if (!added.succeeded()) {
        const QString detail = added.output.value_or(QString()).trimmed();
        finishAction(QStringLiteral("Failed to create agent %1: %2")
                         .arg(agentId, detail.isEmpty() ? QStringLiteral("the core did not add it") : detail));
        co_return false;
    }

    // The same name goes into the configuration and IDENTITY.md, so both agree when no display
    // name was typed.
    const QString identityName = displayName.isEmpty() ? agentId : displayName;
    if (const ConfigWrite patched = patchAgentIdentity(configPath(), agentId, identityName); !patched)
        subAgentsConsole().warning(QStringLiteral("createAgent: ") + patched.error());
    writeNewAgentFiles(agentId, identityName, division);

    const SubAgentInfoList reloaded = co_await reloadAgents();
    if (!self)
        co_return false;
    setExpandedAgent(agentId);
    // Checks the list this reload returned, not m_agents, which a newer load may be about to fill
    // instead.
    const bool created = lists(reloaded, agentId);
    finishAction(created ? QString() : QStringLiteral("Failed to create agent %1: agent not listed after reload").arg(agentId));
    co_return created;
}

void SubAgentsViewModel::writeNewAgentFiles(const QString &agentId, const QString &identityName, const QString &division) const
{
    const QString workspace = newWorkspacePath(agentId);
    (void)PrivateFiles::ensureFolder(workspace);
    // IDENTITY.md is written even over an existing one, as it carries the name and division just
    // chosen. The files below are general templates and give way to those already in the folder.
    writeLogged(workspace, QStringLiteral("IDENTITY.md"), identityTemplate(identityName, division));
    const std::pair<QString, QString> keptFiles[] = {{QStringLiteral("SOUL.md"), soulTemplate},
                                                     {QStringLiteral("MEMORY.md"), memoryTemplate},
                                                     {QStringLiteral("AGENTS.md"), agentsTemplate}};
    for (const auto &[name, content] : keptFiles) {
        if (!QFileInfo::exists(QDir(workspace).filePath(name)))
            writeLogged(workspace, name, content);
    }
    (void)PrivateFiles::ensureFolder(QDir(workspace).filePath(QStringLiteral("outputs")));
}

// The reloaded list decides the outcome, not the command's output. A command that printed a
// complaint still counts as a success when the agent is no longer listed; the output serves only
// as the reason when it is.
QCoro::Task<bool> SubAgentsViewModel::deleteAgent(QString agentId)
{
    QPointer<SubAgentsViewModel> self(this);
    setIsPerformingAction(true);
    setActionMessage(QStringLiteral("Deleting agent..."));
    setLastActionError({});
    const std::optional<QString> output = co_await m_orvaneService->runCommand(
        QStringLiteral("orvane agents delete ") + shellQuote(agentId) + QStringLiteral(" --force --json 2>&1"),
        actionTimeoutSeconds);
    if (!self)
        co_return false;
    // Compared after the wait, since the user may have opened another card in the meantime, and
    // that one should stay open.
    if (m_expandedAgent == agentId)
        setExpandedAgent({});
    const SubAgentInfoList reloaded = co_await reloadAgents();
    if (!self)
        co_return false;
    const bool gone = !lists(reloaded, agentId);
    const QString detail = output.value_or(QString()).trimmed();
    finishAction(gone ? QString()
                      : QStringLiteral("Failed to remove agent %1: %2")
                            .arg(agentId, detail.isEmpty() ? QStringLiteral("agent still exists after reload") : detail));
    co_return gone;
}

// Sets the error before the busy flag drops, so a listener that reacts to the end of the action
// already finds the error in place.
void SubAgentsViewModel::finishAction(const QString &error)
{
    if (!error.isEmpty())
        setLastActionError(error);
    setIsPerformingAction(false);
}

// The configuration is written first, so the record in memory can't show a model that was not
// stored. An empty model clears the agent's own choice. An agent that is not in the list still
// gives true, as the write itself succeeded.
bool SubAgentsViewModel::updateModel(const QString &agentId, const QString &model)
{
    const ConfigWrite patched = patchAgentModel(configPath(), agentId, model);
    if (!patched) {
        setLastActionError(QStringLiteral("Failed to change the model of %1: %2").arg(agentId, patched.error()));
        return false;
    }
    if (SubAgentInfo *agent = findAgent(agentId)) {
        agent->model = model;
        Q_EMIT agentsChanged();
    }
    return true;
}

void SubAgentsViewModel::toggleExpand(const QString &agentId)
{
    // With "writer" expanded, toggling "writer" closes it, while toggling "editor" moves the
    // expansion there: at most one card is open.
    setExpandedAgent(m_expandedAgent == agentId ? QString() : agentId);
}

// The pointer is into m_agents, so it must not be kept across a wait or a call that replaces the
// list.
SubAgentInfo *SubAgentsViewModel::findAgent(const QString &agentId)
{
    const auto found = std::find_if(m_agents.begin(), m_agents.end(), [&](const SubAgentInfo &agent) { return agent.id == agentId; });
    return found == m_agents.end() ? nullptr : &*found;
}

TextBinding SubAgentsViewModel::binding(const QString &agentId, PersonaViewModel::FileType file)
{
    return fileBinding(agentId, SubAgentInfo::corePersonaFile(file));
}

TextBinding SubAgentsViewModel::bindingByName(const QString &agentId, const QString &fileName)
{
    return fileBinding(agentId, SubAgentInfo::optionalPersonaFile(fileName));
}

// Both functions look the agent up by id on each call, so a binding keeps working after a reload
// has replaced the records. If the agent or this object is gone, reads give an empty text and
// writes do nothing. The file description is held as a plain pointer and has to outlive the
// binding.
TextBinding SubAgentsViewModel::fileBinding(const QString &agentId, const SubAgentInfo::WorkspaceFile *file)
{
    QPointer<SubAgentsViewModel> self(this);
    return TextBinding{
        [self, agentId, file]() -> QString {
            const SubAgentInfo *agent = self && file ? self->findAgent(agentId) : nullptr;
            // The description's content is a pointer to a member, so this picks the field of the
            // agent that holds this file's text.
            return agent ? agent->*file->content : QString();
        },
        [self, agentId, file](const QString &text) {
            SubAgentInfo *agent = self && file ? self->findAgent(agentId) : nullptr;
            // Equal text ends here, so a listener that writes back what it just read doesn't set
            // off another round of signals.
            if (!agent || agent->*file->content == text)
                return;
            // Only the content changes; original keeps the last saved text until saveFile
            // succeeds.
            agent->*file->content = text;
            Q_EMIT self->agentsChanged();
        },
    };
}

bool SubAgentsViewModel::save(const QString &agentId, PersonaViewModel::FileType file)
{
    return saveFile(agentId, SubAgentInfo::corePersonaFile(file));
}

bool SubAgentsViewModel::saveByName(const QString &agentId, const QString &fileName)
{
    return saveFile(agentId, SubAgentInfo::optionalPersonaFile(fileName));
}

// Needs a known file, a listed agent and a workspace path; without one of them nothing is written
// and the result is false.
bool SubAgentsViewModel::saveFile(const QString &agentId, const SubAgentInfo::WorkspaceFile *file)
{
    SubAgentInfo *agent = file ? findAgent(agentId) : nullptr;
    if (!agent || agent->workspace.isEmpty())
        return false;
    if (const auto written = WorkspaceTextFile::write(agent->workspace, file->name, agent->*file->content); !written) {
        subAgentsConsole().warning(QStringLiteral("save failed: ") + written.error());
        return false;
    }
    // From here on the saved text is the one to compare edits with. The failure path above returns
    // before this, so the edits still count as unsaved.
    agent->*file->original = agent->*file->content;
    Q_EMIT agentsChanged();
    return true;
}

void SubAgentsViewModel::setAgents(const SubAgentInfoList &agents)
{
    // Unlike the setters below, this one signals without comparing, so listeners are told of each
    // published load.
    m_agents = agents;
    Q_EMIT agentsChanged();
}

void SubAgentsViewModel::setExpandedAgent(const QString &agentId)
{
    if (m_expandedAgent == agentId)
        return;
    m_expandedAgent = agentId;
    Q_EMIT expandedAgentChanged();
}

void SubAgentsViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void SubAgentsViewModel::setIsPerformingAction(bool performing)
{
    if (m_isPerformingAction == performing)
        return;
    m_isPerformingAction = performing;
    Q_EMIT isPerformingActionChanged();
}

void SubAgentsViewModel::setActionMessage(const QString &message)
{
    if (m_actionMessage == message)
        return;
    m_actionMessage = message;
    Q_EMIT actionMessageChanged();
}

void SubAgentsViewModel::setLastActionError(const QString &error)
{
    if (m_lastActionError == error)
        return;
    m_lastActionError = error;
    Q_EMIT lastActionErrorChanged();
}
