/*
 * Checks how SessionsMirror turns the session index, plus chats not yet saved, into the lists held
 * by SessionNavigationState. A rebuild takes the index views, the pending chats and the state,
 * whose filter, project records and bindings decide what goes where; it writes the lists back to
 * the state and returns the chats still pending. The tests look at order, grouping, pending chats,
 * the sharing of list data and the notices sent.
 */
#include "Features/Sessions/SessionPersistence/SessionsMirror.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "SessionFixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace SessionFixtures;

namespace {
// Reduces entries to their ids, so a failed comparison is about which chats are listed and in what
// order.
QList<QUuid> ids(const QList<ChatSessionMetadata> &entries)
{
    QList<QUuid> result;
    for (const auto &entry : entries)
        result.append(entry.id);
    return result;
}

ProjectRecord project(const QString &id, const QString &name)
{
    ProjectRecord record;
    record.id = id;
    record.displayName = name;
    record.rootPath = QStringLiteral("/src/") + name;
    return record;
}

AgentProjectBinding binding(const QString &agentId, const QString &projectId, int sortOrder)
{
    return AgentProjectBinding{agentId, projectId, false, sortOrder, at(0)};
}
}

class tst_SessionsMirror : public QObject
{
    Q_OBJECT

private slots:
    void displayOrder()
    {
        ChatSessionMetadata newest = entry("a", 9);
        ChatSessionMetadata createdLater = entry("a", 5);
        // Ties with the two below on the first date, 5, so the creation date has to decide and the
        // later one goes first.
        createdLater.createdAt = at(3);
        ChatSessionMetadata smallId = entry("a", 5);
        // Same dates as largeId, which leaves the id as the last tie-break, smaller first.
        smallId.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000000"));
        ChatSessionMetadata largeId = entry("a", 5);
        largeId.id = QUuid::fromString(QStringLiteral("ffffffff-0000-4000-8000-000000000000"));
        // Passed in exactly the reverse of the expected order, so returning the input as it came
        // would fail.
        const QList<ChatSessionMetadata> ordered =
            SessionsMirror::orderedSessionMetadata({largeId, smallId, createdLater, newest});
        QCOMPARE(ids(ordered), (QList<QUuid>{newest.id, createdLater.id, smallId.id, largeId.id}));
    }

    void listsFollowFilterAndPinning()
    {
        SessionNavigationState state;
        ChatSessionMetadata general = entry("a", 1);
        ChatSessionMetadata pinnedInProject = entry("a", 2, true, false, QStringLiteral("P"));
        ChatSessionMetadata inProject = entry("a", 3, false, false, QStringLiteral("P"));
        // Project Q has neither record nor binding here, so this chat appears in the agent's full
        // list but neither in a group nor among the general chats.
        ChatSessionMetadata unboundProject = entry("a", 4, false, false, QStringLiteral("Q"));
        ChatSessionMetadata archivedPinned = entry("b", 5, true, true);
        ChatSessionMetadata archived = entry("b", 6, false, true);
        state.setProjectsById({{"P", project("P", "alpha")}});
        state.setProjectBindingsByAgent({{"a", {binding("a", "P", 0)}}});
        const QList<ChatSessionMetadata> index{general, pinnedInProject, inProject, unboundProject, archivedPinned, archived};

        SessionsMirror::rebuildSessionsMirror(ChatSessionIndexViews::of(index), {}, state);
        // Both chats of b are archived, so under the starting filter b gets no key at all, not an
        // empty list.
        QCOMPARE(state.sessionsByAgent().keys(), QList<QString>{"a"});
        QCOMPARE(ids(state.sessionsByAgent().value("a")),
                 (QList<QUuid>{unboundProject.id, inProject.id, pinnedInProject.id, general.id}));
        // A pinned chat leaves its project group but stays in the agent's full list above.
        QCOMPARE(ids(state.pinnedSessions()), QList<QUuid>{pinnedInProject.id});
        QCOMPARE(ids(state.generalSessionsByAgent().value("a")), QList<QUuid>{general.id});
        const QList<ProjectSessionGroup> groups = state.projectSessionsByAgent().value("a");
        QCOMPARE(groups.size(), 1);
        QCOMPARE(ids(groups.first().sessions), QList<QUuid>{inProject.id});

        state.setSessionListFilter(ChatSessionListFilter::Archived);
        SessionsMirror::rebuildSessionsMirror(ChatSessionIndexViews::of(index), {}, state);
        QCOMPARE(state.sessionsByAgent().keys(), QList<QString>{"b"});
        // The pinned chat of b shows up here and not among b's general chats, so pinning works the
        // same way under the archived filter.
        QCOMPARE(ids(state.pinnedSessions()), QList<QUuid>{archivedPinned.id});
        QCOMPARE(ids(state.generalSessionsByAgent().value("b")), QList<QUuid>{archived.id});
        // The bound project still shows, empty.
        QCOMPARE(state.projectSessionsByAgent().value("a").size(), 1);
        QVERIFY(state.projectSessionsByAgent().value("a").first().sessions.isEmpty());
    }

