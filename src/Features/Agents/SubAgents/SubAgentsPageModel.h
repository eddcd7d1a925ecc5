#pragma once

#include "Features/Agents/Core/AgentSettingsEditor.h"
#include "Features/Agents/Models/ModelOptionListModel.h"
#include "Features/Agents/SubAgents/SubAgentListModel.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

// What the agents page and the create sheet call: one SubAgentsViewModel
// with its list as an item model, the expanded agent's editor and the
// create sheet's model entries. Outcomes come back as signals.
class SubAgentsPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for one showing of an agents view")
    Q_PROPERTY(SubAgentsViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(SubAgentListModel *agents READ agents CONSTANT)
    Q_PROPERTY(AgentSettingsEditor *detail READ detail CONSTANT)
    Q_PROPERTY(ModelOptionListModel *createModels READ createModels CONSTANT)
    Q_PROPERTY(int agentCount READ agentCount NOTIFY agentCountChanged)
    Q_PROPERTY(int cardRowCount READ cardRowCount NOTIFY agentCountChanged)
    Q_PROPERTY(int expandedRow READ expandedRow NOTIFY expandedRowChanged)

public:
    explicit SubAgentsPageModel(SubAgentsViewModel *viewModel, QObject *parent = nullptr);

    SubAgentsViewModel *viewModel() const { return m_viewModel; }
    SubAgentListModel *agents() const { return m_agents; }
    AgentSettingsEditor *detail() const { return m_detail; }
    ModelOptionListModel *createModels() const { return m_createModels; }
    int agentCount() const { return int(m_viewModel->agents().size()); }
    int cardRowCount() const;
    // The row holding the expanded agent's card; -1 when none is expanded or listed.
    int expandedRow() const;

    // Loads the agents, then the models.
    Q_INVOKABLE void load();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadModels();
    Q_INVOKABLE void toggle(const QString &agentId);
    Q_INVOKABLE void createAgent(const QString &typedId, const QString &displayName, const QString &model,
                                 const QString &division);
    Q_INVOKABLE void deleteAgent(const QString &agentId);

    Q_INVOKABLE QString normalizedId(const QString &text) const;
    Q_INVOKABLE bool isIdValid(const QString &text) const;
    Q_INVOKABLE QString modelShortName(const QString &model) const;

Q_SIGNALS:
    void agentCountChanged();
    void expandedRowChanged();
    // The shown name is the display name, or the id when none was given.
    void agentCreated(const QString &agentId, const QString &shownName);
    void createFailed(const QString &error);
    void agentDeleted(const QString &name);
    void deleteFailed(const QString &error);

private:
    QCoro::Task<> runLoad();
    QCoro::Task<> runCreate(QString agentId, QString displayName, QString model, QString division);
    QCoro::Task<> runDelete(QString agentId, QString name);
    const SubAgentInfo *expandedRecord() const;
    void agentsChanged();

    SubAgentsViewModel *m_viewModel;
    SubAgentListModel *m_agents;
    AgentSettingsEditor *m_detail;
    ModelOptionListModel *m_createModels;
};
