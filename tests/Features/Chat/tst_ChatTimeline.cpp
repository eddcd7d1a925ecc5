#include "Features/Chat/Markdown/MarkdownRenderPolicy.h"
#include "Features/Chat/Models/ChatTimelineScrollTarget.h"
#include "Features/Chat/Models/ChatTimelineSnapshotCache.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

using Status = ChatMessage::TaskStatus;
using P = ChatRunPhase::Case;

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

} // namespace

class tst_ChatTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyChat()
    {
        const auto snapshot = build({});
        QVERIFY(snapshot.messageRows.isEmpty() && snapshot.loadingRows.isEmpty());
        QCOMPARE(ChatTimelineScrollTarget::bottomAnchorId({}), QStringLiteral("chatBottom"));
    }

    void justSentTurnWaitsThenStreams()
    {
        const ChatMessage question = user("hi");
        const ChatMessage pending = reply("", Status::loading);
        auto snapshot = build({question, pending});
        QCOMPARE(snapshot.messageRows.size(), 1);
        QCOMPARE(snapshot.loadingRows.size(), 1);
        QCOMPARE(snapshot.loadingRows.first().id, pending.id);
        QCOMPARE(ChatTimelineScrollTarget::bottomAnchorId({question, pending}),
                 QStringLiteral("loading-") + pending.id.toString(QUuid::WithoutBraces).toUpper());

        snapshot = build({question, pending}, {{pending.id, {pending.id, "", {}}}});
        QCOMPARE(snapshot.messageRows.size(), 2);
        QVERIFY(snapshot.loadingRows.isEmpty());
        QVERIFY(snapshot.messageRows.last().isStreamingDraft);

        ChatMessage withAttachment = pending;
        withAttachment.attachments = {QUrl::fromLocalFile("/tmp/a.png")};
        QCOMPARE(build({withAttachment}).messageRows.size(), 1);
    }

    void streamStateDrivesVisibleTextAndEvents()
    {
        ChatMessage streaming = reply("stored", Status::loading);
        const QList<ChatActivityEvent> events{ChatActivityEvent(ChatActivityEvent::Kind::readFiles, 1, QStringList{"a"}, 0)};
        const auto row = build({streaming}, {{streaming.id, {streaming.id, "live", events}}}).messageRows.first();
        QCOMPARE(row.content, QStringLiteral("live"));
        QCOMPARE(row.visibleContent, QStringLiteral("live"));
        QCOMPARE(row.activityEvents, events);
        QVERIFY(!row.allowsRichMarkdown);
    }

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

        QCOMPARE(build({answer}, {}, {}, root).messageRows.first().fileReferences, found);
        QCOMPARE(build({answer}, {}, {{answer.id, run(P::completed)}}, root).messageRows.first().fileReferences, found);
        QVERIFY(build({answer}, {}, {{answer.id, run(P::streaming)}}, root).messageRows.first().fileReferences.isEmpty());
        QVERIFY(build({answer}, {}, {{answer.id, run(P::reconciling)}}, root).messageRows.first().fileReferences.isEmpty());
        QVERIFY(build({question}, {}, {}, root).messageRows.first().fileReferences.isEmpty());
    }

    void cacheHonoursTailAndReuses()
    {
        QList<ChatMessage> messages;
        for (int i = 0; i < 5; ++i)
            messages.append(user(QString::number(i)));
        ChatTimelineSnapshotCache cache;
        ChatTimelineSnapshotCache::Inputs inputs{messages, 2, std::nullopt, {}, {}, std::nullopt, false};
        const ChatTimelineSnapshot *first = &cache.snapshot(inputs);
        QCOMPARE(first->messageRows.size(), 2);
        QCOMPARE(first->messageRows.first().content, QStringLiteral("3"));
        QCOMPARE(&cache.snapshot(inputs), first);
        inputs.tailLimit = 10;
        QCOMPARE(cache.snapshot(inputs).messageRows.size(), 5);

        inputs.highlightedMessageId = messages[1].id;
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
        QTest::newRow("prices") << "costs $5 and $6" << false;
        QTest::newRow("begin") << "\\begin{align}" << true;
        QTest::newRow("html table") << "< TABLE>" << true;
        QTest::newRow("html-ish word") << "<trident>" << false;
        QTest::newRow("plain") << "hello" << false;
    }
    void richContentDetection()
    {
        QFETCH(QString, text);
        QFETCH(bool, rich);
        QCOMPARE(MarkdownRenderPolicy::containsMathSyntax(text) || MarkdownRenderPolicy::containsHtmlBlockTag(text), rich);
    }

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
        inserts.clear();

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
        QCOMPARE(inserts.first().at(1).toInt(), 2);

        inputs.messages.removeFirst();
        model.update(inputs);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0).data(ChatTimelineListModel::IdRole).toString(), ChatMessage::uuidText(pending.id));

        std::reverse(inputs.messages.begin(), inputs.messages.end());
        model.update(inputs);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.index(1).data(ChatTimelineListModel::IdRole).toString(), ChatMessage::uuidText(pending.id));
    }
};

QTEST_GUILESS_MAIN(tst_ChatTimeline)
#include "tst_ChatTimeline.moc"