    void projectGroups()
    {
        SessionNavigationState state;
        state.setProjectsById({{"B", project("B", "beta")}, {"A", project("A", "Alpha")}, {"C", project("C", "gamma")}});
        // C has the lowest sort order and comes first. B and A share order 1 and are not left in
        // binding order: Alpha precedes beta. "missing" has no record and yields no group despite
        // its order 0.
        state.setProjectBindingsByAgent({{"a", {binding("a", "B", 1), binding("a", "C", 0), binding("a", "A", 1),
                                                binding("a", "missing", 0)}},
                                         {"idle", {binding("idle", "A", 0)}}});
        SessionsMirror::rebuildSessionsMirror(
            ChatSessionIndexViews::of({entry("a", 1, false, false, QStringLiteral("missing"))}), {}, state);

        QStringList order;
        for (const ProjectSessionGroup &group : state.projectSessionsByAgent().value("a"))
            order.append(group.project.displayName);
        QCOMPARE(order, (QStringList{"gamma", "Alpha", "beta"}));
        // An agent with a project and no chats gets its group and no lists.
        QCOMPARE(state.projectSessionsByAgent().value("idle").size(), 1);
        QVERIFY(!state.sessionsByAgent().contains("idle"));
        QVERIFY(!state.generalSessionsByAgent().contains("idle"));
        // A chat of a project without record is listed, but in no group and not as general.
        QCOMPARE(state.sessionsByAgent().value("a").size(), 1);
        QVERIFY(!state.generalSessionsByAgent().contains("a"));
    }

    void pendingChatIsListedUntilItReachesTheIndex()
    {
        SessionNavigationState state;
        ChatSessionMetadata pending = entry("a", 7);
        // The map key differs from the chat's own agent on purpose: the chat must be listed under
        // "a", the agent in its metadata.
        const SessionsMirror::PendingSessionMetadataByAgent pendingMap{{"stored-under-another-key", pending}};

        auto kept = SessionsMirror::rebuildSessionsMirror(ChatSessionIndexViews::of({}), pendingMap, state);
        // The returned map is what the caller still has to keep; the chat isn't in the index, so
        // it stays.
        QCOMPARE(kept, pendingMap);
        QCOMPARE(ids(state.sessionsByAgent().value("a")), QList<QUuid>{pending.id});

        state.setSessionListFilter(ChatSessionListFilter::Archived);
        SessionsMirror::rebuildSessionsMirror(ChatSessionIndexViews::of({}), pendingMap, state);
        // The filter applies to pending chats too: one that isn't archived is hidden here.
        QVERIFY(state.sessionsByAgent().isEmpty());

        state.setSessionListFilter(ChatSessionListFilter::Active);
        // Makes the indexed copy differ from the one in pendingMap, which was copied earlier, so
        // the last check shows that the index's version is listed.
        pending.messageCount = 2;
        kept = SessionsMirror::rebuildSessionsMirror(ChatSessionIndexViews::of({pending}), pendingMap, state);
        // Once the index has the chat it is no longer pending; otherwise it could be listed twice.
        QVERIFY(kept.isEmpty());
        QCOMPARE(state.sessionsByAgent().value("a"), QList<ChatSessionMetadata>{pending});
    }

