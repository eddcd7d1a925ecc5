/*
 * Checks how messages, live stream states and run phases become the rows of the chat timeline,
 * from the data up to QML. ChatTimelineSnapshot builds the rows from scratch and serves as the
 * yardstick; the list model reaches the same rows by small changes, and the tests compare the two
 * and count the signals it sends. FedTimeline adds the feed that carries changes of the chat state
 * into the model. The rest covers the snapshot cache, the reversed model for the bottom-to-top
 * view and the log lines written when a chat is switched.
 */
#include "ChatTestDoubles.h"
#include "Features/Chat/Models/ChatTimelineScrollTarget.h"
#include "Features/Chat/Models/ChatTimelineSnapshotCache.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/ChatTimelineFeed.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Chat/Views/ChatRenderObservation.h"
#include "Features/Chat/Views/ReversedRowsModel.h"
#include "Features/Markdown/MarkdownSyntax.h"

#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Pulls in the statically linked QML module, so that the engine can resolve "import
// Zorvath.Features.Chat" further down.
Q_IMPORT_QML_PLUGIN(ZorvathFeaturesChatPlugin)

namespace {

using Status = ChatMessage::TaskStatus;
using P = ChatRunPhase::Case;

// A new id on every call: a test that needs the same message twice has to keep it, since a second
// call with the same text makes another row.
ChatMessage message(ChatMessage::ChatRole role, const QString &content, Status status = Status::completed)
{
    ChatMessage m;
    m.id = QUuid::createUuid();
    m.role = role;
    m.content = content;
    m.taskStatus = status;
    return m;
}

ChatMessage user(const QString &content) { return message(ChatMessage::ChatRole::user, content); }
ChatMessage reply(const QString &content, Status status = Status::completed)
{
    return message(ChatMessage::ChatRole::assistant, content, status);
}

ChatRunPresentationState run(P phase) { return {ChatRunPhase::of(phase), false}; }

ChatTimelineSnapshot build(const QList<ChatMessage> &messages, const QHash<QUuid, ChatActiveStreamState> &streams = {},
                           const QHash<QUuid, ChatRunPresentationState> &runs = {},
                           const std::optional<QString> &root = std::nullopt)
{
    return ChatTimelineSnapshot::build(messages, streams, runs, std::nullopt, false, root);
}

const QString kAgent = QStringLiteral("main");

// A timeline fed from the chat controller's state, checked by the model tester.
struct FedTimeline
{
    // The messages are in place before the feed learns its agent, so a spy created after
    // construction counts just what the test does later.
    explicit FedTimeline(const QList<ChatMessage> &messages)
    {
        chat.runtimeState()->setMessages(kAgent, messages);
        feed.setAgentId(kAgent);
    }

    ChatRuntimeState &runtime() { return *chat.runtimeState(); }
    QList<ChatMessage> messages() { return runtime().messages(kAgent); }

    // The order matters. The view model takes its links from the dashboard, and the feed holds
    // pointers to the view model's states and to the model, so these have to be built first and
    // destroyed last.
    FakeDashboard dashboard;
    ChatViewModel chat{dashboard.links()};
    ChatTimelineListModel model;
    ChatTimelineFeed feed{chat.runtimeState(), chat.taskState(), &model};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// Reads a row through its whole list of roles, so a comparison before and after also finds a
// change in a role the test did not think of.
QVariantMap rowData(const ChatTimelineListModel &model, int row)
{
    QVariantMap values;
    const auto names = model.roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        values.insert(QString::fromLatin1(it.value()), model.index(row).data(it.key()));
    return values;
}

// The model after incremental changes shows what a full rebuild shows.
void compareWithRebuild(const ChatTimelineListModel &model, const QList<ChatMessage> &messages,
                        const QHash<QUuid, ChatActiveStreamState> &streams,
                        const QHash<QUuid, ChatRunPresentationState> &runs = {})
{
    const ChatTimelineSnapshot snapshot = build(messages, streams, runs);
    QCOMPARE(model.rowCount(), snapshot.messageRows.size() + snapshot.loadingRows.size());
    // The model keeps one mixed list while the snapshot keeps messages and loading rows apart. Two
    // counters walk the snapshot's lists, so the order within each list is compared as well.
    qsizetype nextMessage = 0;
    qsizetype nextLoading = 0;
    for (const ChatTimelineListModel::Row &row : model.rows()) {
        if (row.isLoading)
            QCOMPARE(row.loading, snapshot.loadingRows.at(nextLoading++));
        else
            QCOMPARE(row.message, snapshot.messageRows.at(nextMessage++));
    }
}

QSet<int> rolesOf(const QList<QVariant> &dataChanged)
{
    // The arguments of dataChanged are the first index, the last index and the roles. The order of
    // the roles means nothing, hence the set.
    const auto roles = dataChanged.at(2).value<QList<int>>();
    return QSet<int>(roles.cbegin(), roles.cend());
}

} // namespace

class tst_ChatTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyChat()
    {
        const auto snapshot = build({});
        QVERIFY(snapshot.messageRows.isEmpty() && snapshot.loadingRows.isEmpty());
        // With no message to name, scrolling to the bottom uses a fixed anchor.
        QCOMPARE(ChatTimelineScrollTarget::bottomAnchorId({}), QStringLiteral("chatBottom"));
    }

