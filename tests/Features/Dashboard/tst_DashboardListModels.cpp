/*
 * Puts the dashboard's list models through one shared check of keyed refreshes, then tests a row
 * limit and a last-row flag on their own. A factory function makes a model under a given owner and
 * returns a probe: the model, a function that turns plain key and text rows into the model's own
 * type, and the roles that read both back. Probes may also say which rows are shown or how a key
 * is spelled. The test table holds factories rather than models, so each run starts with a new
 * model that its owner deletes.
 */
#include "Features/Dashboard/SessionDetails/SessionActivityListModel.h"
#include "Features/Dashboard/Sidebar/RowLimitProxyModel.h"
#include "Features/Dashboard/Sidebar/SidebarAgentListModel.h"
#include "Features/Dashboard/Sidebar/SidebarProjectListModel.h"
#include "Features/Dashboard/Window/SessionTitleUserMessageListModel.h"
#include "KeyedListModelCheck.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A name-based id: the same key gives the same id at each call. A row therefore keeps its identity
// from one refresh to the next, and the expected key can be worked out again; random ids would
// make each refresh look like a wholly new list.
QUuid messageId(const QString &key)
{
    return QUuid::createUuidV5(QUuid(), key);
}

// Fills in the id and the content and keeps the order. The role is not set, so the models fed here
// get messages with their default role.
QList<ChatMessage> userMessages(const QList<KeyedRow> &rows)
{
    QList<ChatMessage> messages;
    for (const KeyedRow &row : rows) {
        ChatMessage message;
        message.id = messageId(row.key);
        message.content = row.text;
        messages.append(message);
    }
    return messages;
}

KeyedListModelProbe sidebarProjects(QObject *owner)
{
    auto *model = new SidebarProjectListModel(owner);
    // The feeding function holds a plain pointer to the model, so the probe may be used only while
    // `owner` lives.
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<ProjectSessionGroup> groups;
                for (const KeyedRow &row : rows) {
                    ProjectSessionGroup group;
                    group.project.id = row.key;
                    group.project.displayName = row.text;
                    groups.append(group);
                }
                model->setGroups(groups);
            },
            SidebarProjectListModel::ProjectIdRole, SidebarProjectListModel::DisplayNameRole};
}

KeyedListModelProbe sidebarAgents(QObject *owner)
{
    auto *model = new SidebarAgentListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<AgentOption> agents;
                for (const KeyedRow &row : rows)
                    agents.append(AgentOption{row.key, row.text, {}, {}, {}, {}});
                model->setAgents(agents);
            },
            SidebarAgentListModel::AgentIdRole, SidebarAgentListModel::NameRole};
}

// The first two rows only, as the sidebar cuts an agent's chats.
KeyedListModelProbe firstRowsOfAgents(QObject *owner)
{
    // Takes over the agents' probe and swaps only the model that is looked at. Rows are still fed
    // to the source, and the changes are watched through the proxy, which is read with the same
    // roles.
    KeyedListModelProbe probe = sidebarAgents(owner);
    auto *firstRows = new RowLimitProxyModel(owner);
    firstRows->setLimit(2);
    firstRows->setSourceModel(probe.model);
    probe.model = firstRows;
    // Tells the check what to expect after the cut: rows a, b, c become a, b. `mid` stops at the
    // end of the list, so a single row stays a single row.
    probe.shown = [](const QList<KeyedRow> &rows) { return rows.mid(0, 2); };
    return probe;
}

// The activity tab lists the newest message first, so it is fed the rows backwards.
KeyedListModelProbe sessionActivity(QObject *owner)
{
    auto *model = new SessionActivityListModel(owner);
    KeyedListModelProbe probe{model,
                              [model](const QList<KeyedRow> &rows) {
                                  QList<ChatMessage> messages = userMessages(rows);
                                  // Undoes the model's own reversal: rows a, b are fed as b, a and
                                  // shown as a, b again, so the check can compare them in the
                                  // order it gave.
                                  std::reverse(messages.begin(), messages.end());
                                  model->setMessages(messages);
                              },
                              SessionActivityListModel::MessageIdRole, SessionActivityListModel::SubtitleRole};
    // The model shows the text of the derived id and not the raw key, so the expected key goes
    // through the same two conversions.
    probe.keyText = [](const QString &key) { return ChatMessage::uuidText(messageId(key)); };
    return probe;
}

KeyedListModelProbe titleUserMessages(QObject *owner)
{
    auto *model = new SessionTitleUserMessageListModel(owner);
    KeyedListModelProbe probe{model, [model](const QList<KeyedRow> &rows) { model->setMessages(userMessages(rows)); },
                              SessionTitleUserMessageListModel::MessageIdRole,
                              SessionTitleUserMessageListModel::TextRole};
    // Same ids as in the activity list, but spelled here without braces.
    probe.keyText = [](const QString &key) { return messageId(key).toString(QUuid::WithoutBraces); };
    return probe;
}

