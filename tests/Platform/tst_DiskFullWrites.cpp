#include "Features/Budget/Services/BudgetService.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Core/Auth/DeviceAuthTokenStore.h"
#include "Features/Skills/Services/SkillTrustStore.h"
#include "Features/Workspace/ProjectRegistryStore.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Shared/Models/AppSettingsManager.h"
#include "TestHome.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a child under the file size limit reports.
enum ChildOutcome { ReportedFailure = 0, ReportedSaved = 1, ChildCrashed = 2 };

// Runs `save` in a child that may write no more than a few bytes into any
// file, so each write fails with EFBIG as on a full disk, without root.
int underFileSizeLimit(const std::function<bool()> &save)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(save() ? ReportedSaved : ReportedFailure);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ChildCrashed;
    return WEXITSTATUS(status);
}

// Every file below the home and its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        files.insert(file.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

const QUuid chatId = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));

ChatSession chat(const QString &title)
{
    ChatSession session;
    session.id = chatId;
    session.agentId = QStringLiteral("main");
    session.title = title;
    session.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    session.updatedAt = session.createdAt;
    return session;
}

// Saves through the store and waits for its answer; true when it reported the chat saved.
bool saveChat(const QString &title)
{
    ChatSessionStore store;
    QSignalSpy saved(&store, &ChatSessionStore::saved);
    QSignalSpy failed(&store, &ChatSessionStore::saveFailed);
    store.saveSession(chat(title));
    store.waitForPendingWrites();
    return QTest::qWaitFor([&] { return saved.count() + failed.count() > 0; }, 5000) && failed.isEmpty();
}

bool saveBudgets(bool notifyOnWarn)
{
    BudgetService service;
    QSignalSpy failed(&service, &BudgetService::saveFailed);
    service.setNotifyOnWarn(notifyOnWarn);
    return failed.isEmpty();
}

PersistedInFlightRun run(const QString &runId)
{
    return {runId, true, QStringLiteral("agent:main:s"), QUuid::createUuid(), chatId, QStringLiteral("main"),
            std::nullopt, QDateTime::fromSecsSinceEpoch(1'700'000'000)};
}

bool writeRuns(const QList<PersistedInFlightRun> &runs)
{
    InFlightRunStore store;
    QSignalSpy failed(&store, &InFlightRunStore::writeFailed);
    store.write(runs);
    return failed.isEmpty();
}

bool saveSettings(quint16 port)
{
    AppSettingsManager manager;
    AppSettings settings = manager.settings();
    settings.gatewayPort = port;
    manager.setSettings(settings);
    return manager.saveToFile();
}

bool saveRegistry(const QString &agentId)
{
    ProjectRegistryStore::Snapshot snapshot;
    snapshot.bindings.append({agentId, QStringLiteral("project-1"), false, 0, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)});
    return ProjectRegistryStore().save(snapshot).has_value();
}

// The token store keeps a failed write to itself; its file tells.
bool saveDeviceToken(const QString &token)
{
    const DeviceAuthTokenStore store;
    DeviceAuthTokenStore().saveToken(QStringLiteral("device-1"), QStringLiteral("operator"), token, {});
    QFile file(store.url());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(token.toUtf8());
}

using Step = std::function<bool()>;

} // namespace

Q_DECLARE_METATYPE(Step)

class tst_DiskFullWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFullDiskLeavesEveryStoreAsItWas_data()
    {
        QTest::addColumn<Step>("seed");
        QTest::addColumn<Step>("save");
        QTest::newRow("settings (orvane.json)")
            << Step([] {
                   const auto written = AtomicJsonFile::writeBytes(
                       HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")),
                       R"({"gateway": {"port": 19001, "auth": {"token": "tok"}}})");
                   return written && saveSettings(19002);
               })
            << Step([] { return saveSettings(19003); });
        QTest::newRow("chat and chat index") << Step([] { return saveChat(QStringLiteral("First")); })
                                             << Step([] { return saveChat(QStringLiteral("Renamed")); });
        QTest::newRow("budgets") << Step([] { return saveBudgets(true); }) << Step([] { return saveBudgets(false); });
        QTest::newRow("trusted skills") << Step([] { return SkillTrustStore::mark(QStringLiteral("alpha-skill-name")).has_value(); })
                                        << Step([] { return SkillTrustStore::mark(QStringLiteral("beta-skill-name")).has_value(); });
        QTest::newRow("in-flight runs") << Step([] { return writeRuns({run(QStringLiteral("run-1"))}); })
                                        << Step([] { return writeRuns({run(QStringLiteral("run-1")), run(QStringLiteral("run-2"))}); });
        QTest::newRow("project registry") << Step([] { return saveRegistry(QStringLiteral("main")); })
                                          << Step([] { return saveRegistry(QStringLiteral("writer")); });
        QTest::newRow("device token") << Step([] { return saveDeviceToken(QStringLiteral("token-one")); })
                                      << Step([] { return saveDeviceToken(QStringLiteral("token-two")); });
        QTest::newRow("any JSON file")
            << Step([] { return AtomicJsonFile::write(HomeDirectory::filePath(QStringLiteral("state.json")), QJsonObject{{QStringLiteral("kept"), true}}).has_value(); })
            << Step([] { return AtomicJsonFile::write(HomeDirectory::filePath(QStringLiteral("state.json")), QJsonObject{{QStringLiteral("kept"), false}}).has_value(); });
    }

    // The save reports its failure, and every file is byte for byte what it
    // was, with no temporary file left beside it.
    void aFullDiskLeavesEveryStoreAsItWas()
    {
        QFETCH(Step, seed);
        QFETCH(Step, save);
        TestHome home;
        QVERIFY(seed());
        const QMap<QString, QByteArray> before = filesBelow(home.path());
        QVERIFY(!before.isEmpty());

        QCOMPARE(underFileSizeLimit(save), int(ReportedFailure));
        QCOMPARE(filesBelow(home.path()), before);

        // With room again the same save lands.
        QVERIFY(save());
        QVERIFY(filesBelow(home.path()) != before);
    }
};

QTEST_GUILESS_MAIN(tst_DiskFullWrites)
#include "tst_DiskFullWrites.moc"
