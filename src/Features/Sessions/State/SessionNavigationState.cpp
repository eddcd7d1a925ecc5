/*
 * Keeps the navigation values in plain fields and tells listeners when one of them really changes.
 * The setters all go through assign, which compares, stores, emits the field's own signal and then
 * calls announceChange. That sends changed() at once or, while a ChangeBatch is open, leaves it to
 * the last batch to close. The query methods only read the fields and answer an unknown id with an
 * empty, false or fallback value.
 */
#include "Features/Sessions/State/SessionNavigationState.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"

#include <QSettings>

#include <algorithm>
#include <utility>

// A missing or unrecognised stored filter falls back to Active. A default QSettings finds its
// storage through the application's organisation and name, so these must be set before this object
// is made. The one listed agent matches the initial m_selectedAgentId.
SessionNavigationState::SessionNavigationState(QObject *parent)
    : QObject(parent)
    , m_sessionListFilter(ChatSessionListFilters::fromRawValue(QSettings().value(QLatin1String(sessionListFilterKey)).toString())
                              .value_or(ChatSessionListFilter::Active))
    , m_availableAgents{AgentOption{QStringLiteral("main"), QStringLiteral("main"), {}, {}, {}, {}}}
{
}

SessionNavigationState::ChangeBatch::ChangeBatch(SessionNavigationState &state)
    : m_state(&state)
{
    // A count instead of a flag lets batches nest: an inner one that closes does not release the
    // outer one's hold.
    ++state.m_openBatches;
}

SessionNavigationState::ChangeBatch::~ChangeBatch()
{
    // The order of the tests matters: the state may have been destroyed during the batch, then the
    // count must drop in every other case, and only the last batch reads and clears the flag. With
    // two nested batches the count goes 2, 1, 0 and changed() is sent at 0.
    if (!m_state || --m_state->m_openBatches > 0 || !std::exchange(m_state->m_changedWhileBatched, false))
        return;
    emit m_state->changed();
}

template<typename T>
void SessionNavigationState::assign(T &field, const T &value, void (SessionNavigationState::*notify)())
{
    // An equal value emits nothing, so writing the same lists again causes no redraw.
    if (field == value)
        return;
    field = value;
    // The field is stored before this signal, so slots read the new value. It goes out even while
    // a batch is open; only changed() is held back.
    emit(this->*notify)();
    announceChange();
}

void SessionNavigationState::announceChange()
{
    if (m_openBatches > 0)
        m_changedWhileBatched = true;
    else
        emit changed();
}

void SessionNavigationState::setSessionsByAgent(const SessionsByAgent &value)
{
    assign(m_sessionsByAgent, value, &SessionNavigationState::sessionsByAgentChanged);
}

void SessionNavigationState::setPinnedSessions(const ChatSessionMetadataList &value)
{
    assign(m_pinnedSessions, value, &SessionNavigationState::pinnedSessionsChanged);
}

void SessionNavigationState::setProjectBindingsByAgent(const ProjectBindingsByAgent &value)
{
    assign(m_projectBindingsByAgent, value, &SessionNavigationState::projectBindingsByAgentChanged);
}

void SessionNavigationState::setProjectSessionsByAgent(const ProjectSessionsByAgent &value)
{
    assign(m_projectSessionsByAgent, value, &SessionNavigationState::projectSessionsByAgentChanged);
}

void SessionNavigationState::setGeneralSessionsByAgent(const SessionsByAgent &value)
{
    assign(m_generalSessionsByAgent, value, &SessionNavigationState::generalSessionsByAgentChanged);
}

void SessionNavigationState::setProjectsById(const ProjectsById &value)
{
    assign(m_projectsById, value, &SessionNavigationState::projectsByIdChanged);
}

void SessionNavigationState::setSelectedSessionIdByAgent(const SelectedSessionIdByAgent &value)
{
    assign(m_selectedSessionIdByAgent, value, &SessionNavigationState::selectedSessionIdByAgentChanged);
}

