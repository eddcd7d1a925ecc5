/*
 * Runs RecommendedPluginBootstrapper against a fake core that records the commands it is given and
 * answers them from a lambda set by the test. Each test works in a new temporary home: it prepares
 * a catalog folder and perhaps a marker file, starts the bootstrap, then checks the recorded
 * commands, the marker on disk and the reported outcomes. Gateway state and approval are plain
 * members read through callbacks, so flipping a bool changes what the bootstrapper sees. The home
 * override set in init has to be in place before a test asks for the marker or catalog path.
 */
#include "FakeCatalogCore.h"

#include "Core/Install/BundledResources.h"
#include "Features/CatalogKit/Models/RecommendedInstallMarker.h"
#include "Features/Plugins/Services/PluginCatalogService.h"
#include "Features/Plugins/Services/RecommendedPluginBootstrapper.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Strips ANSI colour sequences from the output, so that `ESC[31mError` becomes `Error`. The double
// backslash hands `\x1b` to sed as text instead of turning it into an escape byte here.
const QString sed = u" | sed 's/\\x1b\\[[0-9;]*m//g'"_s;
// Compared for equality, both as an expected call and inside the fake's answers to tell the list
// command from the installs. A change in the command text has to be made here too.
const QString listLine = u"orvane plugins list 2>&1"_s + sed;

// Creates the parent folders first, because opening a file for writing does not. A failed QVERIFY
// returns from this helper only: the test is marked as failed, but its remaining lines still run.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty bytes, so a comparison with expected content fails
// in the ordinary way.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both files are needed for a plugin to count as installable. The docs plugin below gets the
// manifest without a package.json, and that is its only difference on disk.
void writeInstallablePlugin(const QString &catalog, const QString &name)
{
    write(catalog + u"/plugins/"_s + name + u"/package.json"_s, R"({"orvane": {"extensions": ["./index.js"]}})");
    write(catalog + u"/plugins/"_s + name + u"/orvane.plugin.json"_s, "{}");
}

} // namespace

