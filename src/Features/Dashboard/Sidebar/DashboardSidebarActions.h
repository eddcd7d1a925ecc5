#pragma once

#include "Pages/DashboardTab.h"
#include "Features/Sessions/Models/ChatSessionListFilter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AccountManagers;
class BudgetMonitor;
class ChatSessionNavigator;
class DashboardViewModel;
class DashboardWindowState;
class OrvaneService;
class ProjectFolders;
class SessionNavigationState;
class SidebarAgentOperations;

// Everything the sidebar asks for. Chat, project and agent operations go to
// the dashboard view model; what the window around the sidebar shows (search,
// rename, create agent, settings, dialogs) is announced as a request signal.
class DashboardSidebarActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // What the actions drive; without a dashboard they do nothing.
    struct Targets
    {
        DashboardViewModel *dashboard = nullptr;
        SessionNavigationState *navigation = nullptr;
        ChatSessionNavigator *sessions = nullptr;
        ProjectFolders *projects = nullptr;
        DashboardWindowState *windowState = nullptr;
        OrvaneService *service = nullptr;
        BudgetMonitor *budgets = nullptr;
        AccountManagers *accounts = nullptr;
    };

    explicit DashboardSidebarActions(QObject *parent = nullptr);

    void setTargets(const Targets &targets);

    Q_INVOKABLE void selectAgentChat(const QString &agentId);
    Q_INVOKABLE void createNewSession();
    Q_INVOKABLE void openGlobalSessionSearch();
    Q_INVOKABLE void selectTab(DashboardTabs::DashboardTab tab);
    Q_INVOKABLE void createSessionForAgent(const QString &agentId);
    Q_INVOKABLE void createSessionForProject(const QString &agentId, const QString &projectId);
    Q_INVOKABLE void switchSessionInAgent(const QString &sessionId, const QString &agentId);
    Q_INVOKABLE void switchSessionGlobally(const QString &sessionId);
    Q_INVOKABLE void togglePinSession(const QString &sessionId);
    Q_INVOKABLE void deleteSession(const QString &sessionId);
    Q_INVOKABLE void archiveSession(const QString &sessionId);
    Q_INVOKABLE void unarchiveSession(const QString &sessionId);
    Q_INVOKABLE void setSessionListFilter(ChatSessionListFilters::ChatSessionListFilter filter);
    // Asks the window for a target file; exportSessionTo writes it.
    Q_INVOKABLE void exportSession(const QString &sessionId);
    // The dialogs answer with URLs; only local files are written or bound.
    Q_INVOKABLE void exportSessionTo(const QString &sessionId, const QUrl &target);
    Q_INVOKABLE void toggleProjectCollapse(const QString &agentId, const QString &projectId);
    Q_INVOKABLE void revealProjectInFinder(const QString &projectId);
    Q_INVOKABLE void removeProject(const QString &projectId, const QString &agentId);
    // How many of the agent's saved chats removing the project from it deletes.
    Q_INVOKABLE int projectChatCount(const QString &projectId, const QString &agentId) const;
    // Asks the window for a folder; attachProjectFolder binds it.
    Q_INVOKABLE void openProject(const QString &agentId);
    Q_INVOKABLE void attachProjectFolder(const QUrl &folder, const QString &agentId);
    Q_INVOKABLE void requestCreateAgent();
    // After the create sheet made an agent: lists it, then selects it on the chat page shortly after.
    Q_INVOKABLE void selectCreatedAgent(const QString &agentId);
    Q_INVOKABLE void requestRenameSession(const QString &sessionId, const QString &title);
    Q_INVOKABLE void renameSession(const QString &sessionId, const QString &title);
    Q_INVOKABLE void openSettingsSection(const QString &section);
    Q_INVOKABLE void removeAgent(const QString &agentId);
    // Budgets when none are loaded, key billing when none is, then keeps the
    // billing figure for the signed-in identity.
    Q_INVOKABLE void loadSettingsShortcutData();

Q_SIGNALS:
    void globalSessionSearchRequested();
    void createAgentRequested();
    void renameRequested(const QString &sessionId, const QString &title);
    void exportRequested(const QString &sessionId, const QString &proposedFileName);
    void projectFolderRequested(const QString &agentId);
    void settingsSectionRequested(const QString &section);
    void agentCreated(const QString &agentId);

private:
    QCoro::Task<> runRemoveAgent(QString agentId);

    QPointer<DashboardViewModel> m_viewModel;
    Targets m_targets;
    SidebarAgentOperations *m_agentOperations = nullptr;
};
