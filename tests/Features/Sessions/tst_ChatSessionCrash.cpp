/*
 * Runs a separate writer program in a temporary home, kills it after a growing number of saves and
 * then opens the store on what is left on disk. The same folder serves all six rounds, so what one
 * kill leaves behind is still there when the next writer starts. Each round reads the chat files
 * itself and compares them with what the store lists.
 */
#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace {
// The entries have no chat file behind them, so they add length to the index and nothing that the
// test later looks up.
QByteArray listedChatsWithoutFiles(int count)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        ChatSessionMetadata entry;
        entry.id = QUuid::createUuid();
        entry.agentId = QStringLiteral("main");
        entry.title = QStringLiteral("listed %1").arg(i);
        entry.createdAt = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
        entry.updatedAt = entry.createdAt;
        entries.append(entry.toJson());
    }
    return ChatSessionCoding::encode(entries);
}
}

// A process killed while it creates and renames chats leaves every chat file
// listed, with its entry matching the file, when the store opens again.
class tst_ChatSessionCrash : public QObject
{
    Q_OBJECT

private slots:
    void everyChatFileIsListedAfterAKill()
    {
        TestHome home;
        const QString folder = home.filePath(QStringLiteral(".orvane/workspace/.sessions"));
        // Many listed chats make every index write long, so most kills land between a chat file and its index.
        home.writeFile(QStringLiteral(".orvane/workspace/.sessions/index.json"), listedChatsWithoutFiles(1500));
        int chatFiles = 0;
        for (int round = 0; round < 6; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(CHAT_SESSION_CRASH_WRITER), {home.path()});
            QVERIFY(writer.waitForStarted());
            // The kill comes after 3, 7, 11, 15, 19 and 23 saves, so it meets the writer at
            // different points.
            const int savesBeforeKill = 3 + round * 4;
            int saves = 0;
            while (saves < savesBeforeKill && writer.waitForReadyRead(10000)) {
                // One wake-up can bring several lines or half a line; canReadLine leaves an
                // unfinished line buffered until its rest arrives.
                while (writer.canReadLine()) {
                    if (writer.readLine().startsWith("saved"))
                        ++saves;
                }
            }
            QCOMPARE_GE(saves, savesBeforeKill);
            writer.kill(); // SIGKILL: no destructor, no flush
            QVERIFY(writer.waitForFinished());

            ChatSessionStore store;
            QHash<QUuid, ChatSessionMetadata> listed;
            for (const ChatSessionMetadata &entry : store.index())
                listed.insert(entry.id, entry);
            const QStringList files = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
            chatFiles = 0;
            for (const QString &name : files) {
                // index.json matches the name filter too, but its base name is no UUID, so it is
                // skipped here.
                const auto id = ChatSessionCoding::uuidFromText(QFileInfo(name).completeBaseName());
                if (!id)
                    continue;
                ++chatFiles;
                QVERIFY2(listed.contains(*id), qPrintable(name));
                QFile file(QDir(folder).filePath(name));
                QVERIFY(file.open(QIODevice::ReadOnly));
                const auto onDisk = ChatSession::fromJson(QJsonDocument::fromJson(file.readAll()).object());
                QVERIFY2(onDisk.has_value(), qPrintable(name));
                QCOMPARE(listed.value(*id), ChatSessionMetadata::from(*onDisk));
            }
        }
        // The count restarts each round, so this is the last round's; without it an empty folder
        // would pass unnoticed.
        QVERIFY(chatFiles > 10);
    }
};

QTEST_GUILESS_MAIN(tst_ChatSessionCrash)
#include "tst_ChatSessionCrash.moc"
