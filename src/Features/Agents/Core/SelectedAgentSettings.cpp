/*
 * Holds the selected agent's record in memory and hands it to the settings editor through
 * callbacks, so the editor and the bindings work on the same copy. load() fills the record,
 * bindings change its texts, and save() writes one text to the workspace folder. Changes to the
 * record are announced by detailChanged, which is wired to the editor's recordChanged(). Until a
 * first load() succeeds there is no record: bindings read as empty text and file saves return
 * false.
 */
#include "Features/Agents/Core/SelectedAgentSettings.h"

#include "Features/Agents/Core/AgentConfigEntry.h"
#include "Features/Agents/Core/AgentSettingsEditor.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Core/WorkspaceTextFile.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"
#include "Localization/I18n.h"
#include "Platform/ConsoleLog.h"

#include <QJsonObject>
#include <QPointer>

SelectedAgentSettings::SelectedAgentSettings(SelectedAgentSettingsOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
    AgentSettingsEditor::Operations editing;
    // Points into m_detail, whose contents load() replaces, so the record is looked up on each
    // call instead of being kept.
    editing.record = [this]() -> const SubAgentInfo * { return m_detail ? &*m_detail : nullptr; };
    editing.binding = [this](const SubAgentInfo::WorkspaceFile &file) { return fileBinding(&file); };
    editing.save = [this](const SubAgentInfo::WorkspaceFile &file) { return save(&file); };
    editing.updateModel = [this](const QString &model) { return updateModel(model); };
    // The selection has to come first, because load() asks for the selected agent's id.
    editing.openAgent = [this](const QString &agentId) {
        m_operations.selectAgent(agentId);
        load();
    };
    editing.reloadAgents = [this] { m_operations.reloadAgents(); };
    editing.loadModels = [this] { m_operations.loadModels(); };
    editing.resolveWorkspace = [](const QString &agentId) { return AgentWorkspaceLocator::resolve(agentId); };
    m_editor = new AgentSettingsEditor(std::move(editing), ModelOptionListModel::ValueField::RuntimeId, this);
    connect(this, &SelectedAgentSettings::detailChanged, m_editor, &AgentSettingsEditor::recordChanged);
}

void SelectedAgentSettings::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged();
}

void SelectedAgentSettings::load()
{
    const QString agentId = m_operations.selectedAgentId();
    std::optional<QJsonObject> entry = AgentConfigEntry::find(SubAgentsViewModel::configPath(), agentId);
    // "main" may be absent from the list and then gets a record built from an empty entry. For
    // another agent the record is left as it was and no signal is sent.
    if (!entry && agentId != QLatin1StringView("main")) {
        ConsoleLog("AgentSettings").info(QStringLiteral("loadSelectedAgentDetail: agent %1 not found in agents.list").arg(agentId));
        return;
    }
    m_detail = AgentConfigEntry::record(agentId, entry.value_or(QJsonObject()), AgentWorkspaceLocator::resolve(agentId));
    Q_EMIT detailChanged();
}

TextBinding SelectedAgentSettings::binding(PersonaViewModel::FileType file)
{
    return fileBinding(SubAgentInfo::corePersonaFile(file));
}

TextBinding SelectedAgentSettings::bindingByName(const QString &fileName)
{
    return fileBinding(SubAgentInfo::optionalPersonaFile(fileName));
}

// Accepts a null file, which the lookups by name may pass on; such a binding reads as empty and
// ignores writes. Each call checks the record again, so a binding made before load() starts
// working once a record is there.
TextBinding SelectedAgentSettings::fileBinding(const SubAgentInfo::WorkspaceFile *file)
{
    // The guarded pointer turns the binding into a no-op if it outlives this object.
    QPointer<SelectedAgentSettings> self(this);
    return TextBinding{
        [self, file]() -> QString {
            if (!self || !file || !self->m_detail)
                return {};
            return *self->m_detail.*file->content;
        },
        [self, file](const QString &text) {
            // Setting an equal text stops here without a signal, which keeps a two-way bound
            // editor from echoing its own change endlessly.
            if (!self || !file || !self->m_detail || *self->m_detail.*file->content == text)
                return;
            *self->m_detail.*file->content = text;
            Q_EMIT self->detailChanged();
        },
    };
}

// True while either the current or the original text is not empty, the same test the file list
// uses to show an optional file.
bool SelectedAgentSettings::hasPersonaFile(const QString &fileName) const
{
    const SubAgentInfo::WorkspaceFile *file = SubAgentInfo::optionalPersonaFile(fileName);
    if (!file || !m_detail)
        return false;
    return !(*m_detail.*file->content).isEmpty() || !(*m_detail.*file->original).isEmpty();
}

bool SelectedAgentSettings::isFileDirtyByName(const QString &fileName) const
{
    const SubAgentInfo::WorkspaceFile *file = SubAgentInfo::optionalPersonaFile(fileName);
    return file && m_detail && m_detail->isDirty(*file);
}

bool SelectedAgentSettings::saveFile(PersonaViewModel::FileType file)
{
    return save(SubAgentInfo::corePersonaFile(file));
}

bool SelectedAgentSettings::saveFileByName(const QString &fileName)
{
    return save(SubAgentInfo::optionalPersonaFile(fileName));
}

// Writes the current text first and marks it as the original only on success, so a failed write
// leaves the edit pending. An unknown file, a missing record or an empty workspace path returns
// false without showing an error.
bool SelectedAgentSettings::save(const SubAgentInfo::WorkspaceFile *file)
{
    if (!file || !m_detail || m_detail->workspace.isEmpty())
        return false;
    SubAgentInfo &detail = *m_detail;
    const auto written = WorkspaceTextFile::write(detail.workspace, file->name, detail.*file->content);
    if (!written) {
        m_operations.showError(I18n::format(QStringLiteral("agentSettings.saveFailed"),
                                            QStringLiteral("Could not save %@: %@"), {QString(file->name), written.error()}));
        return false;
    }
    // From here the original equals the content, and the signal below lets views see the saved
    // state before the agent list is reloaded.
    detail.*file->original = detail.*file->content;
    Q_EMIT detailChanged();
    m_operations.reloadAgents();
    return true;
}

// Patches the configuration on disk before the record in memory, so a failed patch leaves both the
// record and the agent list alone.
bool SelectedAgentSettings::updateModel(const QString &model)
{
    const auto patched =
        SubAgentsViewModel::patchAgentModel(SubAgentsViewModel::configPath(), m_operations.selectedAgentId(), model);
    if (!patched) {
        m_operations.showError(I18n::format(QStringLiteral("agentSettings.modelSaveFailed"),
                                            QStringLiteral("Could not change the agent's model: %@"), {patched.error()}));
        return false;
    }
    // The model can be changed without a loaded record; then only the configuration is written and
    // the list reloaded.
    if (m_detail) {
        m_detail->model = model;
        Q_EMIT detailChanged();
    }
    m_operations.reloadAgents();
    return true;
}