    // An agent's list is the views' own when the filter leaves every chat in,
    // so thousands of chats are not copied; otherwise it is that list less the hidden ones.
    void listsShareTheViewsOfTheIndex()
    {
        SessionNavigationState state;
        const ChatSessionMetadata oldest = entry("a", 1), middle = entry("a", 2), newest = entry("a", 3);
        const ChatSessionMetadata archived = entry("b", 4, false, true), other = entry("b", 5);
        const ChatSessionIndexViews views = ChatSessionIndexViews::of({oldest, middle, archived, newest, other});

        SessionsMirror::rebuildSessionsMirror(views, {}, state);
        QCOMPARE(ids(state.sessionsByAgent().value("a")), (QList<QUuid>{newest.id, middle.id, oldest.id}));
        // isSharedWith asks whether both lists use the same data block, so an equal copy would
        // fail. It holds for a because none of its chats is archived, pinned or in a project.
        QVERIFY(state.sessionsByAgent().value("a").isSharedWith(views.recencyByAgent.value("a")));
        QVERIFY(state.generalSessionsByAgent().value("a").isSharedWith(views.recencyByAgent.value("a")));
        QCOMPARE(ids(state.sessionsByAgent().value("b")), QList<QUuid>{other.id});
        // The filter dropped the archived chat from b's list, but the view must keep both, as the
        // next rebuild uses it again.
        QCOMPARE(views.recencyByAgent.value("b").size(), 2);

        state.setSessionListFilter(ChatSessionListFilter::All);
        SessionsMirror::rebuildSessionsMirror(views, {}, state);
        // With the filter at All the archived chat returns, after the newer one: 5 before 4.
        QCOMPARE(ids(state.sessionsByAgent().value("b")), (QList<QUuid>{other.id, archived.id}));
    }

    // A chat not yet saved stands among the indexed ones at the place its dates give it.
    void pendingChatGoesInAtItsPlace()
    {
        SessionNavigationState state;
        const ChatSessionMetadata newer = entry("a", 9), older = entry("a", 3);
        const ChatSessionMetadata pending = entry("a", 5);
        const ChatSessionIndexViews views = ChatSessionIndexViews::of({older, newer});

        SessionsMirror::rebuildSessionsMirror(views, {{"a", pending}}, state);
        // The dates are 9, 5 and 3, so the pending chat lands between the two indexed ones.
        QCOMPARE(ids(state.sessionsByAgent().value("a")), (QList<QUuid>{newer.id, pending.id, older.id}));
        // The state's list may share its data with the view, so inserting must not write through
        // to it.
        QCOMPARE(ids(views.recencyByAgent.value("a")), (QList<QUuid>{newer.id, older.id}));
    }

    void emptyInputsClearEveryList()
    {
        SessionNavigationState state;
        // A single pinned chat fills the agent's full list and the pinned list, and leaves the
        // general and project lists empty.
        SessionsMirror::rebuildSessionsMirror(ChatSessionIndexViews::of({entry("a", 1, true)}), {}, state);
        // Attached after the first rebuild, so just the clearing is counted: two filled lists
        // become empty and send a notice each, the two that were empty already send none.
        QSignalSpy changes(&state, &SessionNavigationState::changed);
        SessionsMirror::rebuildSessionsMirror(ChatSessionIndexViews::of({}), {}, state);
        QVERIFY(state.sessionsByAgent().isEmpty());
        QVERIFY(state.pinnedSessions().isEmpty());
        QVERIFY(state.generalSessionsByAgent().isEmpty());
        QVERIFY(state.projectSessionsByAgent().isEmpty());
        QCOMPARE(changes.count(), 2); // only the lists that had something
    }
};

QTEST_GUILESS_MAIN(tst_SessionsMirror)
#include "tst_SessionsMirror.moc"
