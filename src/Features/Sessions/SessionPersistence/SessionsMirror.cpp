#include "Features/Sessions/SessionPersistence/SessionsMirror.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <QLocale>

#include <algorithm>

namespace SessionsMirror {

namespace {

bool comesFirst(const ChatSessionMetadata &a, const ChatSessionMetadata &b)
{
    if (a.updatedAt != b.updatedAt)
        return a.updatedAt > b.updatedAt;
    if (a.createdAt != b.createdAt)
        return a.createdAt > b.createdAt;
    return ChatSessionCoding::uuidText(a.id) < ChatSessionCoding::uuidText(b.id);
}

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

    QSet<QString> agentIds(listed.keyBegin(), listed.keyEnd());
    for (auto it = bindingsByAgent.cbegin(); it != bindingsByAgent.cend(); ++it)
        agentIds.insert(it.key());

    for (const QString &agentId : std::as_const(agentIds)) {
        QList<ChatSessionMetadata> unpinned = listed.value(agentId);
        unpinned.removeIf([](const ChatSessionMetadata &session) { return session.isPinned; });
        unpinned = orderedSessionMetadata(std::move(unpinned));

        QList<ChatSessionMetadata> general;
        std::copy_if(unpinned.cbegin(), unpinned.cend(), std::back_inserter(general),
                     [](const ChatSessionMetadata &session) { return !session.projectId; });
        if (!general.isEmpty())
            generalByAgent.insert(agentId, general);

        QList<ProjectSessionGroup> groups;
        for (const AgentProjectBinding &binding : bindingsByAgent.value(agentId)) {
            const auto project = projects.constFind(binding.projectId);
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
    std::stable_sort(sessions.begin(), sessions.end(), comesFirst);
    return sessions;
}

PendingSessionMetadataByAgent rebuildSessionsMirror(const QList<ChatSessionMetadata> &index,
                                                    const PendingSessionMetadataByAgent &pendingSessionMetadataByAgent,
                                                    SessionNavigationState &state)
{
    QSet<QUuid> indexedIds;
    for (const ChatSessionMetadata &entry : index)
        indexedIds.insert(entry.id);
    PendingSessionMetadataByAgent pending = pendingSessionMetadataByAgent;
    for (auto it = pending.begin(); it != pending.end();) {
        if (indexedIds.contains(it->id))
            it = pending.erase(it);
        else
            ++it;
    }

    const ChatSessionListFilter filter = state.sessionListFilter();
    SessionsByAgent listed;
    auto list = [&](const ChatSessionMetadata &entry) {
        if (ChatSessionListFilters::passes(filter, entry.isArchived))
            listed[entry.agentId].append(entry);
    };
    for (const ChatSessionMetadata &entry : index)
        list(entry);
    for (const ChatSessionMetadata &entry : std::as_const(pending))
        list(entry);
    for (auto it = listed.begin(); it != listed.end(); ++it)
        *it = orderedSessionMetadata(std::move(*it));
    state.setSessionsByAgent(listed);

    QList<ChatSessionMetadata> pinned;
    for (const QList<ChatSessionMetadata> &sessions : std::as_const(listed)) {
        std::copy_if(sessions.cbegin(), sessions.cend(), std::back_inserter(pinned),
                     [](const ChatSessionMetadata &session) { return session.isPinned; });
    }
    state.setPinnedSessions(orderedSessionMetadata(std::move(pinned)));

    rebuildProjectSessionGroups(listed, state);
    return pending;
}

} // namespace SessionsMirror
