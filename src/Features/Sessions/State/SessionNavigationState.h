#pragma once

#include "Features/Sessions/Models/AgentProjectBinding.h"
#include "Features/Sessions/Models/ChatSessionListFilter.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Models/ProjectRecord.h"
#include "Features/Sessions/Models/ProjectSessionGroup.h"
#include "Shared/Models/AgentOption.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

using SessionsByAgent = QHash<QString, QList<ChatSessionMetadata>>;
using ProjectBindingsByAgent = QHash<QString, QList<AgentProjectBinding>>;
using ProjectSessionsByAgent = QHash<QString, QList<ProjectSessionGroup>>;
using ProjectsById = QHash<QString, ProjectRecord>;
using SelectedSessionIdByAgent = QHash<QString, QUuid>;
using SessionIdSet = QSet<QUuid>;
using AgentOptionList = QList<AgentOption>;
using ChatSessionMetadataList = QList<ChatSessionMetadata>;

// Where the user is among agents and chats, and the lists the sidebar shows.
// Data only: the dashboard's operations write it, views read it.
class SessionNavigationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the session navigation view model")
    // The lists and maps below are plain C++ values that QML cannot read: lists
    // reach QML as item models (ChatSessionListModel behind a proxy), single
    // values through the accessors marked Q_INVOKABLE.
    Q_PROPERTY(QString selectedAgentId READ selectedAgentId WRITE setSelectedAgentId NOTIFY selectedAgentIdChanged)
    Q_PROPERTY(ChatSessionListFilters::ChatSessionListFilter sessionListFilter READ sessionListFilter WRITE
                   setSessionListFilter NOTIFY sessionListFilterChanged)

public:
    static constexpr const char *sessionListFilterKey = "dashboard.sessionListFilter";

    explicit SessionNavigationState(QObject *parent = nullptr);

    // While one lives, changed() is held back and then sent once, when any
    // field changed: the sidebar redraws its rows once for a whole rebuild.
    class ChangeBatch
    {
    public:
        explicit ChangeBatch(SessionNavigationState &state);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch &) = delete;
        ChangeBatch &operator=(const ChangeBatch &) = delete;

    private:
        QPointer<SessionNavigationState> m_state;
    };

    SessionsByAgent sessionsByAgent() const { return m_sessionsByAgent; }
    void setSessionsByAgent(const SessionsByAgent &value);
    ChatSessionMetadataList pinnedSessions() const { return m_pinnedSessions; }
    void setPinnedSessions(const ChatSessionMetadataList &value);
    ProjectBindingsByAgent projectBindingsByAgent() const { return m_projectBindingsByAgent; }
    void setProjectBindingsByAgent(const ProjectBindingsByAgent &value);
    ProjectSessionsByAgent projectSessionsByAgent() const { return m_projectSessionsByAgent; }
    void setProjectSessionsByAgent(const ProjectSessionsByAgent &value);
    SessionsByAgent generalSessionsByAgent() const { return m_generalSessionsByAgent; }
    void setGeneralSessionsByAgent(const SessionsByAgent &value);
    ProjectsById projectsById() const { return m_projectsById; }
    void setProjectsById(const ProjectsById &value);
    SelectedSessionIdByAgent selectedSessionIdByAgent() const { return m_selectedSessionIdByAgent; }
    void setSelectedSessionIdByAgent(const SelectedSessionIdByAgent &value);
    QString selectedAgentId() const { return m_selectedAgentId; }
    void setSelectedAgentId(const QString &value);
    SessionIdSet unreadSessionIds() const { return m_unreadSessionIds; }
    void setUnreadSessionIds(const SessionIdSet &value);
    ChatSessionListFilter sessionListFilter() const { return m_sessionListFilter; }
    void setSessionListFilter(ChatSessionListFilter value);
    AgentOptionList availableAgents() const { return m_availableAgents; }
    void setAvailableAgents(const AgentOptionList &value);

    // The chat last selected for the agent, as upper-case UUID text; empty when none.
    Q_INVOKABLE QString selectedSessionId(const QString &agentId) const;
    // Every chat some navigation list still shows, or that is an agent's selected chat.
    QSet<QUuid> listedSessionIds() const;
    // The selected agent's selected chat, when the sidebar lists it.
    std::optional<ChatSessionMetadata> selectedSessionMetadata() const;
    Q_INVOKABLE bool isUnread(const QString &sessionId) const;
    // The agent's display name; its id when the agent is not listed.
    Q_INVOKABLE QString agentName(const QString &agentId) const;
    // Empty for an unknown project.
    Q_INVOKABLE QString projectDisplayName(const QString &projectId) const;
    Q_INVOKABLE bool isProjectCollapsed(const QString &agentId, const QString &projectId) const;

Q_SIGNALS:
    void sessionsByAgentChanged();
    void pinnedSessionsChanged();
    void projectBindingsByAgentChanged();
    void projectSessionsByAgentChanged();
    void generalSessionsByAgentChanged();
    void projectsByIdChanged();
    void selectedSessionIdByAgentChanged();
    void selectedAgentIdChanged();
    void unreadSessionIdsChanged();
    void sessionListFilterChanged();
    void availableAgentsChanged();
    // After any field above changed.
    void changed();

private:
    template<typename T>
    void assign(T &field, const T &value, void (SessionNavigationState::*notify)());
    void announceChange();

    SessionsByAgent m_sessionsByAgent;
    ChatSessionMetadataList m_pinnedSessions;
    ProjectBindingsByAgent m_projectBindingsByAgent;
    ProjectSessionsByAgent m_projectSessionsByAgent;
    SessionsByAgent m_generalSessionsByAgent;
    ProjectsById m_projectsById;
    SelectedSessionIdByAgent m_selectedSessionIdByAgent;
    QString m_selectedAgentId = QStringLiteral("main");
    SessionIdSet m_unreadSessionIds;
    ChatSessionListFilter m_sessionListFilter = ChatSessionListFilter::Active;
    AgentOptionList m_availableAgents;
    int m_openBatches = 0;
    bool m_changedWhileBatched = false;
};
