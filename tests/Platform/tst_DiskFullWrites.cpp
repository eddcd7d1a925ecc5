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
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <algorithm>
#include <functional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// What a child under the file size limit reports.
enum ChildOutcome { ReportedFailure = 0, ReportedSaved = 1, ChildCrashed = 2 };

// Names the step a child run of this program saves, and nothing else.
constexpr char childStepVariable[] = "ZORVATH_DISK_FULL_STEP";

// Runs the save of step `name` in a new run of this program that may write no
// more than a few bytes into any file, so each write fails with EFBIG as on a
// full disk, without root. A new program rather than a fork: a fork of this
// threaded process can inherit a lock another thread held, or a thread pool
// whose threads it lacks, and hang.
int underFileSizeLimit(const QString &name)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childStepVariable), name);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit) {
        child.kill();
        child.waitForFinished();
        return ChildCrashed;
    }
    return child.exitCode();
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

// A store's first save, and the save that must fail whole on a full disk.
struct DiskFullStep
{
    QString name;
    Step seed;
    Step save;
};

QList<DiskFullStep> steps()
{
    return {
        {QStringLiteral("settings (orvane.json)"),
         [] {
             const auto written = AtomicJsonFile::writeBytes(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")),
                                                             R"({"gateway": {"port": 19001, "auth": {"token": "tok"}}})");
             return written && saveSettings(19002);
         },
         [] { return saveSettings(19003); }},
        {QStringLiteral("chat and chat index"), [] { return saveChat(QStringLiteral("First")); },
         [] { return saveChat(QStringLiteral("Renamed")); }},
        {QStringLiteral("budgets"), [] { return saveBudgets(true); }, [] { return saveBudgets(false); }},
        {QStringLiteral("trusted skills"),
         [] { return SkillTrustStore::mark(QStringLiteral("alpha-skill-name")).has_value(); },
         [] { return SkillTrustStore::mark(QStringLiteral("beta-skill-name")).has_value(); }},
        {QStringLiteral("in-flight runs"), [] { return writeRuns({run(QStringLiteral("run-1"))}); },
         [] { return writeRuns({run(QStringLiteral("run-1")), run(QStringLiteral("run-2"))}); }},
        {QStringLiteral("project registry"), [] { return saveRegistry(QStringLiteral("main")); },
         [] { return saveRegistry(QStringLiteral("writer")); }},
        {QStringLiteral("device token"), [] { return saveDeviceToken(QStringLiteral("token-one")); },
         [] { return saveDeviceToken(QStringLiteral("token-two")); }},
        {QStringLiteral("any JSON file"),
         [] {
             return AtomicJsonFile::write(HomeDirectory::filePath(QStringLiteral("state.json")),
                                          QJsonObject{{QStringLiteral("kept"), true}})
                 .has_value();
         },
         [] {
             return AtomicJsonFile::write(HomeDirectory::filePath(QStringLiteral("state.json")),
                                          QJsonObject{{QStringLiteral("kept"), false}})
                 .has_value();
         }},
    };
}

// The child run: the named step's save, its outcome as the exit code.
int runChildStep(const QString &name)
{
    for (const DiskFullStep &step : steps()) {
        if (step.name == name)
            return step.save() ? ReportedSaved : ReportedFailure;
    }
    return ChildCrashed;
}

} // namespace

class tst_DiskFullWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFullDiskLeavesEveryStoreAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        for (const DiskFullStep &step : steps())
            QTest::newRow(qPrintable(step.name)) << step.name;
    }

    // The save reports its failure, and every file is byte for byte what it
    // was, with no temporary file left beside it.
    void aFullDiskLeavesEveryStoreAsItWas()
    {
        QFETCH(QString, name);
        const QList<DiskFullStep> all = steps();
        const auto step = std::ranges::find(all, name, &DiskFullStep::name);
        QVERIFY(step != all.end());
        TestHome home;
        QVERIFY(step->seed());
        const QMap<QString, QByteArray> before = filesBelow(home.path());
        QVERIFY(!before.isEmpty());

        QCOMPARE(underFileSizeLimit(name), int(ReportedFailure));
        QCOMPARE(filesBelow(home.path()), before);

        // With room again the same save lands.
        QVERIFY(step->save());
        QVERIFY(filesBelow(home.path()) != before);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const QString name = qEnvironmentVariable(childStepVariable); !name.isEmpty())
        return runChildStep(name);
    tst_DiskFullWrites test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DiskFullWrites.moc"
