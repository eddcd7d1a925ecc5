/*
 * Joins the agents view model to what the page shows. Changes in the view model arrive as signals,
 * which refill the agent item model, tell the detail editor to read its record again and update
 * the row properties. Calls from the page go the other way, through load, create and delete
 * coroutines that await the view model and then emit an outcome signal. The expanded agent is kept
 * in the view model alone, and everything here looks it up by id when needed.
 */
#include "SubAgentsPageModel.h"

#include "Features/Agents/SubAgents/AgentCardRows.h"
#include "Features/Agents/SubAgents/AgentIdText.h"

#include <QPointer>

namespace {
// Finds the core type whose file name equals the given one. No match gives nullopt, which sends
// the editor's callbacks to the view model's by-name functions instead.
std::optional<PersonaViewModel::FileType> coreFileType(QLatin1StringView name)
{
    for (const auto type : {PersonaViewModel::FileType::Identity, PersonaViewModel::FileType::Soul,
                            PersonaViewModel::FileType::Memory}) {
        if (SubAgentInfo::corePersonaFile(type)->name == name)
            return type;
    }
    return std::nullopt;
}
}

SubAgentsPageModel::SubAgentsPageModel(SubAgentsViewModel *viewModel, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_agents(new SubAgentListModel(this))
    , m_createModels(new ModelOptionListModel(ModelOptionListModel::ValueField::Id, this))
{
    // The editor reaches the view model only through these callbacks. They ask for the expanded
    // agent at the time of the call, so one editor serves whichever card is open.
    AgentSettingsEditor::Operations operations;
    operations.record = [this] { return expandedRecord(); };
    operations.binding = [this](const SubAgentInfo::WorkspaceFile &file) {
        const QString agentId = m_viewModel->expandedAgent();
        if (const auto type = coreFileType(file.name))
            return m_viewModel->binding(agentId, *type);
        return m_viewModel->bindingByName(agentId, QString(file.name));
    };
    operations.save = [this](const SubAgentInfo::WorkspaceFile &file) {
        const QString agentId = m_viewModel->expandedAgent();
        if (const auto type = coreFileType(file.name))
            return m_viewModel->save(agentId, *type);
        return m_viewModel->saveByName(agentId, QString(file.name));
    };
    operations.updateModel = [this](const QString &model) {
        return m_viewModel->updateModel(m_viewModel->expandedAgent(), model);
    };
    operations.openAgent = [this](const QString &agentId) { toggle(agentId); };
    operations.reloadAgents = [this] { refresh(); };
    operations.loadModels = [this] { loadModels(); };
    operations.resolveWorkspace = [](const QString &) { return QString(); };
    m_detail = new AgentSettingsEditor(std::move(operations), ModelOptionListModel::ValueField::Id, this);

    // A view model without a parent is adopted and dies with this object; one that has a parent
    // stays with that owner.
    if (!m_viewModel->parent())
        m_viewModel->setParent(this);
    connect(m_viewModel, &SubAgentsViewModel::agentsChanged, this, &SubAgentsPageModel::agentsChanged);
    connect(m_viewModel, &SubAgentsViewModel::expandedAgentChanged, this, [this] {
        m_detail->recordChanged();
        Q_EMIT expandedRowChanged();
    });
    connect(m_viewModel, &SubAgentsViewModel::availableModelsChanged, this, [this] {
        m_detail->setAvailableModels(m_viewModel->availableModels());
        m_createModels->setOptions(m_viewModel->availableModels());
    });
    // The view model may already hold agents from an earlier load, and the connection above
    // reports only later changes, so the item model is filled once by hand.
    agentsChanged();
}

void SubAgentsPageModel::agentsChanged()
{
    // The view model already has its new list by now, so the old count can only come from the item
    // model, and must be read before setAgents replaces its rows.
    const int countBefore = m_agents->rowCount();
    m_agents->setAgents(m_viewModel->agents());
    m_detail->recordChanged();
    if (m_agents->rowCount() != countBefore)
        Q_EMIT agentCountChanged();
    // Sent even when the expanded id is the same, since a changed list can move that agent's card
    // to another row.
    Q_EMIT expandedRowChanged();
}

// The pointer reaches into the view model's own list, so use it at once and don't keep it past a
// change of that list.
const SubAgentInfo *SubAgentsPageModel::expandedRecord() const
{
    const QString agentId = m_viewModel->expandedAgent();
    if (agentId.isEmpty())
        return nullptr;
    const SubAgentInfoList &agents = m_viewModel->agents();
    const auto found = std::find_if(agents.begin(), agents.end(), [&](const SubAgentInfo &a) { return a.id == agentId; });
    return found == agents.end() ? nullptr : &*found;
}

int SubAgentsPageModel::cardRowCount() const
{
    return int(AgentCardRows::rows(agentCount()).size());
}

int SubAgentsPageModel::expandedRow() const
{
    const QString agentId = m_viewModel->expandedAgent();
    const SubAgentInfoList &agents = m_viewModel->agents();
    for (qsizetype position = 0; position < agents.size(); ++position) {
        if (agents[position].id == agentId)
            return AgentCardRows::rowOf(int(position), int(agents.size()));
    }
    return -1;
}

void SubAgentsPageModel::load()
{
    runLoad();
}

QCoro::Task<> SubAgentsPageModel::runLoad()
{
    // This object can be destroyed while a coroutine waits. The guarded pointer turns null then,
    // and must be checked before a member is touched again.
    QPointer<SubAgentsPageModel> self(this);
    auto agents = m_viewModel->loadAgents();
    co_await std::move(agents);
    if (!self)
        co_return;
    auto models = m_viewModel->loadModels();
    co_await std::move(models);
}

void SubAgentsPageModel::refresh()
{
    m_viewModel->loadAgents();
}

void SubAgentsPageModel::loadModels()
{
    m_viewModel->loadModels();
}

void SubAgentsPageModel::toggle(const QString &agentId)
{
    m_viewModel->toggleExpand(agentId);
}

void SubAgentsPageModel::createAgent(const QString &typedId, const QString &displayName, const QString &model,
                                     const QString &division)
{
    // A display name of blanks only is trimmed to empty, and the agent's id then serves as its
    // name.
    runCreate(AgentIdText::sanitizedId(typedId), displayName.trimmed(), model, division);
}

// The strings are taken by value because the coroutine outlives the caller's arguments once it
// suspends.
QCoro::Task<> SubAgentsPageModel::runCreate(QString agentId, QString displayName, QString model, QString division)
{
    QPointer<SubAgentsPageModel> self(this);
    auto creation = m_viewModel->createAgent(agentId, displayName, model, division);
    const bool created = co_await std::move(creation);
    if (!self)
        co_return;
    if (!created) {
        // The view model refuses an empty id without setting an error, so a general text has to
        // stand in when none is there.
        const QString error = m_viewModel->lastActionError();
        Q_EMIT createFailed(error.isEmpty() ? QStringLiteral("Failed to create agent %1").arg(agentId) : error);
        co_return;
    }
    Q_EMIT agentCreated(agentId, displayName.isEmpty() ? agentId : displayName);
}

void SubAgentsPageModel::deleteAgent(const QString &agentId)
{
    // The name is looked up before the deletion starts, because the reload that follows it drops
    // the record that holds the name. An unlisted agent is reported by its id.
    const SubAgentInfoList &agents = m_viewModel->agents();
    const auto found = std::find_if(agents.begin(), agents.end(), [&](const SubAgentInfo &a) { return a.id == agentId; });
    runDelete(agentId, found == agents.end() ? agentId : found->name);
}

QCoro::Task<> SubAgentsPageModel::runDelete(QString agentId, QString name)
{
    QPointer<SubAgentsPageModel> self(this);
    auto deletion = m_viewModel->deleteAgent(agentId);
    const bool deleted = co_await std::move(deletion);
    if (!self)
        co_return;
    if (deleted)
        Q_EMIT agentDeleted(name);
    else
        Q_EMIT deleteFailed(m_viewModel->lastActionError());
}

QString SubAgentsPageModel::normalizedId(const QString &text) const
{
    return AgentIdText::normalizedWhileTyping(text);
}

bool SubAgentsPageModel::isIdValid(const QString &text) const
{
    return AgentIdText::isIdValid(text);
}

QString SubAgentsPageModel::modelShortName(const QString &model) const
{
    return SubAgentListModel::modelShortName(model);
}
