/*
 * Backs the agent settings page by joining three child models with a set of functions supplied by
 * its creator. It keeps no agent data of its own: each getter asks for the current record and
 * answers with an empty value when none is loaded. Requests to open, reload or change something go
 * out through the same functions, and the creator has to call recordChanged() afterwards for the
 * page to follow.
 */
#include "AgentSettingsEditor.h"

#include "Features/Agents/Core/AbbreviatedPath.h"

#include <QDesktopServices>
#include <QUrl>

// The child models take their functions from m_operations, because the parameter has already been
// moved from.
AgentSettingsEditor::AgentSettingsEditor(Operations operations, ModelOptionListModel::ValueField modelValues,
                                         QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_files(new AgentWorkspaceFilesModel({m_operations.record, m_operations.binding, m_operations.save}, this))
    , m_models(new ModelOptionListModel(modelValues, this))
    , m_agents(new AgentPersonaListModel(m_operations.resolveWorkspace, m_operations.record, this))
{
}

// The child models are brought up to date before the signal, so its receivers find them matching
// the new record.
void AgentSettingsEditor::recordChanged()
{
    m_files->refresh();
    m_agents->refreshUnsavedCounts();
    Q_EMIT agentChanged();
}

void AgentSettingsEditor::setAvailableAgents(const QList<AgentOption> &agents)
{
    m_agents->setAgents(agents);
}

void AgentSettingsEditor::setAvailableModels(const QList<ModelOption> &models)
{
    m_models->setOptions(models);
}

// The record pointer is used at once and not kept, since the next call may return another one or
// null.
QString AgentSettingsEditor::agentId() const
{
    const SubAgentInfo *record = m_operations.record();
    return record ? record->id : QString();
}

QString AgentSettingsEditor::agentName() const
{
    const SubAgentInfo *record = m_operations.record();
    return record ? record->name : QString();
}

QString AgentSettingsEditor::agentModel() const
{
    const SubAgentInfo *record = m_operations.record();
    return record ? record->model : QString();
}

QString AgentSettingsEditor::workspace() const
{
    const SubAgentInfo *record = m_operations.record();
    return record ? record->workspace : QString();
}

QString AgentSettingsEditor::workspaceDisplay() const
{
    return AbbreviatedPath::fromHome(workspace());
}

QStringList AgentSettingsEditor::bindingDetails() const
{
    const SubAgentInfo *record = m_operations.record();
    return record ? record->bindingDetails : QStringList();
}

bool AgentSettingsEditor::updateModel(const QString &model)
{
    const SubAgentInfo *record = m_operations.record();
    // Choosing the model already set returns false without calling the operation, just as having
    // no record does.
    if (!record || record->model == model)
        return false;
    return m_operations.updateModel(model);
}

void AgentSettingsEditor::openWorkspace() const
{
    const QString folder = workspace();
    // The folder is empty when no record is loaded, and then nothing is opened.
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void AgentSettingsEditor::openAgent(const QString &agentId)
{
    m_operations.openAgent(agentId);
}

void AgentSettingsEditor::reloadAgents()
{
    m_operations.reloadAgents();
}

void AgentSettingsEditor::loadModels()
{
    m_operations.loadModels();
}