void SessionNavigationState::setSelectedAgentId(const QString &value)
{
    assign(m_selectedAgentId, value, &SessionNavigationState::selectedAgentIdChanged);
}

void SessionNavigationState::setUnreadSessionIds(const SessionIdSet &value)
{
    assign(m_unreadSessionIds, value, &SessionNavigationState::unreadSessionIdsChanged);
}

// Stores the value in memory only. The session lists keep their old content until
// rebuildSessionsMirror runs again with the new filter.
void SessionNavigationState::setSessionListFilter(ChatSessionListFilter value)
{
    assign(m_sessionListFilter, value, &SessionNavigationState::sessionListFilterChanged);
}

void SessionNavigationState::setAvailableAgents(const AgentOptionList &value)
{
    assign(m_availableAgents, value, &SessionNavigationState::availableAgentsChanged);
}

QString SessionNavigationState::selectedSessionId(const QString &agentId) const
{
    const auto found = m_selectedSessionIdByAgent.constFind(agentId);
    // A null stored id is treated like a missing one, so callers see a single "nothing selected"
    // result.
    return found == m_selectedSessionIdByAgent.cend() || found->isNull() ? QString() : ChatSessionCoding::uuidText(*found);
}

std::optional<ChatSessionMetadata> SessionNavigationState::selectedSessionMetadata() const
{
    const auto sessionId = m_selectedSessionIdByAgent.constFind(m_selectedAgentId);
    if (sessionId == m_selectedSessionIdByAgent.cend())
        return std::nullopt;
    const QList<ChatSessionMetadata> sessions = m_sessionsByAgent.value(m_selectedAgentId);
    // The selected chat can be absent from the agent's list, for instance when the filter hides
    // it; the result is then empty although a chat is selected.
    const auto found = std::find_if(sessions.cbegin(), sessions.cend(),
                                    [&](const ChatSessionMetadata &meta) { return meta.id == *sessionId; });
    if (found == sessions.cend())
        return std::nullopt;
    return *found;
}

bool SessionNavigationState::isUnread(const QString &sessionId) const
{
    // Text that is no valid UUID parses to a null id, which is never reported as unread.
    const QUuid id = QUuid::fromString(sessionId);
    return !id.isNull() && m_unreadSessionIds.contains(id);
}

QString SessionNavigationState::agentName(const QString &agentId) const
{
    for (const AgentOption &agent : m_availableAgents) {
        if (agent.id == agentId)
            return agent.name.isEmpty() ? agentId : agent.name;
    }
    return agentId;
}

QString SessionNavigationState::projectDisplayName(const QString &projectId) const
{
    return m_projectsById.value(projectId).displayName;
}

bool SessionNavigationState::isProjectCollapsed(const QString &agentId, const QString &projectId) const
{
    // A project without a binding for this agent counts as expanded.
    for (const AgentProjectBinding &binding : m_projectBindingsByAgent.value(agentId)) {
        if (binding.projectId == projectId)
            return binding.isCollapsed;
    }
    return false;
}

// The set absorbs repeats, such as a pinned chat that is also in its agent's list. Selected ids
// are added separately because the filter may keep those chats out of every list. The general
// lists need no pass: the mirror cuts them from the sessionsByAgent lists.
QSet<QUuid> SessionNavigationState::listedSessionIds() const
{
    QSet<QUuid> ids;
    for (const QUuid &id : m_selectedSessionIdByAgent)
        ids.insert(id);
    for (const QList<ChatSessionMetadata> &sessions : m_sessionsByAgent) {
        for (const ChatSessionMetadata &session : sessions)
            ids.insert(session.id);
    }
    for (const ChatSessionMetadata &session : m_pinnedSessions)
        ids.insert(session.id);
    for (const QList<ProjectSessionGroup> &groups : m_projectSessionsByAgent) {
        for (const ProjectSessionGroup &group : groups) {
            for (const ChatSessionMetadata &session : group.sessions)
                ids.insert(session.id);
        }
    }
    return ids;
}