    void justSentTurnWaitsThenStreams()
    {
        const ChatMessage question = user("hi");
        const ChatMessage pending = reply("", Status::loading);
        // An empty loading reply without a stream state is shown as a waiting row, not as an empty
        // bubble.
        auto snapshot = build({question, pending});
        QCOMPARE(snapshot.messageRows.size(), 1);
        QCOMPARE(snapshot.loadingRows.size(), 1);
        QCOMPARE(snapshot.loadingRows.first().id, pending.id);
        // The anchor is built from the waiting reply's id in upper case and without braces; it has
        // to match the row's own id text for scrolling to find it.
        QCOMPARE(ChatTimelineScrollTarget::bottomAnchorId({question, pending}),
                 QStringLiteral("loading-") + pending.id.toString(QUuid::WithoutBraces).toUpper());

        // The stream state's text is still empty. Its presence alone turns the waiting row into a
        // streaming draft.
        snapshot = build({question, pending}, {{pending.id, {pending.id, "", {}}}});
        QCOMPARE(snapshot.messageRows.size(), 2);
        QVERIFY(snapshot.loadingRows.isEmpty());
        QVERIFY(snapshot.messageRows.last().isStreamingDraft);

        // An attachment is content too: a loading reply without text or stream then gets a message
        // row.
        ChatMessage withAttachment = pending;
        withAttachment.attachments = {QUrl::fromLocalFile("/tmp/a.png")};
        QCOMPARE(build({withAttachment}).messageRows.size(), 1);
    }

    void streamStateDrivesVisibleTextAndEvents()
    {
        // The stored text differs from the live one, to show that the stream state wins for both
        // the content and the visible content.
        ChatMessage streaming = reply("stored", Status::loading);
        const QList<ChatActivityEvent> events{ChatActivityEvent(ChatActivityEvent::Kind::readFiles, 1, QStringList{"a"}, 0)};
        const auto row = build({streaming}, {{streaming.id, {streaming.id, "live", events}}}).messageRows.first();
        QCOMPARE(row.content, QStringLiteral("live"));
        QCOMPARE(row.visibleContent, QStringLiteral("live"));
        QCOMPARE(row.activityEvents, events);
        QVERIFY(!row.allowsRichMarkdown);
    }

    // Formulas and tables are costly to lay out, so rich rendering is kept for six replies. Of the
    // seven settled ones here, number 0 is the oldest and loses out. The loading table at the end
    // takes none of the six places, or number 1 would have lost its own.
    void onlySixNewestRichRepliesAndOnlySettledOnes()
    {
        QList<ChatMessage> messages;
        for (int i = 0; i < 7; ++i)
            messages.append(reply(QStringLiteral("$$x_%1$$").arg(i)));
        messages.append(reply("<table><tr><td>1</td></tr></table>", Status::loading));
        auto rows = build(messages).messageRows;
        QVERIFY(!rows[0].allowsRichMarkdown); // seventh-newest
        for (int i = 1; i < 7; ++i)
            QVERIFY(rows[i].allowsRichMarkdown);
        QVERIFY(!rows[7].allowsRichMarkdown); // still loading

        // A run that is still reconciling makes its reply unsettled even though the message says
        // completed. A run that has completed changes nothing.
        rows = build(messages, {}, {{messages[6].id, run(P::reconciling)}, {messages[5].id, run(P::completed)}}).messageRows;
        QVERIFY(!rows[6].allowsRichMarkdown);
        QVERIFY(rows[5].allowsRichMarkdown);
    }

