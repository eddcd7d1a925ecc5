/*
 * Covers what follows once the sub-tasks are over: the prompts built from their results and
 * folders, the copying of their artifacts, and the step to the Completed phase. The earlier tests
 * call ClosingPrompts and Deliverables directly with hand-made sessions, and Folders tells those
 * functions where each sub-task's files lie. The files are written before each call, because the
 * functions read the disk when they run. The last test closes a whole collaboration through a
 * CollabViewModel with a fake runner and lets the event loop carry it to its end.
 */
#include "TestHome.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Collab/Services/ClosingPrompts.h"
#include "Features/Collab/Services/Deliverables.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Localization/LanguageManager.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A failed QVERIFY leaves only this helper, not the test that called it, though the test is still
// marked as failed. The file is closed on return, so the content can be read right after.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing file and an empty one look the same here, so callers compare with content that is not
// empty.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without a result the field stays unset, which is not the same as an empty text.
CollabSubTask closingTask(qint64 id, const QString &title, CollabTaskStatus status, std::optional<QString> result = {})
{
    CollabSubTask task;
    task.id = id;
    task.title = title;
    task.status = status;
    task.result = std::move(result);
    return task;
}

const CollabTaskStatus done{CollabTaskStatus::Kind::completed, {}};

// Task folders named by id under one root, for the pure closing functions.
struct Folders
{
    QTemporaryDir root;
    // The returned function holds its own copy of the root path, but the folders themselves vanish
    // with this object. It names a folder for any sub-task, whether or not that folder was ever
    // created.
    ClosingPrompts::TaskFolderOf of() const
    {
        return [path = root.path()](const CollabSubTask &task) {
            return std::optional(path + u"/task-"_s + QString::number(task.id));
        };
    }
    // Must build the same path as of(), or the tests would write files where the closing functions
    // do not look.
    QString task(qint64 id) const { return root.path() + u"/task-"_s + QString::number(id); }
};

} // namespace

