/*
 * Derives the sidebar's per-agent, pinned, project and general lists from one set of index views
 * and writes them into the navigation state. The per-agent lists are filtered and joined with the
 * pending chats first; the other three are cut from that result, so a chat the filter hides
 * appears in none of them. The filter, project bindings and project records are read from the
 * state during the rebuild, so they must be up to date before it runs.
 */
#include "Features/Sessions/SessionPersistence/SessionsMirror.h"

#include "Features/Sessions/State/SessionNavigationState.h"

#include <QLocale>

#include <algorithm>

namespace SessionsMirror {

namespace {

// Compares sortOrder first and the lower-cased project name second: (1, "beta"), (0, "Zoo"), (1,
// "Alpha") comes out as Zoo, Alpha, beta. Groups equal in both keep the order of their bindings.
QList<ProjectSessionGroup> orderedGroups(QList<ProjectSessionGroup> groups)
{
    const QLocale locale;
    std::stable_sort(groups.begin(), groups.end(), [&](const ProjectSessionGroup &a, const ProjectSessionGroup &b) {
        if (a.binding.sortOrder != b.binding.sortOrder)
            return a.binding.sortOrder < b.binding.sortOrder;
        return locale.toLower(a.project.displayName) < locale.toLower(b.project.displayName);
    });
    return groups;
}

void rebuildProjectSessionGroups(const SessionsByAgent &listed, SessionNavigationState &state)
{
    ProjectSessionsByAgent groupsByAgent;
    SessionsByAgent generalByAgent;
    const ProjectBindingsByAgent bindingsByAgent = state.projectBindingsByAgent();
    const ProjectsById projects = state.projectsById();

    // The union of both key sets is needed because an agent with bindings but no listed chats
    // still gets its project groups, with empty session lists.
    QSet<QString> agentIds(listed.keyBegin(), listed.keyEnd());
    for (auto it = bindingsByAgent.cbegin(); it != bindingsByAgent.cend(); ++it)
        agentIds.insert(it.key());

    // The lists keep the order of `listed`; removeIf copies a list only when it removes something.
    for (const QString &agentId : std::as_const(agentIds)) {
        QList<ChatSessionMetadata> unpinned = listed.value(agentId);
        unpinned.removeIf([](const ChatSessionMetadata &session) { return session.isPinned; });

        QList<ChatSessionMetadata> general = unpinned;
        // Only chats without any project id are general. A chat whose project is not bound to this
        // agent lands in neither a group nor the general list, though sessionsByAgent still holds
        // it.
        general.removeIf([](const ChatSessionMetadata &session) { return session.projectId.has_value(); });
        if (!general.isEmpty())
            generalByAgent.insert(agentId, general);

        QList<ProjectSessionGroup> groups;
        for (const AgentProjectBinding &binding : bindingsByAgent.value(agentId)) {
            const auto project = projects.constFind(binding.projectId);
            // A group carries a copy of the project record, so a binding whose record is unknown
            // yields no group.
            if (project == projects.cend())
                continue;
            ProjectSessionGroup group{*project, binding, {}};
            std::copy_if(unpinned.cbegin(), unpinned.cend(), std::back_inserter(group.sessions),
                         [&](const ChatSessionMetadata &session) { return session.projectId == binding.projectId; });
            groups.append(std::move(group));
        }
        if (!groups.isEmpty())
            groupsByAgent.insert(agentId, orderedGroups(std::move(groups)));
    }
    state.setProjectSessionsByAgent(groupsByAgent);
    state.setGeneralSessionsByAgent(generalByAgent);
}

} // namespace

QList<ChatSessionMetadata> orderedSessionMetadata(QList<ChatSessionMetadata> sessions)
{
    // A list already in order is returned as it came, not copied.
    if (!std::is_sorted(sessions.cbegin(), sessions.cend(), ChatSessionIndexViews::isMoreRecent))
        std::stable_sort(sessions.begin(), sessions.end(), ChatSessionIndexViews::isMoreRecent);
    return sessions;
}

PendingSessionMetadataByAgent rebuildSessionsMirror(const ChatSessionIndexViews &views,
                                                    const PendingSessionMetadataByAgent &pendingSessionMetadataByAgent,
                                                    SessionNavigationState &state)
{
    // A pending chat leaves once the index holds it; usually none is pending.
    PendingSessionMetadataByAgent pending = pendingSessionMetadataByAgent;
    if (!pending.isEmpty()) {
        QSet<QUuid> indexedIds;
        indexedIds.reserve(views.index.size());
        for (const ChatSessionMetadata &entry : views.index)
            indexedIds.insert(entry.id);
        // Matching is by chat id alone, whatever agent the index files it under. erase already
        // returns the next entry, so only the other branch advances the iterator.
        for (auto it = pending.begin(); it != pending.end();) {
            if (indexedIds.contains(it->id))
                it = pending.erase(it);
            else
                ++it;
        }
    }

    // Each agent's list is the index's, already in order: removeIf copies it
    // only when the filter leaves chats out, and a pending chat goes in at its place.
    const ChatSessionListFilter filter = state.sessionListFilter();
    const auto hidden = [filter](const ChatSessionMetadata &entry) {
        return !ChatSessionListFilters::passes(filter, entry.isArchived);
    };
    SessionsByAgent listed;
    for (auto it = views.recencyByAgent.cbegin(); it != views.recencyByAgent.cend(); ++it) {
        QList<ChatSessionMetadata> sessions = it.value();
        sessions.removeIf(hidden);
        if (!sessions.isEmpty())
            listed.insert(it.key(), sessions);
    }
    // A pending chat has to pass the same filter to be listed, but a hidden one stays in the
    // returned map and can show up after a later filter change.
    for (const ChatSessionMetadata &entry : std::as_const(pending)) {
        if (hidden(entry))
            continue;
        QList<ChatSessionMetadata> &sessions = listed[entry.agentId];
        // The binary search relies on the list being in isMoreRecent order. With updates at 30, 20
        // and 10, a pending chat updated at 25 goes in at index 1; one that ties with an entry
        // goes after it. For an agent without listed chats, operator[] has just made an empty
        // list.
        const auto place = std::upper_bound(sessions.cbegin(), sessions.cend(), entry, ChatSessionIndexViews::isMoreRecent);
        sessions.insert(place - sessions.cbegin(), entry);
    }
    state.setSessionsByAgent(listed);

    QList<ChatSessionMetadata> pinned;
    for (const QList<ChatSessionMetadata> &sessions : std::as_const(listed)) {
        std::copy_if(sessions.cbegin(), sessions.cend(), std::back_inserter(pinned),
                     [](const ChatSessionMetadata &session) { return session.isPinned; });
    }
    // The hash yields agents in no fixed order, so the joined list is sorted again across agents;
    // otherwise equal content could arrive in another order and be announced as a change.
    state.setPinnedSessions(orderedSessionMetadata(std::move(pinned)));

    rebuildProjectSessionGroups(listed, state);
    return pending;
}

} // namespace SessionsMirror
