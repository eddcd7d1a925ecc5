#pragma once

#include "Shared/Models/AgentOption.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ChatRuntimeState;
class ChatSessionNavigator;
class CoreModelTable;
class DashboardViewModel;
class ModelPickerOptionListModel;
class OrvaneService;
class SelectedAgentSettings;
class SessionNavigationState;
class SkillsViewModel;
class SessionActivityListModel;
class SessionSkillListModel;
class SidebarAgentListModel;

Q_MOC_INCLUDE("Features/Chat/Composer/ModelPickerOptionListModel.h")
Q_MOC_INCLUDE("Features/Dashboard/SessionDetails/SessionActivityListModel.h")
Q_MOC_INCLUDE("Features/Dashboard/SessionDetails/SessionSkillListModel.h")
Q_MOC_INCLUDE("Features/Dashboard/Sidebar/SidebarAgentListModel.h")

// What the session details side panel shows of the dashboard: the current
// agent and chat, their figures and the chat's recent activity. The panel
// keeps only its tab and whether it is expanded, the latter across restarts.
class SessionDetailsPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the window's composition")
    Q_PROPERTY(PanelTab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(SidebarAgentListModel *agents READ agents CONSTANT)
    Q_PROPERTY(SessionActivityListModel *activity READ activity CONSTANT)
    Q_PROPERTY(ModelPickerOptionListModel *modelOptions READ modelOptions CONSTANT)
    Q_PROPERTY(QString selectedAgentId READ selectedAgentId NOTIFY changed)
    Q_PROPERTY(bool hasCurrentAgent READ hasCurrentAgent NOTIFY changed)
    Q_PROPERTY(QString agentName READ agentName NOTIFY changed)
    Q_PROPERTY(QString agentDescription READ agentDescription NOTIFY changed)
    Q_PROPERTY(QString currentAgentModel READ currentAgentModel NOTIFY changed)
    Q_PROPERTY(QString resolvedDefaultModel READ resolvedDefaultModel NOTIFY changed)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY changed)
    Q_PROPERTY(QString createdText READ createdText NOTIFY changed)
    Q_PROPERTY(QString sessionShortId READ sessionShortId NOTIFY changed)
    Q_PROPERTY(QString uptimeCompact READ uptimeCompact NOTIFY uptimeChanged)
    Q_PROPERTY(QString uptimeText READ uptimeText NOTIFY uptimeChanged)
    Q_PROPERTY(SessionSkillListModel *skills READ skills CONSTANT)
    // "—" before the core counted any skill, else ready/total.
    Q_PROPERTY(QString skillsFigure READ skillsFigure NOTIFY skillsChanged)
    // One state at a time: loading, no skills, or the count of the listed ones.
    Q_PROPERTY(bool skillsLoading READ skillsLoading NOTIFY skillsChanged)
    Q_PROPERTY(bool skillsEmpty READ skillsEmpty NOTIFY skillsChanged)
    Q_PROPERTY(QString skillsCountText READ skillsCountText NOTIFY skillsChanged)
    // The list shows only the first skills; empty when it shows them all.
    Q_PROPERTY(QString viewAllSkillsText READ viewAllSkillsText NOTIFY skillsChanged)

public:
    enum PanelTab { Details, Logs };
    Q_ENUM(PanelTab)

    static constexpr const char *expandedKey = "sessionDetailsPanel.expanded";

    // What the panel reads and drives; without a dashboard it shows nothing.
    struct Sources
    {
        QPointer<DashboardViewModel> dashboard;
        SessionNavigationState *navigation = nullptr;
        ChatRuntimeState *chat = nullptr;
        ChatSessionNavigator *sessions = nullptr;
        CoreModelTable *models = nullptr;
        SelectedAgentSettings *selectedAgent = nullptr;
        SkillsViewModel *skills = nullptr;
        OrvaneService *service = nullptr;
    };

    explicit SessionDetailsPanelModel(const Sources &sources, QObject *parent = nullptr);
    ~SessionDetailsPanelModel() override;

    PanelTab tab() const { return m_tab; }
    void setTab(PanelTab tab);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    SidebarAgentListModel *agents() const { return m_agents; }
    SessionActivityListModel *activity() const { return m_activity; }
    // The agent's model picker: the default, an unlisted configured model,
    // then every model the settings offer.
    ModelPickerOptionListModel *modelOptions() const { return m_modelOptions; }
    SessionSkillListModel *skills() const { return m_skills; }
    QString skillsFigure() const;
    bool skillsLoading() const;
    bool skillsEmpty() const;
    QString skillsCountText() const;
    QString viewAllSkillsText() const;

    QString selectedAgentId() const;
    bool hasCurrentAgent() const { return currentAgent().has_value(); }
    // The agent's name, else the selected id.
    QString agentName() const;
    // The agent's description, else the fallback text.
    QString agentDescription() const;
    QString currentAgentModel() const;
    QString resolvedDefaultModel() const;
    int messageCount() const;
    QString createdText() const;
    QString sessionShortId() const;
    QString uptimeCompact() const { return formatUptimeCompact(uptimeSeconds()); }
    QString uptimeText() const { return formatUptime(uptimeSeconds()); }

    // Empties the selected agent's conversation, creating its entry when absent.
    Q_INVOKABLE void clearConversation();
    // Selects another agent; choosing the selected one changes nothing.
    Q_INVOKABLE void selectAgent(const QString &agentId);
    Q_INVOKABLE void editAgent();
    // A pick that differs from the agent's model writes it (empty: the
    // default model); following the agent's model writes nothing.
    Q_INVOKABLE void pickAgentModel(const QString &model);
    // Loads, one after another, the model lists, the default model and the
    // installed skills that are still missing; the panel calls it each time it is shown.
    Q_INVOKABLE void loadMissingData();
    Q_INVOKABLE void showSkillsPage();

    static QString formatUptimeCompact(double seconds);
    static QString formatUptime(double seconds);
    static QString shortId(const QUuid &id);
    static QString resolvedDefaultModel(const QString &defaultModel);

Q_SIGNALS:
    void tabChanged();
    void expandedChanged();
    void changed();
    void uptimeChanged();
    void skillsChanged();

private:
    std::optional<AgentOption> currentAgent() const;
    std::optional<QUuid> openSessionId() const;
    void connectSources();
    void refreshModelOptions();
    QCoro::Task<> loadMissingModels();
    void refresh();
    void connectSkills();
    SkillsViewModel *installedSkills() const;
    void refreshSkills();
    double uptimeSeconds() const;

    Sources m_sources;
    PanelTab m_tab = Details;
    bool m_expanded = true;
    SidebarAgentListModel *m_agents;
    SessionActivityListModel *m_activity;
    ModelPickerOptionListModel *m_modelOptions;
    SessionSkillListModel *m_skills;
};
