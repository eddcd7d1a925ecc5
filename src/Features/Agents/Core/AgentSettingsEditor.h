#pragma once

#include "Features/Agents/Core/AgentPersonaListModel.h"
#include "Features/Agents/Core/AgentWorkspaceFilesModel.h"
#include "Features/Agents/Core/TextBinding.h"
#include "Features/Agents/Models/ModelOptionListModel.h"
#include "Features/Agents/SubAgents/SubAgentInfo.h"
#include "Shared/Models/AgentOption.h"
#include "Shared/Models/ModelOption.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The selected agent as the agent settings panel and the persona settings
// list edit it. The main window's state object owns the record and lends it
// here with its operations, so these views need nothing of the window.
class AgentSettingsEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main window's state object")
    Q_PROPERTY(bool hasAgent READ hasAgent NOTIFY agentChanged)
    Q_PROPERTY(QString agentId READ agentId NOTIFY agentChanged)
    Q_PROPERTY(QString agentName READ agentName NOTIFY agentChanged)
    Q_PROPERTY(QString agentModel READ agentModel NOTIFY agentChanged)
    Q_PROPERTY(QString workspace READ workspace NOTIFY agentChanged)
    Q_PROPERTY(QString workspaceDisplay READ workspaceDisplay NOTIFY agentChanged)
    Q_PROPERTY(QList<QString> bindingDetails READ bindingDetails NOTIFY agentChanged)
    Q_PROPERTY(AgentWorkspaceFilesModel *files READ files CONSTANT)
    Q_PROPERTY(ModelOptionListModel *models READ models CONSTANT)
    Q_PROPERTY(AgentPersonaListModel *agents READ agents CONSTANT)

public:
    struct Operations
    {
        std::function<const SubAgentInfo *()> record;
        std::function<TextBinding(const SubAgentInfo::WorkspaceFile &)> binding;
        std::function<bool(const SubAgentInfo::WorkspaceFile &)> save;
        std::function<bool(const QString &model)> updateModel;
        // Selects the agent for the whole window and loads its record from disk.
        std::function<void(const QString &agentId)> openAgent;
        std::function<void()> reloadAgents;
        std::function<void()> loadModels;
        std::function<QString(const QString &agentId)> resolveWorkspace;
    };

    // The model picker's entries are valued by `modelValues` of each model.
    AgentSettingsEditor(Operations operations, ModelOptionListModel::ValueField modelValues, QObject *parent = nullptr);

    // The owner changed the record, the agent list or the model list.
    void recordChanged();
    void setAvailableAgents(const QList<AgentOption> &agents);
    void setAvailableModels(const QList<ModelOption> &models);

    bool hasAgent() const { return m_operations.record() != nullptr; }
    QString agentId() const;
    QString agentName() const;
    QString agentModel() const;
    QString workspace() const;
    QString workspaceDisplay() const;
    QStringList bindingDetails() const;
    AgentWorkspaceFilesModel *files() const { return m_files; }
    ModelOptionListModel *models() const { return m_models; }
    AgentPersonaListModel *agents() const { return m_agents; }

    // Writes a model other than the agent's own; false when nothing was written.
    Q_INVOKABLE bool updateModel(const QString &model);
    Q_INVOKABLE void openWorkspace() const;
    Q_INVOKABLE void openAgent(const QString &agentId);
    Q_INVOKABLE void reloadAgents();
    Q_INVOKABLE void loadModels();

Q_SIGNALS:
    void agentChanged();

private:
    Operations m_operations;
    AgentWorkspaceFilesModel *m_files;
    ModelOptionListModel *m_models;
    AgentPersonaListModel *m_agents;
};
