#include "Features/Sessions/SessionPersistence/SessionsMirror.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Models/RunMergeSort.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace SessionsMirror {

namespace {

// A date as one number that orders as QDateTime does: an invalid date before every valid one.
qint64 sortKey(const QDateTime &date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// The order of orderedSessionMetadata. The dates are read once per chat
// rather than once per comparison: a sidebar may list thousands.
QList<const ChatSessionMetadata *> orderedByRecency(QList<const ChatSessionMetadata *> entries)
{
    struct Key
    {
        qint64 updated;
        qint64 created;
        const ChatSessionMetadata *entry;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(entries.size()));
    for (const ChatSessionMetadata *entry : std::as_const(entries))
        keys.push_back({sortKey(entry->updatedAt), sortKey(entry->createdAt), entry});
    RunMergeSort::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.updated != b.updated)
            return a.updated > b.updated;
        if (a.created != b.created)
            return a.created > b.created;
        return ChatSessionCoding::uuidText(a.entry->id) < ChatSessionCoding::uuidText(b.entry->id);
    });
    for (qsizetype position = 0; position < entries.size(); ++position)
        entries[position] = keys[size_t(position)].entry;
    return entries;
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

    // The lists keep the order of `listed`; removeIf copies a list only when it removes something.
    for (const QString &agentId : std::as_const(agentIds)) {
        QList<ChatSessionMetadata> unpinned = listed.value(agentId);
        unpinned.removeIf([](const ChatSessionMetadata &session) { return session.isPinned; });

        QList<ChatSessionMetadata> general = unpinned;
        general.removeIf([](const ChatSessionMetadata &session) { return session.projectId.has_value(); });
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
    QList<const ChatSessionMetadata *> entries;
    entries.reserve(sessions.size());
    for (const ChatSessionMetadata &session : std::as_const(sessions))
        entries.append(&session);
    entries = orderedByRecency(std::move(entries));
    if (std::equal(entries.cbegin(), entries.cend(), sessions.cbegin(),
                   [](const ChatSessionMetadata *entry, const ChatSessionMetadata &session) { return entry == &session; }))
        return sessions;
    QList<ChatSessionMetadata> ordered;
    ordered.reserve(sessions.size());
    for (const ChatSessionMetadata *entry : std::as_const(entries))
        ordered.append(*entry);
    return ordered;
}

PendingSessionMetadataByAgent rebuildSessionsMirror(const QList<ChatSessionMetadata> &index,
                                                    const PendingSessionMetadataByAgent &pendingSessionMetadataByAgent,
                                                    SessionNavigationState &state)
{
    // A pending chat leaves once the index holds it; usually none is pending.
    PendingSessionMetadataByAgent pending = pendingSessionMetadataByAgent;
    if (!pending.isEmpty()) {
        QSet<QUuid> indexedIds;
        indexedIds.reserve(index.size());
        for (const ChatSessionMetadata &entry : index)
            indexedIds.insert(entry.id);
        for (auto it = pending.begin(); it != pending.end();) {
            if (indexedIds.contains(it->id))
                it = pending.erase(it);
            else
                ++it;
        }
    }

    // Ordered once as a whole, then dealt out: each agent's list keeps that order.
    const ChatSessionListFilter filter = state.sessionListFilter();
    QList<const ChatSessionMetadata *> shown;
    shown.reserve(index.size() + pending.size());
    for (const ChatSessionMetadata &entry : index) {
        if (ChatSessionListFilters::passes(filter, entry.isArchived))
            shown.append(&entry);
    }
    for (const ChatSessionMetadata &entry : std::as_const(pending)) {
        if (ChatSessionListFilters::passes(filter, entry.isArchived))
            shown.append(&entry);
    }
    SessionsByAgent listed;
    // Neighbours mostly share their agent: its list is looked up once per run.
    QList<ChatSessionMetadata> *agentList = nullptr;
    const QString *agentId = nullptr;
    for (const ChatSessionMetadata *entry : orderedByRecency(std::move(shown))) {
        if (!agentId || entry->agentId != *agentId) {
            agentId = &entry->agentId;
            agentList = &listed[*agentId];
        }
        agentList->append(*entry);
    }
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
