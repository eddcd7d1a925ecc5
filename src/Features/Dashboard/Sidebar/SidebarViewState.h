#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class DashboardSidebarActions;
class DashboardSidebarState;
class QQuickItem;

Q_MOC_INCLUDE("Features/Dashboard/Sidebar/DashboardSidebarActions.h")
Q_MOC_INCLUDE("Features/Dashboard/Sidebar/DashboardSidebarState.h")
Q_MOC_INCLUDE(<QQuickItem>)

// What the sidebar keeps for itself while it is shown: which chat row is
// hovered or waits for its delete confirmation, which agents are open, and
// the agent or project whose removal awaits confirmation. Shared by its parts;
// it outlives the sidebar's rows, which still read it while torn down.
class SidebarViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's composition makes it.")
    Q_PROPERTY(DashboardSidebarState *sidebarState READ sidebarState CONSTANT)
    Q_PROPERTY(DashboardSidebarActions *actions READ actions CONSTANT)
    Q_PROPERTY(QString deleteAgentConfirmId MEMBER m_deleteAgentConfirmId NOTIFY changed)
    // The project whose removal from an agent awaits confirmation, and how many chats go with it.
    Q_PROPERTY(QString removeProjectAgentId READ removeProjectAgentId NOTIFY changed)
    Q_PROPERTY(QString removeProjectId READ removeProjectId NOTIFY changed)
    Q_PROPERTY(QString removeProjectName READ removeProjectName NOTIFY changed)
    Q_PROPERTY(int removeProjectChatCount READ removeProjectChatCount NOTIFY changed)
    Q_PROPERTY(QString confirmingDeleteSessionId READ confirmingDeleteSessionId NOTIFY changed)
    Q_PROPERTY(QString hoveredSessionId READ hoveredSessionId NOTIFY changed)
    Q_PROPERTY(bool areAgentsCollapsed MEMBER m_areAgentsCollapsed NOTIFY changed)
    Q_PROPERTY(bool isPinnedSessionsExpanded MEMBER m_isPinnedSessionsExpanded NOTIFY changed)
    // Sets of agent ids, as keys.
    Q_PROPERTY(QVariantMap expandedAgentIds READ expandedAgentIds NOTIFY changed)
    Q_PROPERTY(QVariantMap fullyExpandedSessionAgents READ fullyExpandedSessionAgents NOTIFY changed)

public:
    SidebarViewState(DashboardSidebarState *sidebarState, DashboardSidebarActions *actions, QObject *parent = nullptr);

    DashboardSidebarState *sidebarState() const { return m_sidebarState; }
    DashboardSidebarActions *actions() const { return m_actions; }
    QString removeProjectAgentId() const { return m_removeProjectAgentId; }
    QString removeProjectId() const { return m_removeProjectId; }
    QString removeProjectName() const { return m_removeProjectName; }
    int removeProjectChatCount() const { return m_removeProjectChatCount; }
    QString confirmingDeleteSessionId() const { return m_confirmingDeleteSessionId; }
    QString hoveredSessionId() const { return m_hoveredSessionId; }
    QVariantMap expandedAgentIds() const { return m_expandedAgentIds; }
    QVariantMap fullyExpandedSessionAgents() const { return m_fullyExpandedSessionAgents; }

    // A pending delete confirmation or hover mark never outlives a click elsewhere.
    // Back to a new sidebar's state: each sidebar view made starts folded as
    // it always did, with nothing armed or awaiting confirmation.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void clearSessionRowState();
    // Leaving a row that is no longer the hovered one changes nothing.
    Q_INVOKABLE void updateSessionHover(const QString &sessionId, bool hovering);
    Q_INVOKABLE void armDelete(const QString &sessionId);
    Q_INVOKABLE void setAgentExpanded(const QString &agentId, bool expanded);
    Q_INVOKABLE void expandFully(const QString &agentId);
    Q_INVOKABLE void createSession(const QString &agentId);
    // Removing a project from an agent deletes the agent's chats in it, so
    // that asks first; a project without chats goes at once.
    Q_INVOKABLE void requestProjectRemoval(const QString &agentId, const QString &projectId, const QString &projectName);
    Q_INVOKABLE void confirmProjectRemoval();
    Q_INVOKABLE void cancelProjectRemoval();
    Q_INVOKABLE void confirmAgentRemoval();

Q_SIGNALS:
    void changed();
    // A right click on a chat row; the sidebar's one row menu answers it.
    void sessionMenuRequested(const QString &sessionId, const QString &title, bool isPinned, bool isArchived);
    // A right click on an agent row or a project folder row; the sidebar's one menu of each answers it.
    void agentMenuRequested(const QString &agentId, bool isRemovable);
    void projectMenuRequested(QQuickItem *row);

private:
    DashboardSidebarState *m_sidebarState;
    DashboardSidebarActions *m_actions;
    QString m_deleteAgentConfirmId;
    QString m_removeProjectAgentId;
    QString m_removeProjectId;
    QString m_removeProjectName;
    int m_removeProjectChatCount = 0;
    QString m_confirmingDeleteSessionId;
    QString m_hoveredSessionId;
    bool m_areAgentsCollapsed = false;
    bool m_isPinnedSessionsExpanded = true;
    QVariantMap m_expandedAgentIds;
    QVariantMap m_fullyExpandedSessionAgents;
};