// Reads one flag per row from top to bottom, so that a test can compare the whole column at once;
// an empty model gives an empty list.
QList<bool> lastFlags(const QAbstractItemModel &model)
{
    QList<bool> flags;
    for (int row = 0; row < model.rowCount(); ++row)
        flags.append(model.index(row, 0).data(SessionTitleUserMessageListModel::IsLastRole).toBool());
    return flags;
}

} // namespace

class tst_DashboardListModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyedRefreshes_data()
    {
        QTest::addColumn<KeyedListModelFactory>("factory");
        // The explicit conversion is needed because a test column accepts exactly its declared
        // type, and a bare function name is not that.
        QTest::newRow("sidebar projects") << KeyedListModelFactory(sidebarProjects);
        QTest::newRow("sidebar agents") << KeyedListModelFactory(sidebarAgents);
        QTest::newRow("first rows of a list") << KeyedListModelFactory(firstRowsOfAgents);
        QTest::newRow("session activity") << KeyedListModelFactory(sessionActivity);
        QTest::newRow("title user messages") << KeyedListModelFactory(titleUserMessages);
    }

    void keyedRefreshes()
    {
        QFETCH(KeyedListModelFactory, factory);
        // Owns whatever the factory makes and is destroyed on leaving the function, after the
        // check has finished with the probe.
        QObject owner;
        checkKeyedRefreshes(factory(&owner));
    }

    // Raising or lifting the cap adds and drops rows at the end, never resets.
    void rowLimitFollowsItsLimit()
    {
        // Declared before the proxy, so that the source outlives it.
        SidebarAgentListModel agents;
        QList<AgentOption> options;
        for (const QString &id : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s})
            options.append(AgentOption{id, id, {}, {}, {}, {}});
        agents.setAgents(options);
        RowLimitProxyModel firstRows;
        // Attached before the source is set, so the tester follows that step and each limit change
        // after it, and fails the test when the model's signals and row counts disagree.
        QAbstractItemModelTester tester(&firstRows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        firstRows.setSourceModel(&agents);
        // Attached after the source is set, so only resets caused by the limit changes are
        // counted.
        QSignalSpy resets(&firstRows, &QAbstractItemModel::modelReset);
        // Without a limit set, all five rows show.
        QCOMPARE(firstRows.rowCount(), 5);
        QCOMPARE(firstRows.hiddenCount(), 0);

        firstRows.setLimit(2);
        QCOMPARE(firstRows.rowCount(), 2);
        QCOMPARE(firstRows.hiddenCount(), 3);
        QCOMPARE(firstRows.index(1, 0).data(SidebarAgentListModel::AgentIdRole).toString(), u"b"_s);
        // A limit above the row count shows everything, and the hidden count stops at 0 instead of
        // going to 5 - 8.
        firstRows.setLimit(8);
        QCOMPARE(firstRows.rowCount(), 5);
        QCOMPARE(firstRows.hiddenCount(), 0);
        // Zero is a real limit that hides all five rows; a negative value, as below, means no
        // limit.
        firstRows.setLimit(0);
        QCOMPARE(firstRows.rowCount(), 0);
        QCOMPARE(firstRows.hiddenCount(), 5);
        firstRows.setLimit(-1);
        QCOMPARE(firstRows.rowCount(), 5);
        QCOMPARE(resets.count(), 0);
    }

    // The divider under a message depends on its place: a new last message moves it.
    void lastMessageFlagFollowsAppends()
    {
        SessionTitleUserMessageListModel messages;
        QAbstractItemModelTester tester(&messages, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const KeyedRow a{QStringLiteral("a"), QStringLiteral("one")};
        const KeyedRow b{QStringLiteral("b"), QStringLiteral("two")};
        messages.setMessages(userMessages({a}));
        // Attached after the first message is in, so the signals seen come from the refreshes that
        // follow.
        QSignalSpy changes(&messages, &QAbstractItemModel::dataChanged);

        messages.setMessages(userMessages({a, b}));
        QCOMPARE(lastFlags(messages), QList<bool>({false, true}));
        // Message a keeps its text but is no longer last, so its row has to announce the flag. The
        // first signal argument is the top row changed and the third the list of roles. Other
        // signals may come as well, hence a search rather than an exact count.
        QVERIFY(std::any_of(changes.cbegin(), changes.cend(), [](const QList<QVariant> &signal) {
            return signal.at(0).value<QModelIndex>().row() == 0
                && signal.at(2).value<QList<int>>().contains(SessionTitleUserMessageListModel::IsLastRole);
        }));

        // The same two messages swapped: the flag stays with the last place and does not travel
        // with b.
        messages.setMessages(userMessages({b, a}));
        QCOMPARE(lastFlags(messages), QList<bool>({false, true}));
    }
};

QTEST_GUILESS_MAIN(tst_DashboardListModels)
#include "tst_DashboardListModels.moc"