    void fileReferencesOnlyForSettledReplies()
    {
        TestHome home;
        home.writeFile("ws/report.md", "x");
        const std::optional<QString> root = home.filePath("ws");
        const ChatMessage answer = reply("wrote report.md");
        const ChatMessage question = user("report.md?");
        const QStringList found{home.filePath("ws/report.md")};

        // A settled reply has no run or a completed one. While a run is streaming or reconciling
        // its text may still change, so no files are looked up for it.
        QCOMPARE(build({answer}, {}, {}, root).messageRows.first().fileReferences, found);
        QCOMPARE(build({answer}, {}, {{answer.id, run(P::completed)}}, root).messageRows.first().fileReferences, found);
        QVERIFY(build({answer}, {}, {{answer.id, run(P::streaming)}}, root).messageRows.first().fileReferences.isEmpty());
        QVERIFY(build({answer}, {}, {{answer.id, run(P::reconciling)}}, root).messageRows.first().fileReferences.isEmpty());
        // The file exists, but names in the user's own messages are not turned into references.
        QVERIFY(build({question}, {}, {}, root).messageRows.first().fileReferences.isEmpty());
    }

    // The rows read together share their file lookups; a row read after the
    // rows changed sees a file written meanwhile.
    void listModelFileReferencesSeeFilesWrittenSinceTheRowsChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("reply appended") << "append";
        QTest::newRow("reply rewritten") << "replace";
        QTest::newRow("chat switched") << "reset";
    }
    void listModelFileReferencesSeeFilesWrittenSinceTheRowsChanged()
    {
        QFETCH(QString, change);
        TestHome home;
        home.writeFile("ws/old.md", "x");
        using Model = ChatTimelineListModel;
        Model model;
        model.setWorkspaceRootPath(home.filePath("ws"));
        const ChatMessage question = user("what changed?");
        ChatMessage answer = reply("see old.md, new.md is next");
        model.reset({question, answer}, {}, {});
        // This read fills the shared lookups while new.md does not exist yet. Without it the check
        // at the end would hold even if an old miss were remembered.
        QCOMPARE(model.index(1).data(Model::FileReferencesRole).toStringList(), QStringList{home.filePath("ws/old.md")});

        home.writeFile("ws/new.md", "x");
        answer.content = QStringLiteral("wrote new.md");
        if (change == QLatin1String("append"))
            model.appendMessage(reply(answer.content));
        else if (change == QLatin1String("replace"))
            model.replaceMessage(answer);
        else
            model.reset({user("again"), reply(answer.content)}, {}, {});
        // The last row is 2 after appending and 1 after replacing or resetting; in all three cases
        // it holds the reply that names new.md.
        const int last = model.rowCount() - 1;
        QCOMPARE(model.index(last).data(Model::FileReferencesRole).toStringList(), QStringList{home.filePath("ws/new.md")});
    }

    void cacheHonoursTailAndReuses()
    {
        QList<ChatMessage> messages;
        for (int i = 0; i < 5; ++i)
            messages.append(user(QString::number(i)));
        ChatTimelineSnapshotCache cache;
        ChatTimelineSnapshotCache::Inputs inputs{messages, 2, std::nullopt, {}, {}, std::nullopt, false};
        const ChatTimelineSnapshot *first = &cache.snapshot(inputs);
        // A tail of 2 out of the messages 0 to 4 keeps 3 and 4.
        QCOMPARE(first->messageRows.size(), 2);
        QCOMPARE(first->messageRows.first().content, QStringLiteral("3"));
        QCOMPARE(&cache.snapshot(inputs), first);
        inputs.tailLimit = 10;
        QCOMPARE(cache.snapshot(inputs).messageRows.size(), 5);

        inputs.highlightedMessageId = messages[1].id;
        // Copied on purpose: the cache returns a reference, and the next call may change what it
        // refers to.
        const auto dark = cache.snapshot(inputs);
        inputs.highlightedMessageFlashOn = true;
        const auto lit = cache.snapshot(inputs);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(lit.messageRows[i] == dark.messageRows[i], i != 1);
        QVERIFY(lit.messageRows[1].isJumpHighlighted);
    }

    void richContentDetection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rich");
        QTest::newRow("display math") << "$$a^2$$" << true;
        QTest::newRow("inline math") << "area is $\\pi r^2$ here" << true;
        // Two dollar signs in one line are not enough for a formula, or prices would be set as
        // mathematics.
        QTest::newRow("prices") << "costs $5 and $6" << false;
        QTest::newRow("begin") << "\\begin{align}" << true;
        // Upper case and a space after the bracket are still taken as a tag.
        QTest::newRow("html table") << "< TABLE>" << true;
        // The word starts with "tr", the name of a table tag. The name has to end there to count.
        QTest::newRow("html-ish word") << "<trident>" << false;
        QTest::newRow("plain") << "hello" << false;
    }
    void richContentDetection()
    {
        QFETCH(QString, text);
        QFETCH(bool, rich);
        QCOMPARE(MarkdownSyntax::containsMathSyntax(text) || MarkdownSyntax::containsHtmlBlockTag(text), rich);
    }

    // update() gets the complete inputs each time and has to find the difference itself. The spies
    // show how it passes that on to a view, and the tester watches that the signals and the rows
    // agree.
    void listModelUpdatesRowsInPlace()
    {
        ChatTimelineListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        const ChatMessage question = user("q");
        ChatMessage pending = reply("", Status::loading);
        ChatTimelineSnapshotCache::Inputs inputs{{question, pending}, std::nullopt, std::nullopt, {}, {}, std::nullopt, false};
        model.update(inputs);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.index(1).data(ChatTimelineListModel::IsLoadingRowRole).toBool());
        QCOMPARE(resets.count(), 1); // a chat first shown is built in one reset
        resets.clear();

        // Three texts make three changes of row 1. The first of them also turns the waiting row
        // into a message, in place and not by removing and inserting.
        for (const char *text : {"He", "Hello", "Hello!"}) {
            inputs.activeStreamStatesByMessageId[pending.id] = {pending.id, QString::fromLatin1(text), {}};
            model.update(inputs);
        }
        QCOMPARE(changes.count(), 3);
        for (const auto &change : changes) {
            QCOMPARE(change.at(0).toModelIndex().row(), 1);
            QCOMPARE(change.at(1).toModelIndex().row(), 1);
        }
        QCOMPARE(model.index(1).data(ChatTimelineListModel::VisibleContentRole).toString(), QStringLiteral("Hello!"));

        inputs.messages.append(user("next"));
        model.update(inputs);
        QCOMPARE(inserts.count(), 1);
        // The first argument of rowsInserted is the parent; the next is the first new row, 2,
        // behind the two already there.
        QCOMPARE(inserts.first().at(1).toInt(), 2);

        inputs.messages.removeFirst();
        model.update(inputs);
        QCOMPARE(model.rowCount(), 2);
        // With the question gone the streaming reply moves up from row 1 to row 0.
        QCOMPARE(model.index(0).data(ChatTimelineListModel::IdRole).toString(), ChatMessage::uuidText(pending.id));

        std::reverse(inputs.messages.begin(), inputs.messages.end());
        model.update(inputs);
        // The spy was cleared after the first build, so this counts the updates since then:
        // together, the change of order included, they cost one reset.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.index(1).data(ChatTimelineListModel::IdRole).toString(), ChatMessage::uuidText(pending.id));
    }

    void streamedDeltaChangesOneRowAndNamesItsRoles()
    {
        const ChatMessage pending = reply("", Status::loading);
        FedTimeline timeline({user("q1"), reply("a1 with $$x$$"), user("q2"), pending});
        QSignalSpy changes(&timeline.model, &QAbstractItemModel::dataChanged);
        QCOMPARE(timeline.model.index(3).data(ChatTimelineListModel::KindRole).toInt(), int(ChatTimelineRowKind::Loading));

        // The first text turns the waiting row into the streaming reply.
        timeline.chat.updateActiveStreamState(pending.id, QStringLiteral("He"), {});
        QCOMPARE(changes.count(), 1);
        // The kind changes with the first text, so it has to be among the roles or a view would
        // keep the waiting row's delegate.
        QVERIFY(rolesOf(changes.first()).contains(ChatTimelineListModel::KindRole));
        QCOMPARE(timeline.model.index(3).data(ChatTimelineListModel::KindRole).toInt(),
                 int(ChatTimelineRowKind::AssistantMessage));

        // The rows above the streaming one, in full, to show after the next delta that they have
        // not changed.
        QList<QVariantMap> before;
        for (int row = 0; row < 3; ++row)
            before.append(rowData(timeline.model, row));
        changes.clear();
        timeline.chat.updateActiveStreamState(pending.id, QStringLiteral("Hello"), {});
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 3);
        QCOMPARE(changes.first().at(1).toModelIndex().row(), 3);
        // Naming the two text roles keeps a view from reading the costly ones, such as the file
        // references, again for each delta.
        QCOMPARE(rolesOf(changes.first()),
                 (QSet<int>{ChatTimelineListModel::ContentRole, ChatTimelineListModel::VisibleContentRole}));
        QCOMPARE(timeline.model.index(3).data(ChatTimelineListModel::VisibleContentRole).toString(), QStringLiteral("Hello"));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(rowData(timeline.model, row), before.at(row));

        const QList<ChatActivityEvent> events{ChatActivityEvent(ChatActivityEvent::Kind::ranCommands, 1, {"ls"}, 0)};
        changes.clear();
        // The text is the same as before and just the events are new, so their role is the one
        // named.
        timeline.chat.updateActiveStreamState(pending.id, QStringLiteral("Hello"), events);
        QCOMPARE(rolesOf(changes.first()), QSet<int>{ChatTimelineListModel::ActivityEventsRole});
        const QVariantList shown = timeline.model.index(3).data(ChatTimelineListModel::ActivityEventsRole).toList();
        QCOMPARE(shown.size(), 1);
        // The title is composed from the kind and the count, with the singular for 1.
        QCOMPARE(shown.first().toMap().value("title").toString(), QStringLiteral("Ran 1 command"));
        compareWithRebuild(timeline.model, timeline.messages(), timeline.runtime().activeStreamStatesByMessageId());
    }

    void matchesAFullRebuildAfterEveryChange()
    {
        // Questions are at the even rows and rich replies at the odd ones up to 15, with the
        // waiting reply at 16. Of the eight rich replies the six newest are at 5 to 15, so row 3
        // is the first one left out.
        QList<ChatMessage> chat;
        for (int i = 0; i < 8; ++i)
            chat << user(QStringLiteral("q%1").arg(i)) << reply(QStringLiteral("answer $$x_%1$$").arg(i));
        const ChatMessage pending = reply("", Status::loading);
        chat << pending;
        FedTimeline timeline(chat);
        ChatRuntimeState &runtime = timeline.runtime();
        const auto check = [&] {
            compareWithRebuild(timeline.model, timeline.messages(), runtime.activeStreamStatesByMessageId());
        };
        check();

        runtime.updateActiveStreamState(pending.id, QStringLiteral("draft"), {});
        check();
        // The newest rich reply turns plain: the seventh-newest moves up into the six.
        ChatMessage plain = chat[15];
        plain.content = QStringLiteral("plain now");
        timeline.chat.updateMessage(plain.id, plain.content, Status::completed, kAgent, std::nullopt, {});
        check();
        QVERIFY(timeline.model.rows()[3].message.allowsRichMarkdown);
        // A new rich reply at the end takes a place again: it and the rows 5 to 13 make six, and
        // row 3 drops out.
        runtime.appendMessage(kAgent, reply("<table><tr><td>1</td></tr></table>"));
        check();
        QVERIFY(!timeline.model.rows()[3].message.allowsRichMarkdown);
        // Between these two calls the reply is loading without a stream, so it is shortly a
        // waiting row again before it settles.
        runtime.removeActiveStreamState(pending.id);
        timeline.chat.updateMessage(pending.id, QStringLiteral("done $$y$$"), Status::completed, kAgent, std::nullopt, {});
        check();
        QList<ChatMessage> withOlder{user("older"), reply("older $$z$$")};
        // Two rows put in front move the later ones by two, so whatever positions the model
        // remembers have to move with them.
        runtime.setMessages(kAgent, withOlder + timeline.messages());
        check();

        ChatRunState reconciling;
        reconciling.identity = {pending.id, kAgent, QUuid::createUuid()};
        reconciling.phase = ChatRunPhase::of(P::reconciling);
        // No message changes here. The feed has to notice the run in the task state and pass its
        // phase on to the row.
        timeline.chat.taskState()->registerRun(reconciling);
        compareWithRebuild(timeline.model, timeline.messages(), {}, {{pending.id, run(P::reconciling)}});
        QVERIFY(!timeline.model.rows().at(timeline.model.rowOf(pending.id)).message.allowsRichMarkdown);
    }

    void olderHistoryInsertsOnceAndChatSwitchResetsOnce()
    {
        QList<ChatMessage> recent{user("q"), reply("a")};
        FedTimeline timeline(recent);
        QSignalSpy inserts(&timeline.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&timeline.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&timeline.model, &QAbstractItemModel::modelReset);

        QList<ChatMessage> older;
        for (int i = 0; i < 50; ++i)
            older.append(user(QString::number(i)));
        timeline.runtime().setMessages(kAgent, older + recent);
        // Fifty messages arrive as one insertion of rows 0 to 49, which a view can take without
        // losing its place. The last reply moves from row 1 to 50 + 1 = 51.
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(inserts.first().at(1).toInt(), 0);
        QCOMPARE(inserts.first().at(2).toInt(), 49);
        QCOMPARE(timeline.model.rowOf(recent.last().id), 51);

        // The feed still shows the first agent, so messages for another one leave its 52 rows
        // alone.
        timeline.runtime().setMessages(QStringLiteral("other"), {user("elsewhere")});
        QCOMPARE(timeline.model.rowCount(), 52);
        timeline.feed.setAgentId(QStringLiteral("other"));
        timeline.runtime().setMessages(QStringLiteral("other"), {user("x"), user("y")});
        // One reset for the switch to the other agent and one for its new list, which has no
        // message in common with the row shown before. Nothing is patched row by row.
        QCOMPARE(resets.count(), 2);
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(removals.count(), 0);
        QCOMPARE(timeline.model.index(1).data(ChatTimelineListModel::ContentRole).toString(), QStringLiteral("y"));
    }

    void tailLimitKeepsTheNewestRows()
    {
        ChatTimelineListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTailLimit(2);
        // Three messages with a limit of 2: "0" is left out from the start and the rich reply is
        // at row 0.
        model.reset({user("0"), reply("$$1$$"), user("2")}, {}, {});
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.index(0).data(ChatTimelineListModel::AllowsRichMarkdownRole).toBool());
        // The rich reply leaves the tail: the row it had is gone, nothing refers to it.
        model.appendMessage(user("3"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0).data(ChatTimelineListModel::ContentRole).toString(), QStringLiteral("2"));
        // The tail is now "3" and this reply. It is rich, although the earlier rich reply left the
        // tail while it held a place.
        model.appendMessage(reply("$$4$$"));
        QVERIFY(model.index(1).data(ChatTimelineListModel::AllowsRichMarkdownRole).toBool());
    }

    void qmlReadsRowKindsAsEnums()
    {
        ChatTimelineListModel model;
        model.reset({user("hi"), reply("", Status::loading)}, {}, {});
        QQmlEngine engine;
        // The delegate's model is looked up by this name, so the property has to be set before the
        // component is created.
        engine.rootContext()->setContextProperty(QStringLiteral("timeline"), &model);
        QQmlComponent component(&engine);
        // An Instantiator creates plain objects without a window, which suits a test without a
        // GUI. The required properties are filled from the model's roles, and the comparisons hold
        // just when QML knows the enums by name.
        component.setData(R"(
            import QtQml
            import QtQml.Models
            import Zorvath.Features.Chat
            Instantiator {
                model: timeline
                delegate: QtObject {
                    required property int kind
                    required property var taskStatus
                    readonly property bool isUser: kind === ChatTimelineRowKind.UserMessage
                    readonly property bool isLoading: kind === ChatTimelineRowKind.Loading
                    readonly property bool completed: taskStatus === ChatTimelineListModel.TaskStatus.Completed
                }
            })", QUrl());
        std::unique_ptr<QObject> rows(component.create());
        QVERIFY2(rows, qPrintable(component.errorString()));
        QObject *first = nullptr;
        QObject *second = nullptr;
        // The Instantiator has no public C++ class, so its method is called by name.
        QVERIFY(QMetaObject::invokeMethod(rows.get(), "objectAt", Q_RETURN_ARG(QObject *, first), Q_ARG(int, 0)));
        QVERIFY(QMetaObject::invokeMethod(rows.get(), "objectAt", Q_RETURN_ARG(QObject *, second), Q_ARG(int, 1)));
        QVERIFY(first->property("isUser").toBool() && first->property("completed").toBool());
        QVERIFY(second->property("isLoading").toBool());
    }

    void rowKindsAndStatusesAreEnums_data()
    {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("status");
        // This notice is an assistant message too; the check mark and the scroll target are what
        // set it apart from an ordinary reply.
        ChatMessage notice = reply("✅ done");
        notice.scrollTargetId = QUuid::createUuid();
        QTest::newRow("user") << user("hi") << int(ChatTimelineRowKind::UserMessage)
                              << QVariant(int(ChatTimelineListModel::TaskStatus::Completed));
        QTest::newRow("reply") << reply("ok", Status::timedOut) << int(ChatTimelineRowKind::AssistantMessage)
                               << QVariant(int(ChatTimelineListModel::TaskStatus::TimedOut));
        QTest::newRow("background notice") << notice << int(ChatTimelineRowKind::BackgroundNotice)
                                           << QVariant(int(ChatTimelineListModel::TaskStatus::Completed));
        // A waiting row has no status: the role gives an invalid value, not a status called
        // loading.
        QTest::newRow("waiting reply") << reply("", Status::loading) << int(ChatTimelineRowKind::Loading) << QVariant();
    }
    void rowKindsAndStatusesAreEnums()
    {
        QFETCH(ChatMessage, message);
        QFETCH(int, kind);
        QFETCH(QVariant, status);
        ChatTimelineListModel model;
        model.reset({message}, {}, {});
        QCOMPARE(model.index(0).data(ChatTimelineListModel::KindRole).toInt(), kind);
        QCOMPARE(model.index(0).data(ChatTimelineListModel::TaskStatusRole), status);
    }

    // The bottom-to-top timeline sees its source's rows newest first through
    // every kind of change, and finds rows both ways.
    void reversedRowsFollowTheirSourceThroughChanges()
    {
        QStringListModel source({"a", "b", "c"});
        ReversedRowsModel reversed;
        reversed.setSourceModel(&source);
        QAbstractItemModelTester tester(&reversed, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto rows = [&reversed] {
            QStringList texts;
            for (int row = 0; row < reversed.rowCount(); ++row)
                texts.append(reversed.index(row).data().toString());
            return texts;
        };
        QCOMPARE(rows(), QStringList({"c", "b", "a"}));
        // With n rows, source row r is shown at n - 1 - r: the first of three is at 2, and the
        // same sum leads back.
        QCOMPARE(reversed.fromSourceRow(0), 2);
        QCOMPARE(reversed.toSourceRow(0), 2);
        // A row the source does not have gives -1 and not a position outside the model.
        QCOMPARE(reversed.fromSourceRow(3), -1);

        QSignalSpy inserted(&reversed, &QAbstractItemModel::rowsInserted);
        source.insertRows(3, 2);
        source.setData(source.index(3), "d");
        source.setData(source.index(4), "e");
        // Rows 3 and 4 at the end of the source are the newest, so they appear at 0 and 1. mid(1)
        // leaves out the parent index.
        QCOMPARE(inserted.takeFirst().mid(1), QVariantList({0, 1}));
        source.insertRows(0, 1);
        source.setData(source.index(0), "z");
        // A row put in front of the five existing ones is the oldest and comes last, at 5.
        QCOMPARE(inserted.takeFirst().mid(1), QVariantList({5, 5}));
        QCOMPARE(rows(), QStringList({"e", "d", "c", "b", "a", "z"}));

        QSignalSpy changed(&reversed, &QAbstractItemModel::dataChanged);
        source.setData(source.index(1), "A");
        // Source row 1 of 6 is shown at 6 - 1 - 1 = 4.
        QCOMPARE(changed.takeFirst().at(0).toModelIndex().row(), 4);

        QSignalSpy removed(&reversed, &QAbstractItemModel::rowsRemoved);
        source.removeRows(0, 2);
        // The source's first two rows are the last two here. Their order within the pair does not
        // matter, as the signal names a range from low to high.
        QCOMPARE(removed.takeFirst().mid(1), QVariantList({4, 5}));
        QCOMPARE(rows(), QStringList({"e", "d", "c", "b"}));

        // Replacing the list resets the source, and the reversed model has to follow that as well.
        source.setStringList({"x", "y"});
        QCOMPARE(rows(), QStringList({"y", "x"}));
    }

    // The session-switch timing lines: the upper-case session, the full
    // message count and the elapsed time since the switch, "n/a" before one.
    void renderObservationWritesTheSwitchTimings()
    {
        // Turns the info lines on whatever the category's default is, since a category that is off
        // writes nothing for the handler to catch.
        QLoggingCategory::setFilterRules(QStringLiteral("com.orvane.installer.SessionSwitchPerformance.info=true"));
        // The handler is passed as a plain function pointer and so cannot capture anything; the
        // static list is how it hands the lines back. It outlives the test and is therefore
        // cleared first.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context,
                                                                    const QString &text) {
            if (QByteArray(context.category) == "com.orvane.installer.SessionSwitchPerformance")
                lines.append(text);
        });
        auto now = std::chrono::steady_clock::time_point{};
        ChatRenderObservation observation;
        // The clock reads the local variable, so time passes just where the test adds to it.
        observation.setClock([&now] { return now; });
        const QString session = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000abcd");
        const QString upper = session.toUpper();

        QCOMPARE(observation.renderElapsedMillisecondsText(session), QStringLiteral("n/a"));
        observation.logScheduledBottomScroll(QStringLiteral("0.05"), session, 3);
        // Calls with an empty session write no line, which is why the two of them are absent from
        // the expected list.
        observation.beginRenderObservation(QString(), 3);
        observation.logChatMessagesCountChanged(QString(), 3);
        // The first count change that names the session reports 0.0, and the time is counted from
        // there: 12340 microseconds later the next line says 12.3.
        observation.logChatMessagesCountChanged(session, 3);
        now += std::chrono::microseconds(12340);
        observation.logScheduledBottomScroll(QStringLiteral("0.25"), session, 4);
        // The switch starts the count afresh. The last line therefore says 700.1, rounded from
        // 700.06, and not some 712 from the earlier start.
        observation.beginRenderObservation(session, 4);
        now += std::chrono::microseconds(700060);
        observation.logScheduledBottomScroll(QStringLiteral("0.70"), session, 4);
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave this handler in place for the tests that follow.
        qInstallMessageHandler(previous);

        QCOMPARE(lines, QStringList({
            QStringLiteral("phase=scheduled_bottom_scroll checkpoint=0.05 session=%1 message_count=3 elapsed_ms=n/a").arg(upper),
            QStringLiteral("phase=messages_count_changed session=%1 message_count=3 elapsed_ms=0.0").arg(upper),
            QStringLiteral("phase=scheduled_bottom_scroll checkpoint=0.25 session=%1 message_count=4 elapsed_ms=12.3").arg(upper),
            QStringLiteral("phase=session_changed session=%1 message_count=4").arg(upper),
            QStringLiteral("phase=scheduled_bottom_scroll checkpoint=0.70 session=%1 message_count=4 elapsed_ms=700.1").arg(upper),
        }));
    }

    // One line per row that comes on screen, only while the category's info lines are on.
    void bubbleAppearLinesDescribeTheRow()
    {
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context,
                                                                    const QString &text) {
            if (QByteArray(context.category) == "com.orvane.installer.SessionSwitchPerformance")
                lines.append(text);
        });
        const QString id = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000abcd");
        using TaskStatus = ChatTimelineListModel::TaskStatus;

        QLoggingCategory::setFilterRules(QStringLiteral("com.orvane.installer.SessionSwitchPerformance.info=false"));
        // Written while the category's info lines are off, so it leaves no trace and two lines are
        // expected for three calls.
        ChatRenderObservation::logBubbleAppear(id, true, int(TaskStatus::Completed), 5, 0, 0, false);
        QLoggingCategory::setFilterRules(QStringLiteral("com.orvane.installer.SessionSwitchPerformance.info=true"));
        // The three numbers are content length, attachments and activities. The two calls give
        // them different values, so a mix-up in their order would show in the text.
        ChatRenderObservation::logBubbleAppear(id, true, int(TaskStatus::Loading), 12, 2, 0, false);
        ChatRenderObservation::logBubbleAppear(id, false, int(TaskStatus::TimedOut), 0, 0, 3, true);
        qInstallMessageHandler(previous);

        const QString upper = id.toUpper();
        QCOMPARE(lines, QStringList({
            QStringLiteral("phase=bubble_appear message=%1 role=user status=loading content_length=12 attachment_count=2 "
                           "activity_count=0 allows_rich_markdown=false").arg(upper),
            QStringLiteral("phase=bubble_appear message=%1 role=assistant status=timedOut content_length=0 "
                           "attachment_count=0 activity_count=3 allows_rich_markdown=true").arg(upper),
        }));
    }
};

// A core application without a GUI is enough here, as the rows are read as data and through QML
// objects that draw nothing.
QTEST_GUILESS_MAIN(tst_ChatTimeline)
#include "tst_ChatTimeline.moc"
