/*
 * Exercises core lookup, legacy-state migration and plugin record repair against real files. Each
 * test builds its own TestHome, writes the files one situation needs, calls a static function with
 * that home's path, then checks both the returned value and what is left on disk. Tests share no
 * mutable state, just two constants for the migration time and its quarantine folder. Many
 * expectations are exact, ordered string lists, so rewording or reordering a message in the code
 * under test fails here.
 */
#include "Core/Update/OrvaneRunningCoreLocator.h"
#include "Core/Update/OrvaneUpgradeReadiness.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Passed in as the clock, so that quarantine names and rename suffixes are predictable. The folder
// name below is this same instant in UTC with hyphens in place of the colons; change both
// together.
const QDateTime migrationTime(QDate(2026, 7, 1), QTime(8, 15, 30), Qt::UTC);
const QString quarantineRelative = ".orvane/upgrade-quarantine/2026-07-01T08-15-30Z";

// Builds a config in which every given id is enabled. For {"memo"} the result is
// {"plugins":{"entries":{"memo":{"enabled":true}}}}.
QString pluginConfig(const QStringList &ids)
{
    QJsonObject entries;
    for (const QString &id : ids)
        entries.insert(id, QJsonObject{{"enabled", true}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"plugins", QJsonObject{{"entries", entries}}}}).toJson());
}

