#pragma once

#include "Core/Command/ServiceStatus.h"
#include "Pages/DashboardTab.h"
#include "Features/Sessions/Models/ChatSessionListFilter.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AccountManagers;
class BudgetMonitor;
class ChatSessionListModel;
class ChatSessionNavigator;
class DashboardViewModel;
class OrvaneService;
class QTimer;
class SessionNavigationViewModel;
class TaskActivityState;
class SidebarAgentListModel;
class SidebarProjectListModel;
class SettingsShortcutMenuViewModel;

Q_MOC_INCLUDE("Features/Sessions/ViewModels/ChatSessionListModel.h")
Q_MOC_INCLUDE("Features/Dashboard/Sidebar/SidebarAgentListModel.h")
Q_MOC_INCLUDE("Features/Dashboard/Sidebar/SidebarProjectListModel.h")
Q_MOC_INCLUDE("Features/Settings/Shortcut/SettingsShortcutMenuViewModel.h")

// What the sidebar draws, read from the dashboard: the page, the selected
// agent and chats, the chat marks, the list filter and the service state.
// The sidebar only reads it; every change goes through DashboardSidebarActions.
class DashboardSidebarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DashboardTabs::DashboardTab selectedTab READ selectedTab NOTIFY changed)
    Q_PROPERTY(QString selectedAgentId READ selectedAgentId NOTIFY changed)
    Q_PROPERTY(ChatSessionListFilters::ChatSessionListFilter sessionListFilter READ sessionListFilter NOTIFY changed)
    Q_PROPERTY(ServiceStatusType::Value serviceStatus READ serviceStatus NOTIFY changed)
    // Empty while the service runs.
    Q_PROPERTY(QString serviceFailureReason READ serviceFailureReason NOTIFY changed)
    Q_PROPERTY(QString serviceVersion READ serviceVersion NOTIFY changed)
    Q_PROPERTY(bool hasPinnedSessions READ hasPinnedSessions NOTIFY changed)
    // False while the chats are still being read: no list is known to be empty yet.
    Q_PROPERTY(bool sessionsRestored READ sessionsRestored NOTIFY changed)
    Q_PROPERTY(SidebarAgentListModel *agents READ agents CONSTANT)
    // The settings shortcut menu over the budget snapshots and the signed-in identity's billing.
    Q_PROPERTY(SettingsShortcutMenuViewModel *settingsShortcut READ settingsShortcut CONSTANT)
    Q_PROPERTY(ChatSessionListModel *sessionList READ sessionList NOTIFY sourcesChanged)
    // Changes with every change of the dashboard; bindings over the Q_INVOKABLE marks read it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // Moves every half minute, so row ages stay current.
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)

public:
    using Clock = std::function<QDateTime()>;

    // What the sidebar reads; without a dashboard it shows nothing.
    struct Sources
    {
        DashboardViewModel *dashboard = nullptr;
        SessionNavigationViewModel *navigation = nullptr;
        ChatSessionNavigator *sessions = nullptr;
        TaskActivityState *tasks = nullptr;
        OrvaneService *service = nullptr;
        BudgetMonitor *budgets = nullptr;
        AccountManagers *accounts = nullptr;
    };

    explicit DashboardSidebarState(QObject *parent = nullptr);

    void setSources(const Sources &sources);

    void setClock(Clock clock, const QTimeZone &zone);

    DashboardTab selectedTab() const;
    QString selectedAgentId() const;
    ChatSessionListFilter sessionListFilter() const;
    ServiceStatusType::Value serviceStatus() const;
    QString serviceFailureReason() const;
    QString serviceVersion() const;
    bool hasPinnedSessions() const;
    bool sessionsRestored() const;
    SidebarAgentListModel *agents() const { return m_agents; }
    SettingsShortcutMenuViewModel *settingsShortcut() const { return m_settingsShortcut; }
    ChatSessionListModel *sessionList() const;
    QDateTime now() const { return m_clock(); }
    int revision() const { return m_revision; }

    // The chat is the one shown: chat page, its agent selected, and it that agent's chat.
    Q_INVOKABLE bool isSessionOpen(const QString &sessionId, const QString &agentId) const;
    Q_INVOKABLE bool isExecuting(const QString &sessionId) const;
    // Unread and not the open chat.
    Q_INVOKABLE bool isUnread(const QString &sessionId, const QString &agentId) const;
    Q_INVOKABLE bool hasSelectedSession(const QString &agentId) const;
    Q_INVOKABLE QString agentName(const QString &agentId) const;
    Q_INVOKABLE bool isAgentListed(const QString &agentId) const;
    // The row age of `date` seen at `now` (bind to the `now` property to keep it current).
    Q_INVOKABLE QString shortRelative(const QDateTime &date, const QDateTime &now) const;
    // The row's hover help: its message count and how long ago it changed, in the app's language.
    Q_INVOKABLE QString rowHelp(qint64 messageCount, const QDateTime &updatedAt, const QDateTime &now) const;
    Q_INVOKABLE SidebarProjectListModel *projects(const QString &agentId);

Q_SIGNALS:
    void changed();
    void nowChanged();
    void sourcesChanged();

private:
    void follow();
    void refresh();
    void followAccount();
    void refreshSettingsShortcut();

    QPointer<DashboardViewModel> m_viewModel;
    Sources m_sources;
    QList<QPointer<QObject>> m_followed;
    SidebarAgentListModel *m_agents;
    SettingsShortcutMenuViewModel *m_settingsShortcut;
    QList<QPointer<QObject>> m_followedAccount;
    QHash<QString, SidebarProjectListModel *> m_projects;
    QTimer *m_tick;
    Clock m_clock;
    QTimeZone m_zone;
    int m_revision = 0;
};
