#pragma once

#include "Features/Agents/Core/TextBinding.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Features/Agents/SubAgents/SubAgentInfo.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AgentSettingsEditor;

// What the selected agent's settings need of the window.
struct SelectedAgentSettingsOperations
{
    std::function<QString()> selectedAgentId;
    std::function<void(const QString &agentId)> selectAgent;
    std::function<void()> reloadAgents;
    std::function<void()> loadModels;
    std::function<void(const QString &message)> showError;
};

// The selected agent's record, workspace files and model as its settings
// panel edits them, and whether that panel is open.
class SelectedAgentSettings : public QObject
{
    Q_OBJECT

public:
    explicit SelectedAgentSettings(SelectedAgentSettingsOperations operations, QObject *parent = nullptr);

    AgentSettingsEditor *editor() const { return m_editor; }
    const std::optional<SubAgentInfo> &detail() const { return m_detail; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    // Reads the selected agent's record; an agent missing from the list keeps the previous one.
    void load();
    TextBinding binding(PersonaViewModel::FileType file);
    TextBinding bindingByName(const QString &fileName);
    bool hasPersonaFile(const QString &fileName) const;
    bool isFileDirtyByName(const QString &fileName) const;
    // A file that cannot be written keeps its unsaved edits; the error is shown.
    bool saveFile(PersonaViewModel::FileType file);
    bool saveFileByName(const QString &fileName);
    // Changes the record only when the configuration took the model; else the error is shown.
    bool updateModel(const QString &model);

Q_SIGNALS:
    void detailChanged();
    void openChanged();

private:
    TextBinding fileBinding(const SubAgentInfo::WorkspaceFile *file);
    bool save(const SubAgentInfo::WorkspaceFile *file);

    SelectedAgentSettingsOperations m_operations;
    AgentSettingsEditor *m_editor;
    std::optional<SubAgentInfo> m_detail;
    bool m_open = false;
};