// Content that does not parse to a JSON object comes back as an empty object, so a later lookup
// yields an undefined value and not a parse error.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Runs one batch of SQL through the command-line shell. Arguments go to the process as a list, so
// no shell quoting applies, but quotes inside the SQL remain the caller's job. A failed start, a
// run over ten seconds or a non-zero exit gives false and leaves output untouched.
bool runSqlite(const QString &database, const QString &sql, QString *output = nullptr)
{
    QProcess process;
    process.start("/usr/bin/sqlite3", {"-noheader", "-batch", database, sql});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

class tst_UpgradeReadiness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The agent's argument list starts with the node binary, so the package has to be found from
    // the script that follows it, by climbing from dist/cli.mjs to the folder holding
    // package.json. The space in "my core" checks that a path stays in one piece.
    void locatorFindsTheCoreBehindTheLaunchAgent()
    {
        TestHome home;
        home.writeFile("my core/lib/node_modules/orvane/package.json", R"({"name":"orvane","version":"2026.6.10"})");
        home.writeFile("my core/lib/node_modules/orvane/dist/cli.mjs", "");
        const QString script = home.filePath("my core/lib/node_modules/orvane/dist/cli.mjs");
        home.writeFile("Library/LaunchAgents/ai.orvane.gateway.plist",
                       QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                      "<key>ProgramArguments</key><array><string>/usr/bin/node</string>"
                                      "<string>%1</string><string>gateway</string><string>run</string></array>"
                                      "</dict></plist>")
                           .arg(script)
                           .toUtf8());
        const std::optional<QString> folder = OrvaneRunningCoreLocator::packageDirectoryFromLaunchAgent(home.path());
        // QCOMPARE leaves the function on a mismatch, so the dereference on the next line is
        // reached only when folder holds a value.
        QCOMPARE(folder, home.filePath("my core/lib/node_modules/orvane"));
        QCOMPARE(OrvaneRunningCoreLocator::version(*folder), QString("2026.6.10"));

        QFile::remove(home.filePath("Library/LaunchAgents/ai.orvane.gateway.plist"));
        QCOMPARE(OrvaneRunningCoreLocator::packageDirectoryFromLaunchAgent(home.path()), std::nullopt);
    }

    void locatorPackageRules_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("packageJson");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("version"); // "<none>"

        QTest::newRow("named orvane anywhere") << "core-x" << QByteArray(R"({"name":"orvane","version":"1.2"})") << true << "1.2";
        QTest::newRow("other name in an orvane folder") << "orvane" << QByteArray(R"({"name":"x","version":"3"})") << true << "3";
        QTest::newRow("other name elsewhere") << "core-x" << QByteArray(R"({"name":"x","version":"3"})") << false << "";
        QTest::newRow("no version") << "orvane" << QByteArray(R"({"name":"orvane"})") << true << "<none>";
        QTest::newRow("empty version") << "orvane" << QByteArray(R"({"name":"orvane","version":""})") << true << "<none>";
        QTest::newRow("not an object") << "orvane" << QByteArray("[1]") << false << "";
    }

    void locatorPackageRules()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, packageJson);
        QFETCH(bool, found);
        QFETCH(QString, version);
        TestHome home;
        home.writeFile("p/" + folder + "/package.json", packageJson);
        home.writeFile("p/" + folder + "/a/b/entry.js", "");
        // The first argument does not exist and must not end the search. The second lies two
        // folders below the package, so the lookup has to climb from b through a to reach it.
        const std::optional<QString> result =
            OrvaneRunningCoreLocator::packageDirectory({"/nonexistent/node", home.filePath("p/" + folder + "/a/b/entry.js")});
        QCOMPARE(result.has_value(), found);
        if (found)
            QCOMPARE(OrvaneRunningCoreLocator::version(*result).value_or("<none>"), version);
    }

    // The folder holding the script counts as the first. From 7/x.js the climb visits 7, 6, 5, 4,
    // 3, 2, 1 and then orvane as the eighth, which is still found. From 8/x.js orvane would be the
    // ninth, so nothing is returned.
    void locatorWalksAtMostEightFolders()
    {
        TestHome home;
        home.writeFile("orvane/package.json", R"({"name":"orvane","version":"1"})");
        home.writeFile("orvane/1/2/3/4/5/6/7/x.js", "");
        home.writeFile("orvane/1/2/3/4/5/6/7/8/x.js", "");
        QVERIFY(OrvaneRunningCoreLocator::packageDirectory({home.filePath("orvane/1/2/3/4/5/6/7/x.js")}));
        QVERIFY(!OrvaneRunningCoreLocator::packageDirectory({home.filePath("orvane/1/2/3/4/5/6/7/8/x.js")}));
    }

    void migrationOfAnEmptyHomeCreatesNothing()
    {
        TestHome home;
        const OrvaneUpgradeMigrationReport report = OrvaneUpgradeReadiness::migrateLegacyState(home.path(), migrationTime);
        QCOMPARE(report, OrvaneUpgradeMigrationReport());
        QVERIFY(!QFileInfo::exists(home.filePath(".orvane")));

        // This config needs no migration, so the report still equals a default one, yet a backup
        // copy is placed in the quarantine folder. An empty report therefore does not mean that
        // nothing was written.
        home.writeFile(".orvane/orvane.json", R"({"gateway":{"port":1}})");
        QCOMPARE(OrvaneUpgradeReadiness::migrateLegacyState(home.path(), migrationTime), OrvaneUpgradeMigrationReport());
        QVERIFY(QFileInfo::exists(home.filePath(quarantineRelative + "/orvane.json")));
        // A second run in the same second keeps the first copy.
        home.writeFile(".orvane/orvane.json", R"({"changed":true})");
        // The same time gives the same folder name. The port must still read 1, because
        // overwriting the copy would lose the config as it was before the first run.
        OrvaneUpgradeReadiness::migrateLegacyState(home.path(), migrationTime);
        QCOMPARE(readJson(home.filePath(quarantineRelative + "/orvane.json")).value("gateway").toObject().value("port"), 1);
    }

    // Both memo folders contain an index.ts and no JavaScript, so neither can be loaded. The
    // config entry is disabled once, while each folder is moved and reported separately.
    void migrationDisablesAndQuarantinesSourceOnlyPlugins()
    {
        TestHome home;
        home.writeFile(".orvane/orvane.json", pluginConfig({"memo"}).toUtf8());
        home.writeFile(".orvane/extensions/memo/src/index.ts", "");
        home.writeFile(".orvane/extensions/memo/package.json", "{}");
        // A second source-only folder with the same last name gets a free quarantine name.
        home.writeFile(".npm-global/lib/node_modules/memo/index.ts", "");

        const OrvaneUpgradeMigrationReport report = OrvaneUpgradeReadiness::migrateLegacyState(home.path(), migrationTime);
        QCOMPARE(report.actions,
                 QStringList({"Disabled plugin memo: package has TypeScript entry but no compiled runtime output",
                              "Quarantined incomplete plugin package " + home.filePath(".orvane/extensions/memo"),
                              "Quarantined incomplete plugin package " + home.filePath(".npm-global/lib/node_modules/memo"),
                              "Wrote migrated orvane.json"}));
        QCOMPARE(report.quarantineDir, home.filePath(quarantineRelative));
        QVERIFY(QFileInfo::exists(home.filePath(quarantineRelative + "/plugin-memo-memo/src/index.ts")));
        // Both folders would be called plugin-memo-memo, so the second gets the suffix -2 and does
        // not collide with the first.
        QVERIFY(QFileInfo::exists(home.filePath(quarantineRelative + "/plugin-memo-memo-2/index.ts")));
        const QString config = home.filePath(".orvane/orvane.json");
        QCOMPARE(readJson(config).value("plugins").toObject().value("entries").toObject().value("memo").toObject().value("enabled"),
                 false);
        // Qt permission flags are hexadecimal digits, not octal: 0x0070 covers the group and
        // 0x0007 covers others. The mask checks that neither has any access to the rewritten
        // config.
        QCOMPARE(QFileInfo(config).permissions() & 0x0077, QFileDevice::Permissions());
        // Ties the two functions together: what migration has dealt with must no longer be
        // reported as a blocker.
        QVERIFY(OrvaneUpgradeReadiness::remainingBlockersOnDisk(home.path()).isEmpty());
    }

    // Both copies of tool have compiled JavaScript, so the one under extensions stays and the
    // global one is moved as a duplicate. The database file is empty, which shows that its
    // presence alone is enough to make update-check.json obsolete.
    void migrationKeepsOneLoadableCopyAndMovesOtherState()
    {
        TestHome home;
        home.writeFile(".orvane/orvane.json", pluginConfig({"tool"}).toUtf8());
        home.writeFile(".orvane/extensions/tool/dist/index.js", "");
        home.writeFile(".npm-global/lib/node_modules/tool/index.mjs", "");
        home.writeFile(".orvane/update-check.json", "{}");
        home.writeFile(".orvane/state/orvane.sqlite", "");
        const QString foreignCli = home.writeFile(".npm-global/bin/orvane", "#!/bin/sh\n");

        const OrvaneUpgradeMigrationReport report = OrvaneUpgradeReadiness::migrateLegacyState(home.path(), migrationTime);
        QCOMPARE(report.actions,
                 QStringList({"Quarantined update-check.json because shared SQLite state is present",
                              "Quarantined duplicate plugin tool at " + home.filePath(".npm-global/lib/node_modules/tool"),
                              "Wrote migrated orvane.json",
                              QStringLiteral("Renamed mismatched ~/.npm-global/bin/orvane to orvane.disabled-%1")
                                  .arg(migrationTime.toSecsSinceEpoch())}));
        QVERIFY(QFileInfo::exists(home.filePath(".orvane/extensions/tool/dist/index.js")));
        QVERIFY(QFileInfo::exists(home.filePath(quarantineRelative + "/duplicate-tool-tool/index.mjs")));
        QVERIFY(QFileInfo::exists(home.filePath(quarantineRelative + "/update-check.json")));
        QVERIFY(!QFileInfo::exists(foreignCli));
    }

    void blockersNameWhatIsStillOnDisk()
    {
        TestHome home;
        QVERIFY(OrvaneUpgradeReadiness::remainingBlockersOnDisk(home.path()).isEmpty());
        home.writeFile(".orvane/orvane.json", pluginConfig({"memo", "tool"}).toUtf8());
        home.writeFile(".orvane/extensions/memo/index.ts", "");
        home.writeFile(".orvane/extensions/tool/dist/index.js", "");
        home.writeFile(".orvane/npm/node_modules/tool/index.js", "");
        home.writeFile(".orvane/update-check.json", "{}");
        // The list is not deduplicated: the single memo folder yields two identical lines, so its
        // length is not a count of plugins. update-check.json is on disk but unlisted, since no
        // shared database exists yet.
        QCOMPARE(OrvaneUpgradeReadiness::remainingBlockersOnDisk(home.path()),
                 QStringList({"incomplete TypeScript-only plugin still on disk: memo",
                              "incomplete TypeScript-only plugin still on disk: memo",
                              "duplicate loadable plugin still on disk: tool"}));
        home.writeFile(".orvane/state/orvane.sqlite", "");
        // Once the database file exists, the same update-check.json becomes a blocker and comes
        // ahead of the plugin entries.
        QCOMPARE(OrvaneUpgradeReadiness::remainingBlockersOnDisk(home.path()).constFirst(),
                 "update-check.json still present alongside shared SQLite state");
    }

    // The staged copy loses robotCode and keeps clientId, while the live file must stay identical
    // byte for byte. The staging/new folders do not exist beforehand, so writing the copy has to
    // create them.
    void gateCopyLeavesTheLiveConfigAlone()
    {
        TestHome home;
        const QByteArray live = R"({"channels":{"dingtalk":{"robotCode":"r","clientId":"c"}}})";
        home.writeFile(".orvane/orvane.json", live);
        const QString copy = home.filePath("staging/new/orvane.gate.json");
        QVERIFY(OrvaneUpgradeReadiness::writeConfigForStagedGate(home.path(), copy));
        QCOMPARE(readJson(copy).value("channels").toObject().value("dingtalk").toObject(), QJsonObject({{"clientId", "c"}}));
        QCOMPARE(home.readFile(".orvane/orvane.json"), live);

        home.writeFile(".orvane/orvane.json", "{broken");
        // An unparseable live config makes the call fail, and the copy from the earlier successful
        // call stays in place.
        QVERIFY(!OrvaneUpgradeReadiness::writeConfigForStagedGate(home.path(), copy));
        QVERIFY(QFileInfo::exists(copy));

        home.writeFile(".orvane/orvane.json", live);
        // The result says whether something was removed: true on the first pass, false on the
        // second because no rejected key is left. Afterwards the live config holds the same JSON
        // as the staged copy.
        QVERIFY(OrvaneUpgradeReadiness::stripDingTalkRejectedKeysFromLiveConfig(home.path()));
        QVERIFY(!OrvaneUpgradeReadiness::stripDingTalkRejectedKeysFromLiveConfig(home.path()));
        QCOMPARE(readJson(home.filePath(".orvane/orvane.json")), readJson(copy));
    }

    void installRecordRepairTouchesOnlyTheRowItRead()
    {
        if (!QFileInfo("/usr/bin/sqlite3").isExecutable())
            QSKIP("no sqlite3 shell");
        TestHome home;
        home.writeFile("plugins/kept/index.js", "");
        const QString database = home.filePath(".orvane/state/orvane.sqlite");
        // SQLite creates a missing database file but not its parent folders.
        QDir().mkpath(QFileInfo(database).path());
        // One record for each case: an existing folder, a missing folder, an empty path and a
        // value that is not an object. Only "gone" names a path that can be checked and is absent,
        // so it alone may be dropped.
        const QJsonObject records{
            {"kept", QJsonObject{{"installPath", home.filePath("plugins/kept")}}},
            {"gone", QJsonObject{{"installPath", home.filePath("plugins/it's gone")}}},
            {"blank", QJsonObject{{"installPath", ""}}},
            {"odd", 7},
        };
        QString literal = QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
        // A single quote inside an SQL string literal is written twice. The path "it's gone" is
        // there to need this, both in this setup and when the repaired record is written back.
        literal.replace("'", "''");
        QVERIFY(runSqlite(database, "CREATE TABLE installed_plugin_index (install_records_json TEXT);"
                                    "INSERT INTO installed_plugin_index VALUES ('" + literal + "');"
                                    "INSERT INTO installed_plugin_index VALUES ('" + literal + "');"));

        // Both rows hold the same records, so an update lacking a row condition would alter the
        // second as well. Row 1 must lose "gone" while row 2 stays as inserted.
        QCOMPARE(OrvaneUpgradeReadiness::dropMissingPluginInstallRecords(home.path()), QStringList({"gone"}));
        QString first;
        QString second;
        QVERIFY(runSqlite(database, "SELECT install_records_json FROM installed_plugin_index WHERE rowid = 1;", &first));
        QVERIFY(runSqlite(database, "SELECT install_records_json FROM installed_plugin_index WHERE rowid = 2;", &second));
        QJsonObject expected = records;
        expected.remove("gone");
        QCOMPARE(QJsonDocument::fromJson(first.toUtf8()).object(), expected);
        QCOMPARE(QJsonDocument::fromJson(second.toUtf8()).object(), records);
        // Row 2 still contains "gone", yet nothing is reported, because the repair reads the first
        // row and that one is already repaired.
        QVERIFY(OrvaneUpgradeReadiness::dropMissingPluginInstallRecords(home.path()).isEmpty());
    }

    // The callback answers that no path exists, so whatever survives was kept without relying on
    // it: an empty path, a non-object record and a numeric path. The dropped ids come back sorted,
    // a before b, although the input lists b first.
    void installRecordFilterKeepsWhatItCannotJudge()
    {
        const QJsonObject records = QJsonDocument::fromJson(
            R"({"b":{"installPath":"/missing"},"a":{"installPath":"/missing2"},"c":{"installPath":""},"d":"x","e":{"installPath":5}})").object();
        const auto result = OrvaneUpgradeReadiness::dropMissingInstallRecords(records, [](const QString &) { return false; });
        QCOMPARE(result.dropped, QStringList({"a", "b"}));
        QCOMPARE(result.records.keys(), QStringList({"c", "d", "e"}));
    }

    // A launcher script in the bin folder is not accepted by itself. A path is returned once the
    // package's own orvane.mjs exists, and it is that file, not the launcher.
    void preferredInvocationPath()
    {
        TestHome home;
        QCOMPARE(OrvaneUpgradeReadiness::preferredOrvaneInvocationPath(home.path()), std::nullopt);
        home.writeFile(".npm-global/bin/orvane", "#!/bin/sh\n");
        QCOMPARE(OrvaneUpgradeReadiness::preferredOrvaneInvocationPath(home.path()), std::nullopt);
        const QString entry = home.writeFile(".npm-global/lib/node_modules/orvane/orvane.mjs", "");
        QCOMPARE(OrvaneUpgradeReadiness::preferredOrvaneInvocationPath(home.path()), entry);
    }
};

// Runs without a GUI application, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_UpgradeReadiness)
#include "tst_UpgradeReadiness.moc"
