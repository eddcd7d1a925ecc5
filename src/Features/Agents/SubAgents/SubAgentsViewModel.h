#pragma once

#include "Features/Agents/Core/TextBinding.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Features/Agents/SubAgents/SubAgentInfo.h"
#include "Shared/Models/ModelOption.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <optional>

class OrvaneService;

// Lists, creates and deletes the core's agents through its CLI, changes their
// models and saves their workspace files. Each page that manages agents keeps
// its own instance.
class SubAgentsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that manages agents")
    Q_PROPERTY(QList<SubAgentInfo> agents READ agents NOTIFY agentsChanged)
    Q_PROPERTY(QString expandedAgent READ expandedAgent NOTIFY expandedAgentChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    Q_PROPERTY(QString actionMessage READ actionMessage NOTIFY actionMessageChanged)
    Q_PROPERTY(QString lastActionError READ lastActionError NOTIFY lastActionErrorChanged)

public:
    // The workspace folder of an agent id, by the app's workspace rule.
    using WorkspaceResolver = std::function<QString(const QString &agentId)>;
    using ConfigWrite = std::expected<void, QString>;

    SubAgentsViewModel(OrvaneService *orvaneService, WorkspaceResolver resolveWorkspace, QSet<QString> internalAgentIds,
                       QObject *parent = nullptr);

    const SubAgentInfoList &agents() const { return m_agents; }
    QString expandedAgent() const { return m_expandedAgent; } // empty: no card expanded
    const QList<ModelOption> &availableModels() const { return m_availableModels; }
    bool isLoading() const { return m_isLoading; }
    bool isPerformingAction() const { return m_isPerformingAction; }
    QString actionMessage() const { return m_actionMessage; }
    QString lastActionError() const { return m_lastActionError; } // empty: none
    OrvaneService *orvaneService() const { return m_orvaneService; }

    QCoro::Task<void> loadAgents();
    QCoro::Task<void> loadModels();
    // False, with lastActionError set, when the agent was refused or not made.
    QCoro::Task<bool> createAgent(QString agentId, QString displayName, QString model, QString division);
    // True when the reloaded list no longer has the agent.
    QCoro::Task<bool> deleteAgent(QString agentId);
    // Changes the record only when the configuration took the model.
    bool updateModel(const QString &agentId, const QString &model);
    Q_INVOKABLE void toggleExpand(const QString &agentId);

    TextBinding binding(const QString &agentId, PersonaViewModel::FileType file);
    TextBinding bindingByName(const QString &agentId, const QString &fileName);
    // A file that could not be written keeps its unsaved edits and gives false.
    Q_INVOKABLE bool save(const QString &agentId, PersonaViewModel::FileType file);
    Q_INVOKABLE bool saveByName(const QString &agentId, const QString &fileName);

    // Readers of the CLI's agent and model lists and of the main agent's entry.
    static SubAgentInfoList parseAgentList(const std::optional<QString> &output);
    static QList<ModelOption> parseModelList(const std::optional<QString> &output);
    static std::optional<SubAgentInfo> readMainAgentFromConfig(const QString &mainWorkspace);

    // Writers of an agent's entry in the core's configuration; they re-read the
    // file, keep a ".bak" of it and write it atomically, owner-only. They fail
    // without writing when the file cannot be read or has another shape.
    static ConfigWrite patchAgentModel(const QString &configPath, const QString &agentId, const QString &model);
    static ConfigWrite patchAgentIdentity(const QString &configPath, const QString &agentId, const QString &name);

    static QString configPath();

Q_SIGNALS:
    void agentsChanged();
    void expandedAgentChanged();
    void availableModelsChanged();
    void isLoadingChanged();
    void isPerformingActionChanged();
    void actionMessageChanged();
    void lastActionErrorChanged();

private:
    QCoro::Task<SubAgentInfoList> reloadAgents();
    SubAgentInfoList agentsFromOutput(const std::optional<QString> &output) const;
    std::optional<QString> refusalOfNewId(const QString &agentId) const;
    void writeNewAgentFiles(const QString &agentId, const QString &identityName, const QString &division) const;
    SubAgentInfo *findAgent(const QString &agentId);
    // Reads empty and ignores writes when no file is given.
    TextBinding fileBinding(const QString &agentId, const SubAgentInfo::WorkspaceFile *file);
    bool saveFile(const QString &agentId, const SubAgentInfo::WorkspaceFile *file);
    void finishAction(const QString &error);

    void setAgents(const SubAgentInfoList &agents);
    void setExpandedAgent(const QString &agentId);
    void setIsLoading(bool loading);
    void setIsPerformingAction(bool performing);
    void setActionMessage(const QString &message);
    void setLastActionError(const QString &error);

    OrvaneService *m_orvaneService;
    WorkspaceResolver m_resolveWorkspace;
    QSet<QString> m_internalAgentIds;

    SubAgentInfoList m_agents;
    QString m_expandedAgent;
    QList<ModelOption> m_availableModels;
    bool m_isLoading = false;
    bool m_isPerformingAction = false;
    QString m_actionMessage;
    QString m_lastActionError;
    // Only the newest load publishes: an older one finishing later is dropped.
    quint64 m_loadGeneration = 0;
};
