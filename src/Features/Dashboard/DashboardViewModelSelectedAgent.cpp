/*
 * Keeps the selected agent's settings in one optional record, m_selectedAgentDetail, which the
 * settings bindings read and edit. loadSelectedAgentDetail fills it; while it is empty, bindings
 * read as empty text, ignore edits, and file saves return false. An edit changes a file's content
 * in memory, and a save writes that to the workspace and then copies it to original. Core files
 * come by type and optional ones by name, but both end as a WorkspaceFile pointer handed to the
 * same helpers.
 */
#include "DashboardViewModel.h"

#include "Features/Agents/Core/AgentConfigEntry.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Core/WorkspaceTextFile.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"
#include "Platform/PhaseLog.h"

#include <QJsonObject>
#include <QLoggingCategory>

void DashboardViewModel::setAgentSettingsOpen(bool open)
{
    if (m_agentSettingsOpen == open)
        return;
    m_agentSettingsOpen = open;
    Q_EMIT agentSettingsOpenChanged();
}

// "main" may lack a config entry and is then built from an empty object; another agent without one
// is logged and no record is built. A new record replaces the old one whole, unsaved edits
// included.
void DashboardViewModel::loadSelectedAgentDetail()
{
    const QString agentId = selectedAgentId();
    std::optional<QJsonObject> entry = AgentConfigEntry::find(SubAgentsViewModel::configPath(), agentId);
    if (!entry && agentId != QLatin1StringView("main")) {
        qCInfo(PhaseLog::categoryFor("AgentSettings")).noquote()
            << QStringLiteral("[AgentSettings] loadSelectedAgentDetail: agent %1 not found in agents.list").arg(agentId);
        return;
    }
    m_selectedAgentDetail =
        AgentConfigEntry::record(agentId, entry.value_or(QJsonObject()), AgentWorkspaceLocator::resolve(agentId));
    Q_EMIT selectedAgentDetailChanged();
}

TextBinding DashboardViewModel::settingsBinding(PersonaViewModel::FileType file)
{
    return selectedAgentFileBinding(SubAgentInfo::corePersonaFile(file));
}

TextBinding DashboardViewModel::settingsBindingByName(const QString &fileName)
{
    return selectedAgentFileBinding(SubAgentInfo::optionalPersonaFile(fileName));
}

// The closures look the record up on each call, so a binding keeps working after a reload. The
// QPointer makes them do nothing once the view model is gone, but file is a bare pointer and must
// outlive them.
TextBinding DashboardViewModel::selectedAgentFileBinding(const SubAgentInfo::WorkspaceFile *file)
{
    QPointer<DashboardViewModel> self(this);
    return TextBinding{
        [self, file]() -> QString {
            if (!self || !file || !self->m_selectedAgentDetail)
                return {};
            // file->content is a pointer to member: the optional is dereferenced first, then the
            // member is picked from the record.
            return *self->m_selectedAgentDetail.*file->content;
        },
        [self, file](const QString &text) {
            // Equal text ends here, so a view writing back what it just read raises no further
            // signal.
            if (!self || !file || !self->m_selectedAgentDetail || *self->m_selectedAgentDetail.*file->content == text)
                return;
            *self->m_selectedAgentDetail.*file->content = text;
            Q_EMIT self->selectedAgentDetailChanged();
        },
    };
}

bool DashboardViewModel::hasPersonaFile(const QString &fileName) const
{
    const SubAgentInfo::WorkspaceFile *file = SubAgentInfo::optionalPersonaFile(fileName);
    if (!file || !m_selectedAgentDetail)
        return false;
    // Either text counts. A file loaded as "abc" and then cleared in the editor still exists here
    // through original, until a save makes both empty.
    return !(*m_selectedAgentDetail.*file->content).isEmpty() || !(*m_selectedAgentDetail.*file->original).isEmpty();
}

bool DashboardViewModel::isFileDirtyByName(const QString &fileName) const
{
    const SubAgentInfo::WorkspaceFile *file = SubAgentInfo::optionalPersonaFile(fileName);
    // A name with no descriptor gives a null pointer and so counts as not dirty.
    return file && m_selectedAgentDetail && m_selectedAgentDetail->isDirty(*file);
}

bool DashboardViewModel::saveAgentPersonaFile(PersonaViewModel::FileType file)
{
    return saveSelectedAgentFile(SubAgentInfo::corePersonaFile(file));
}

bool DashboardViewModel::savePersonaFileByName(const QString &fileName)
{
    return saveSelectedAgentFile(SubAgentInfo::optionalPersonaFile(fileName));
}

// Needs a known file, a loaded record and a workspace path; without them it returns false and
// shows no toast.
bool DashboardViewModel::saveSelectedAgentFile(const SubAgentInfo::WorkspaceFile *file)
{
    if (!file || !m_selectedAgentDetail || m_selectedAgentDetail->workspace.isEmpty())
        return false;
    SubAgentInfo &detail = *m_selectedAgentDetail;
    const auto written = WorkspaceTextFile::write(detail.workspace, file->name, detail.*file->content);
    if (!written) {
        // On failure original stays as it was, so the edit still differs from the last saved text.
        showErrorMessage(I18n::format(QStringLiteral("agentSettings.saveFailed"), QStringLiteral("Could not save %@: %@"),
                                      {QString(file->name), written.error()}));
        return false;
    }
    detail.*file->original = detail.*file->content;
    Q_EMIT selectedAgentDetailChanged();
    loadAvailableAgents();
    return true;
}

// The config file is patched first; the record in memory follows once that worked, so a failure
// leaves both showing the old model. A missing record does not stop the change.
bool DashboardViewModel::updateAgentModel(const QString &model)
{
    const auto patched = SubAgentsViewModel::patchAgentModel(SubAgentsViewModel::configPath(), selectedAgentId(), model);
    if (!patched) {
        showErrorMessage(I18n::format(QStringLiteral("agentSettings.modelSaveFailed"),
                                      QStringLiteral("Could not change the agent's model: %@"), {patched.error()}));
        return false;
    }
    if (m_selectedAgentDetail) {
        m_selectedAgentDetail->model = model;
        Q_EMIT selectedAgentDetailChanged();
    }
    loadAvailableAgents();
    return true;
}