// Installing the catalog's recommended plugins once, and the marker that records it.
class tst_RecommendedPluginBootstrapper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_home;
    // Tests set `answer` and `hold` after init has taken the runner, and rely on the runner
    // looking at the current values.
    FakeCatalogCore m_core;
    bool m_running = true;
    bool m_approved = true;
    int m_started = 0;
    QList<QStringList> m_outcomes; // installed, then failed, per run
    std::unique_ptr<RecommendedPluginBootstrapper> m_bootstrapper;

    QString markerPath() const { return RecommendedInstallBootstrapper::markerPath(RecommendedPluginBootstrapper::kind); }
    QString catalog() const { return PluginCatalogService::workingCopy().catalogPath(); }
    // Blocks until the coroutine has finished while keeping the event loop turning, so the checks
    // that follow see a completed run.
    void bootstrap() { QCoro::waitFor(m_bootstrapper->bootstrapIfNeeded()); }

    // alpha and beta are installed under other names; docs cannot be installed; zeta and gamma are missing.
    void writeRecommendedCatalog()
    {
        // zeta is listed before gamma, which lets the tests tell catalog order, used for commands
        // and outcomes, from the sorted order used in the marker. plain carries no recommended
        // flag, so it must not show up in either.
        write(catalog() + u"/.agents/plugins/marketplace.json"_s, R"({"plugins": [
            {"name": "alpha", "recommended": true}, {"name": "beta", "recommended": true},
            {"name": "docs", "recommended": true}, {"name": "zeta", "recommended": true},
            {"name": "gamma", "recommended": true}, {"name": "plain"}]})");
        for (const QString &name : {u"alpha"_s, u"beta"_s, u"zeta"_s, u"gamma"_s, u"plain"_s})
            writeInstallablePlugin(catalog(), name);
        write(catalog() + u"/plugins/docs/orvane.plugin.json"_s, "{}");
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a marker
    // written for one row cannot affect the next.
    void init()
    {
        // The apostrophe and the spaces make correct shell quoting of the catalog path necessary.
        // The UUID keeps the homes apart, as they all share one temporary folder.
        m_home = m_dir.filePath(u"it's home %1"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QDir().mkpath(m_home);
        HomeDirectory::setOverride(m_home);
        BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_SOURCE_DIR "/resources"));
        // Replaced before the runner is taken from it, so that no calls, answers or holds carry
        // over from an earlier test.
        m_core = FakeCatalogCore();
        m_running = true;
        m_approved = true;
        RecommendedInstallOperations operations;
        operations.runCommand = m_core.runner();
        // Reads the member at the time of the call, so a test can change it after the bootstrapper
        // has been built.
        operations.isGatewayRunning = [this] { return m_running; };
        operations.installApproved = [this] { return m_approved; };
        m_started = 0;
        m_outcomes.clear();
        operations.reportStarted = [this] { ++m_started; };
        operations.reportOutcome = [this](const QStringList &installed, const QStringList &failed) {
            m_outcomes << installed << failed;
        };
        m_bootstrapper = std::make_unique<RecommendedPluginBootstrapper>(std::move(operations));
    }

    void cleanup()
    {
        // Goes first because its callbacks point into this object, and while the overrides still
        // lead to the temporary home.
        m_bootstrapper.reset();
        HomeDirectory::clearOverride();
        BundledResources::clearDirectoryOverride();
    }

    // Only a full version 1 record with the three name lists and a numeric completedAt stops a
    // run. The rows that expect a run each spoil one of these conditions, and an empty value means
    // that no marker file is written.
    void markerDecidesWhetherToRun_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<bool>("runs");
        QTest::newRow("no marker") << QByteArray() << true;
        QTest::newRow("completed") << QByteArray(R"({"version":1,"attemptedPluginNames":[],"installedPluginNames":[],)"
                                                 R"("failedPluginNames":[],"completedAt":787000000.5})")
                                   << false;
        QTest::newRow("keys in any order") << QByteArray(R"({"completedAt":1,"failedPluginNames":[],)"
                                                         R"("installedPluginNames":["a"],"attemptedPluginNames":[],"version":1})")
                                           << false;
        QTest::newRow("version 2") << QByteArray(R"({"version":2,"attemptedPluginNames":[],"installedPluginNames":[],)"
                                                 R"("failedPluginNames":[],"completedAt":787000000})")
                                   << true;
        QTest::newRow("missing failed names") << QByteArray(R"({"version":1,"attemptedPluginNames":[],)"
                                                            R"("installedPluginNames":[],"completedAt":787000000})")
                                              << true;
        // The completion time is a number of seconds, so the same field holding text makes the
        // marker unusable and the run goes ahead.
        QTest::newRow("ISO date") << QByteArray(R"({"version":1,"attemptedPluginNames":[],"installedPluginNames":[],)"
                                                R"("failedPluginNames":[],"completedAt":"2026-01-01T00:00:00Z"})")
                                  << true;
        QTest::newRow("not completed") << QByteArray(R"({"version":1,"attemptedPluginNames":[],"installedPluginNames":[],)"
                                                     R"("failedPluginNames":["x"]})")
                                       << true;
        QTest::newRow("not JSON") << QByteArray("version=1") << true;
    }

    void markerDecidesWhetherToRun()
    {
        QFETCH(QByteArray, marker);
        QFETCH(bool, runs);
        if (!marker.isEmpty())
            write(markerPath(), marker);
        // The list command begins with `orvane` and gets an empty plugin list. An install begins
        // with `(`, so it falls to the other branch and gets the success token.
        m_core.answer = [](const QString &line) {
            return FakeCatalogCore::exited(line.startsWith(u"orvane"_s) ? u"{\"plugins\": []}"_s
                                                                         : u"__ORVANE_RECOMMENDED_PLUGIN_INSTALL_OK__"_s,
                                          0);
        };
        bootstrap();
        QCOMPARE(!m_core.calls.isEmpty(), runs);
        if (!runs)
            return;
        // Whatever the row put there, such as the version 2 record or the text that is not JSON,
        // must have been replaced by a completed version 1 marker.
        const auto written = RecommendedInstallMarker::read(markerPath(), u"Plugin"_s);
        QVERIFY(written && written->isCompleted());
        QCOMPARE(written->version, 1);
        QCOMPARE(written->installedNames, QStringList{u"weather-tools"_s});
        QVERIFY(QFileInfo::exists(catalog() + u"/plugins/weather-tools/orvane.plugin.json"_s)); // seeded first
    }

    // Each condition is refused while the other one holds, so each has to block the run by itself.
    // Blocked means that not even the catalog folder is created.
    void noApprovalOrNoGatewayRunsNothing()
    {
        m_approved = false;
        bootstrap();
        m_approved = true;
        m_running = false;
        bootstrap();
        QVERIFY(m_core.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(markerPath()));
        QVERIFY(!QFileInfo::exists(catalog()));
    }

    // Several runs share one home. In the first, both installs fail, so the marker is written
    // without a completion time. The second run therefore tries the same two again, succeeds and
    // completes the marker, and the third has nothing left to do.
    void missingPluginsAreInstalledAndFailuresRetried()
    {
        writeRecommendedCatalog();
        // beta is recognised by its id and alpha by its name, although the other field differs in
        // both cases. That leaves zeta and gamma to install.
        m_core.answer = [](const QString &line) {
            if (line == listLine)
                return FakeCatalogCore::exited(u"{\"plugins\": [{\"id\": \"beta\", \"name\": \"Beta Tools\"},"
                                              " {\"id\": \"x-alpha\", \"name\": \"alpha\"}]}"_s,
                                              0);
            // Exit code 0 without the success token must count as a failure. The pipe into sed
            // hides the status of the install itself, so the token echoed after `&&` is the only
            // proof of success.
            return FakeCatalogCore::exited(u"Error: offline"_s, 0);
        };
        bootstrap();
        // Inside single quotes an apostrophe is written by closing the quote, escaping it and
        // opening the quote again: `it's` becomes `it'\''s`. The copy is there because replace
        // changes the string in place.
        const QString quotedCatalog = QString(catalog()).replace(u"'"_s, u"'\\''"_s);
        // One list command, then one install for each missing plugin in catalog order. docs is
        // missing from the core's list as well, but gets no command because it cannot be
        // installed.
        QCOMPARE(m_core.lines(), (QStringList{listLine,
                                              u"(orvane plugins install '"_s + quotedCatalog + u"/plugins/zeta' 2>&1 && echo "
                                                  "__ORVANE_RECOMMENDED_PLUGIN_INSTALL_OK__)"_s + sed,
                                              u"(orvane plugins install '"_s + quotedCatalog + u"/plugins/gamma' 2>&1 && echo "
                                                  "__ORVANE_RECOMMENDED_PLUGIN_INSTALL_OK__)"_s + sed}));
        QCOMPARE(m_core.calls.at(0).timeout, 30.0);
        QCOMPARE(m_core.calls.at(1).timeout, 180.0);
        // The names are sorted here, gamma before zeta, although zeta was tried first. completedAt
        // is absent because there were failures, and that absence is what lets the next run start.
        QCOMPARE(read(markerPath()), QByteArray(R"({"attemptedPluginNames":["gamma","zeta"],"failedPluginNames":["gamma","zeta"],)"
                                                R"("installedPluginNames":["alpha","beta"],"version":1})"));
        // The marker has to be readable and writable by its owner only. The mask removes the file
        // type bits that st_mode also carries.
        struct stat status{};
        QCOMPARE(::stat(QFile::encodeName(markerPath()).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);
        // Nothing was installed and two plugins failed. Unlike the marker, the report uses display
        // names and keeps catalog order.
        QCOMPARE(m_outcomes, (QList<QStringList>{{}, {u"Zeta"_s, u"Gamma"_s}}));

        m_core.calls.clear();
        // The token now follows other output on a line of its own and must still be found.
        m_core.answer = [](const QString &line) {
            return FakeCatalogCore::exited(line == listLine ? u"{\"plugins\": [{\"id\": \"beta\"}, {\"id\": \"alpha\"}]}"_s
                                                           : u"Installed\n__ORVANE_RECOMMENDED_PLUGIN_INSTALL_OK__"_s,
                                          0);
        };
        bootstrap();
        // The list command plus the two retried installs.
        QCOMPARE(m_core.calls.size(), 3);
        const auto marker = RecommendedInstallMarker::read(markerPath(), u"Plugin"_s);
        QVERIFY(marker && marker->isCompleted());
        QCOMPARE(marker->installedNames, (QStringList{u"alpha"_s, u"beta"_s, u"gamma"_s, u"zeta"_s}));
        // Every run adds two lists, so those of the second run start at index 2.
        QCOMPARE(m_outcomes.mid(2), (QList<QStringList>{{u"Zeta"_s, u"Gamma"_s}, {}}));
        QCOMPARE(m_started, 2);
        QVERIFY(qAbs(marker->completedAt->secsTo(QDateTime::currentDateTimeUtc())) < 60);

        m_core.calls.clear();
        bootstrap();
        QVERIFY(m_core.calls.isEmpty());
    }

    // The question before any install names what a yes installs (not the
    // plugin the core cannot install), and asking runs nothing.
    void theQuestionNamesTheInstallablePlugins()
    {
        writeRecommendedCatalog();
        // alpha and beta are included because leaving out what is already installed would take a
        // command to the core, and none may run here.
        QCOMPARE(QCoro::waitFor(RecommendedPluginBootstrapper::recommendedDisplayNames()),
                 (QStringList{u"Alpha"_s, u"Beta"_s, u"Zeta"_s, u"Gamma"_s}));
        QVERIFY(m_core.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(markerPath()));
    }

    // The answer is a table this time instead of JSON. alpha, beta and gamma match in the ID
    // column and zeta in the Name column, as its ID is `z`. A disabled plugin still counts as
    // installed, and so does docs, although the bootstrapper could not have installed it.
    void everythingAlreadyInstalledCompletesWithoutInstalls()
    {
        writeRecommendedCatalog();
        m_core.answer = [](const QString &) {
            return FakeCatalogCore::exited(u"│ Name │ ID │ Status │ Source │\n│ a │ alpha │ loaded │ global:a/x │\n"
                                          "│ b │ beta │ loaded │ x │\n│ zeta │ z │ loaded │ x │\n│ g │ gamma │ disabled │ x │\n"
                                          "│ docs │ docs │ loaded │ x │"_s,
                                          0);
        };
        bootstrap();
        // Only the list command ran.
        QCOMPARE(m_core.calls.size(), 1);
        const auto marker = RecommendedInstallMarker::read(markerPath(), u"Plugin"_s);
        QVERIFY(marker && marker->isCompleted());
        QVERIFY(marker->attemptedNames.isEmpty());
        QVERIFY(marker->failedNames.isEmpty());
        QCOMPARE(marker->installedNames, (QStringList{u"alpha"_s, u"beta"_s, u"docs"_s, u"gamma"_s, u"zeta"_s}));
    }

    // With nothing recommended there is no question to put to the core, so the marker is completed
    // without even a list command.
    void aCatalogWithoutRecommendedPluginsCompletesAtOnce()
    {
        writeInstallablePlugin(catalog(), u"plain"_s);
        bootstrap();
        QVERIFY(m_core.calls.isEmpty());
        QVERIFY(RecommendedInstallMarker::read(markerPath(), u"Plugin"_s)->isCompleted());
    }

    // A catalog without a plugins folder is different from one that recommends nothing. Completing
    // the marker here would stop later runs from installing anything, so none is written and the
    // started flag is down again.
    void anUnreadableCatalogWritesNoMarker()
    {
        write(catalog() + u"/README.md"_s, "no plugins folder");
        bootstrap();
        QVERIFY(m_core.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(markerPath()));
        QVERIFY(!m_bootstrapper->hasStarted());
    }

    void aTriggerDuringARunStartsNothing()
    {
        writeRecommendedCatalog();
        // Keeps the list command unanswered, which leaves the first run suspended while the second
        // trigger arrives.
        m_core.hold = [](const QString &line) { return line == listLine; };
        auto running = m_bootstrapper->bootstrapIfNeeded();
        QTRY_COMPARE(m_core.calls.size(), 1);
        QVERIFY(m_bootstrapper->hasStarted());
        // This call has to return without waiting for the held run. Otherwise it would block here,
        // since the answer is given only afterwards.
        bootstrap();
        QCOMPARE(m_core.calls.size(), 1);
        // The list command ends without output or a usable exit code, so nothing is known to be
        // installed. The run goes on with alpha, beta, zeta and gamma: one list plus four installs
        // makes the five calls checked below.
        m_core.finishHeld(0, FakeCatalogCore::exited(std::nullopt, -1));
        QTRY_VERIFY(!m_bootstrapper->hasStarted());
        QCOMPARE(m_core.calls.size(), 5); // every installable missing plugin is attempted
    }

    // The marker counts seconds from 2001-01-01 UTC, which is 978307200 seconds after the Unix
    // epoch. For this date that gives 1772357400 - 978307200 = 794050200, the number converted
    // back in the second check.
    void referenceDateSecondsRoundTrip()
    {
        const QDateTime date(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        QCOMPARE(RecommendedInstallMarker::secondsSinceReferenceDate(date), 1772357400.0 - 978307200.0);
        QCOMPARE(RecommendedInstallMarker::dateFromReferenceSeconds(794050200.0), date);
    }
};

// Creates a QCoreApplication without a GUI, which provides the event loop that the coroutine waits
// and the QTRY macros depend on.
QTEST_GUILESS_MAIN(tst_RecommendedPluginBootstrapper)
#include "tst_RecommendedPluginBootstrapper.moc"