// The closing turns' prompts, the gathering of the deliverables, and the end
// of a collaboration in the controller.
class tst_CollabClosing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each file name starts with the id of its sub-task: "1/artifacts/a.md" ends up in
    // task-1/artifacts/a.md under the root. Only completed sub-tasks get a block, so the failed
    // one counts for nothing despite its file. A completed one gets a block even without products,
    // and a hidden file is no product.
    void verificationGate_data()
    {
        QTest::addColumn<QList<CollabSubTask>>("subtasks");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("hasProducts");
        QTest::addColumn<int>("blocks");
        const CollabTaskStatus failed = CollabTaskStatus::failed(u"x"_s);
        QTest::newRow("nothing completed") << QList{closingTask(1, u"A"_s, failed)} << QStringList{u"1/artifacts/a.md"_s}
                                           << false << 0;
        QTest::newRow("completed without products") << QList{closingTask(1, u"A"_s, done)} << QStringList() << false << 1;
        QTest::newRow("only hidden products") << QList{closingTask(1, u"A"_s, done)}
                                              << QStringList{u"1/artifacts/.cache"_s} << false << 1;
        QTest::newRow("one with products, one without")
            << QList{closingTask(2, u"A"_s, done), closingTask(5, u"B"_s, done)} << QStringList{u"2/artifacts/a.md"_s}
            << true << 2;
    }

    void verificationGate()
    {
        QFETCH(QList<CollabSubTask>, subtasks);
        QFETCH(QStringList, files);
        Folders folders;
        for (const QString &file : files)
            writeFile(folders.root.path() + u"/task-"_s + file, "x");
        CollabSession session;
        session.subtasks = subtasks;
        const auto blocks = ClosingPrompts::verificationBlocks(session, folders.of());
        QTEST(blocks.hasProducts, "hasProducts");
        // QTEST fetches the expected value with the type of the expression, so the size has to be
        // cast to the int of the column.
        QTEST(int(blocks.blocks.size()), "blocks");
        if (QTest::currentDataTag() == u"one with products, one without"_s) {
            // The number after # is the sub-task's id, not its place in the list, which is why the
            // ids 2 and 5 are used.
            QCOMPARE(blocks.blocks.at(0), u"#2 A\n产出文件：a.md\n产出目录："_s + folders.task(2) + u"/artifacts\n完成摘要：（无 output.md）"_s);
            QVERIFY(blocks.blocks.at(1).startsWith(u"#5 B\n产出文件：无\n"_s));
        }
    }

    void verificationSummaryIsCutAfter800Characters()
    {
        Folders folders;
        // 800 characters stand whole, while 801 are cut to 800 and marked with three dots. A file
        // with nothing but newlines is reported like a missing one.
        writeFile(folders.task(1) + u"/output.md"_s, QByteArray(800, 'a'));
        writeFile(folders.task(2) + u"/output.md"_s, QByteArray(801, 'b'));
        writeFile(folders.task(3) + u"/output.md"_s, "\n\n");
        CollabSession session;
        session.subtasks = {closingTask(1, u"A"_s, done), closingTask(2, u"B"_s, done), closingTask(3, u"C"_s, done)};
        const QStringList blocks = ClosingPrompts::verificationBlocks(session, folders.of()).blocks;
        QVERIFY(blocks.at(0).endsWith(u"完成摘要："_s + QString(800, u'a')));
        QVERIFY(blocks.at(1).endsWith(u"完成摘要："_s + QString(800, u'b') + u"..."_s));
        QVERIFY(blocks.at(2).endsWith(u"完成摘要：（无 output.md）"_s));
        const QString prompt = ClosingPrompts::verificationPrompt(blocks, u"Tea"_s);
        // The separator stands between two blocks, so the agent can tell where one sub-task ends.
        QVERIFY(prompt.contains(blocks.at(0) + u"\n\n---\n\n"_s + blocks.at(1)));
        QVERIFY(prompt.contains(u"\n\n[Original Task]\nTea\n\n[验证要求]\n"_s));
    }

    // An error line comes from the failure reason and a result line from the stored result; a
    // sub-task with neither is its heading alone. When both are there, as in the last row, the
    // result comes first. Results are cut after 500 characters, checked with 500 and 501.
    void summaryBlocks_data()
    {
        QTest::addColumn<CollabSubTask>("subtask");
        QTest::addColumn<QString>("block");
        QTest::newRow("failed without result") << closingTask(4, u"Test"_s, CollabTaskStatus::failed(u"Agent not responding"_s))
                                               << u"❌ #4 Test\n错误：Agent not responding"_s;
        QTest::newRow("result of 500 whole") << closingTask(1, u"A"_s, done, QString(500, u'r'))
                                             << u"✅ #1 A\n结果："_s + QString(500, u'r');
        QTest::newRow("result of 501 cut") << closingTask(1, u"A"_s, done, QString(501, u'r'))
                                           << u"✅ #1 A\n结果："_s + QString(500, u'r') + u"..."_s;
        QTest::newRow("skipped") << closingTask(2, u"B"_s, {CollabTaskStatus::Kind::skipped, {}}) << u"⏭️ #2 B"_s;
        QTest::newRow("pending") << closingTask(3, u"C"_s, {}) << u"⏳ #3 C"_s;
        QTest::newRow("in progress") << closingTask(3, u"C"_s, {CollabTaskStatus::Kind::inProgress, {}}) << u"⏳ #3 C"_s;
        QTest::newRow("incomplete keeps its output")
            << closingTask(5, u"E"_s, CollabTaskStatus::failed(u"Output exists but not confirmed (no output.md)"_s), u"text"_s)
            << u"❌ #5 E\n结果：text\n错误：Output exists but not confirmed (no output.md)"_s;
    }

    void summaryBlocks()
    {
        QFETCH(CollabSubTask, subtask);
        QFETCH(QString, block);
        CollabSession session;
        session.taskDescription = u"Tea"_s;
        session.subtasks = {subtask};
        // The header before the block and the original task after it are part of the search, so
        // extra text on either side of the block would fail too.
        QVERIFY(ClosingPrompts::summaryPrompt(session).contains(u"[Task Results]\n"_s + block + u"\n\n[Original Task]\nTea\n\n"_s));
        // This symbol is a base character followed by an invisible variation selector. The size
        // check notices an editor that drops the second one from this source.
        QCOMPARE(u"⏭️"_s.size(), 2);
    }

    void summaryClosingTextQuotesSixTimes()
    {
        CollabSession session;
        session.taskDescription = u"Tea"_s;
        const QString prompt = ClosingPrompts::summaryPrompt(session);
        // With no sub-tasks the results are empty, which leaves the header's newline and the two
        // before the next heading in a row.
        QVERIFY(prompt.contains(u"[Task Results]\n\n\n[Original Task]\nTea\n\n请根据"_s));
        const QString closing = prompt.mid(prompt.indexOf(u"请根据"_s));
        // Counts straight quote marks only, so typographic ones slipped into the text would lower
        // the number.
        QCOMPARE(closing.count(u'"'), 6);
        QVERIFY(closing.contains(u"建议用户可以点击\"重试\"让 Agent 重新执行"_s));
        QVERIFY(closing.endsWith(u"- 不要说\"我来完成剩余部分\"之类的话"_s));
    }

    void deliverablesMatchTheirGoldens()
    {
        TestHome home;
        Folders folders;
        CollabSession session;
        session.taskDescription = u"Write a tea guide"_s;
        session.taskContext = QString(1001, u'c');
        // The titles test the folder names. Slash and colon become dashes, giving a-b-c. The
        // second title is trimmed first and then cut to 20 characters, "A thirty character l";
        // cutting first would leave only 18.
        session.subtasks = {closingTask(3, u"a/b:c"_s, done), closingTask(4, u"  A thirty character long title"_s, done),
                            closingTask(5, u"Failed"_s, CollabTaskStatus::failed(u"x"_s)),
                            closingTask(6, u"Hidden only"_s, done, u"r"_s)};
        writeFile(folders.task(3) + u"/artifacts/guide.md"_s, "g");
        writeFile(folders.task(3) + u"/artifacts/img/cup.png"_s, "p");
        writeFile(folders.task(3) + u"/output.md"_s, "Wrote the guide.");
        writeFile(folders.task(4) + u"/artifacts/notes.md"_s, "n");
        writeFile(folders.task(5) + u"/artifacts/broken.md"_s, "b");
        writeFile(folders.task(6) + u"/artifacts/.cache"_s, "h");
        const QString deliverables = folders.root.path() + u"/deliverables"_s;

        QList<Deliverables::Entry> entries = Deliverables::gather(session, deliverables, folders.of());
        // Two of four sub-tasks count: the failed one is left out although it has an artifact, and
        // the one with only a hidden file gives no entry.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).subDir, u"task-3-a-b-c"_s);
        QCOMPARE(entries.at(1).subDir, u"task-4-A thirty character l"_s);
        // The entry keeps the title as it was written, leading spaces included; only the folder
        // name is tidied.
        QCOMPARE(entries.at(1).taskTitle, u"  A thirty character long title"_s);
        entries[0].files.sort(); // the listing order is the file system's
        // The whole img folder is copied, though the file list names just its top level, as the
        // message further down shows.
        QCOMPARE(readBytes(deliverables + u"/task-3-a-b-c/img/cup.png"_s), QByteArray("p"));
        QVERIFY(!QFileInfo::exists(deliverables + u"/task-5-Failed"_s));

        const QString prompt = Deliverables::readmePrompt(session, entries, folders.of());
        // The sort above matters here as well, because the golden file fixes the order of the
        // names.
        QCOMPARE(prompt, QString::fromUtf8(readBytes(QStringLiteral(COLLAB_GOLDEN_DIR "/readme-prompt.txt"))));
        // In Chinese the message is the design's own text; folders stand a blank line apart.
        LanguageManager &language = *LanguageManager::shared();
        // The language belongs to the whole process. The guard puts it back even when a failed
        // comparison leaves the test early, so later tests are not affected.
        const auto restore = qScopeGuard([&language, previous = language.selectedLanguage()] {
            language.setSelectedLanguage(previous);
        });
        language.setSelectedLanguage(u"zh-Hans"_s);
        QCOMPARE(Deliverables::message(u"/d"_s, entries),
                 u"交付文件已汇总至：\n/d\n\n📁 task-3-a-b-c/\n   - guide.md\n   - img\n\n📁 task-4-A thirty character l/\n   - notes.md"_s);
        language.setSelectedLanguage(u"en"_s);
        QVERIFY(Deliverables::message(u"/d"_s, entries).startsWith(u"Deliverables gathered in:\n/d\n\n"_s));
    }

    // A link is copied as a link, never as the folder it points at, and a
    // name whose copy failed is not listed.
    void copiesNeverFollowLinks()
    {
        Folders folders;
        QTemporaryDir outside;
        writeFile(outside.filePath(u"big/secret.md"_s), "s");
        writeFile(folders.task(1) + u"/artifacts/real.md"_s, "r");
        QVERIFY(QFile::link(outside.filePath(u"big"_s), folders.task(1) + u"/artifacts/link"_s));
        // A named pipe is the entry that cannot be copied. Opening one for reading waits for a
        // writer, so a copy that simply tried could hang.
        QCOMPARE(::mkfifo(QFile::encodeName(folders.task(1) + u"/artifacts/pipe"_s).constData(), 0600), 0);
        CollabSession session;
        session.subtasks = {closingTask(1, u"T"_s, done)};
        const QString deliverables = folders.root.path() + u"/deliverables"_s;
        // An earlier copy that is a link to a folder elsewhere is replaced, not emptied.
        QDir().mkpath(deliverables + u"/task-1-T"_s);
        // The link bears the name of a real artifact. Writing through it or clearing it as a
        // folder would touch the files outside.
        QVERIFY(QFile::link(outside.filePath(u"big"_s), deliverables + u"/task-1-T/real.md"_s));

        QList<Deliverables::Entry> entries = Deliverables::gather(session, deliverables, folders.of());
        QStringList files = entries.first().files;
        files.sort();
        QCOMPARE(files, (QStringList{u"link"_s, u"real.md"_s}));
        QVERIFY(QFileInfo(deliverables + u"/task-1-T/link"_s).isSymLink());
        QCOMPARE(readBytes(deliverables + u"/task-1-T/real.md"_s), QByteArray("r"));
        // The target outside must come through untouched, both as the source link's folder and as
        // the old copy's.
        QCOMPARE(readBytes(outside.filePath(u"big/secret.md"_s)), QByteArray("s"));
        QVERIFY(!Deliverables::tree(entries).join(u'\n').contains(u"pipe"_s));
    }

    // README.md closes the tree, so no folder gets the corner sign and the bar at the left runs on
    // beside the files of the last folder too.
    void treeOfTwoEntries()
    {
        const QList<Deliverables::Entry> entries{{u"A"_s, u"task-1-A"_s, {u"x"_s, u"y"_s}}, {u"B"_s, u"task-2-B"_s, {u"z"_s}}};
        QCOMPARE(Deliverables::tree(entries), (QStringList{u"deliverables/"_s, u"├── task-1-A/"_s, u"│   ├── x"_s,
                                                           u"│   └── y"_s, u"├── task-2-B/"_s, u"│   └── z"_s,
                                                           u"└── README.md"_s}));
    }

    void nothingToDeliverStillCompletes()
    {
        TestHome home;
        QList<ChatMessage> posted;
        QList<QString> lines;
        CollabOperations operations;
        // The first line of the reply is noise from the core; the final result below must hold
        // only the second.
        operations.runCommand = [&lines](QString line, double) -> QCoro::Task<std::optional<QString>> {
            lines.append(line);
            co_return u"[plugins] 19 stock plugins loaded\nAll done."_s;
        };
        operations.appendCommanderMessage = [&posted](const ChatMessage &message) { posted.append(message); };
        operations.loadAvailableAgents = [] {};
        operations.availableAgents = [] { return QList<AgentOption>(); };
        CollabViewModel vm(std::move(operations));
        CollabViewModel::Timings timings;
        // Shortens the pause so that the test does not wait for the usual one.
        timings.idlePause = std::chrono::milliseconds(1);
        vm.setTimings(timings);
        CollabSession session;
        session.id = u"collab-20260301-093000"_s;
        session.createdAt = QDateTime::currentDateTimeUtc();
        vm.setSession(session);
        vm.setPhase(CollabPhase::AwaitingApproval);

        vm.confirmAndExecute();
        // The closing goes on in the event loop, which this macro keeps running until the phase
        // changes or its time is up.
        QTRY_COMPARE(vm.phase(), CollabPhase::Completed);
        QVERIFY(!vm.isRunning());
        QCOMPARE(lines.size(), 1); // the report; no verification and no README
        // "collab" stands twice because the prefix is put before an id that begins with the same
        // word.
        QVERIFY(lines.first().contains(u"--session-id 'quorvex-collab-collab-20260301-093000-commander'"_s));
        QCOMPARE(vm.session()->finalResult, std::optional(u"All done."_s));
        QStringList texts;
        for (const ChatMessage &message : posted)
            texts << message.content;
        // Only the last two messages matter: the note about missing deliverables has to come
        // before the report.
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{u"The project produced no deliverables."_s, u"All done."_s}));
        // The folder is made even when nothing goes into it.
        QVERIFY(QFileInfo(CollabViewModel::collabDirPath(session.id) + u"/deliverables"_s).isDir());
    }
};

// The tests need an event loop but no display, so the application object is created without a GUI.
QTEST_GUILESS_MAIN(tst_CollabClosing)
#include "tst_CollabClosing.moc"
