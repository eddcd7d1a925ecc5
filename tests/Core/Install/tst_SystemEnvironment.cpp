/*
 * Checks what SystemEnvironment concludes from plain values and from a home on disk: whether free
 * space suffices, how sizes and versions read, and when an installed core counts as present. The
 * value tests need no home. The detection tests lay out a package tree in a TestHome, wait for
 * detectOrvane() and then read orvaneInfo(), which is empty when no core counts.
 */
#include "Core/Command/CommandExecutor.h"
#include "Core/Install/SystemEnvironment.h"

#include "TestHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

class tst_SystemEnvironment : public QObject
{
    Q_OBJECT

private slots:
    // The limit is inclusive: 0.9 GB fails and 1.0 GB passes. Text without a number passes too, so
    // an unknown amount of space does not count as too little.
    void requirements_data()
    {
        QTest::addColumn<QString>("diskSpace");
        QTest::addColumn<bool>("passed");
        QTest::newRow("0.9 GB") << "0.9 GB" << false;
        QTest::newRow("1.0 GB") << "1.0 GB" << true;
        QTest::newRow("Unknown") << "Unknown" << true;
        QTest::newRow("empty") << "" << true;
    }

    void requirements()
    {
        QFETCH(QString, diskSpace);
        const auto result = SystemEnvironment::requirementsFor(diskSpace);
        QTEST(result.passed, "passed");
        // A failure must bring at least one issue to show, and a pass none.
        QCOMPARE(result.issues.isEmpty(), result.passed);
        // Free space is the one requirement, so a failure is always the disk row's.
        QCOMPARE(result.diskSpaceMet, result.passed);
    }

    void diskSpaceText()
    {
        // Units are decimal: 123,456,789,012 / 1,000,000,000 is 123.457, shown as 123.5. Dividing
        // by 1024 three times would give 115.0.
        QCOMPARE(SystemEnvironment::formatDiskSpace(123'456'789'012), QStringLiteral("123.5 GB"));
        // The same text that requirements() expects to pass.
        QCOMPARE(SystemEnvironment::formatDiskSpace(std::nullopt), QStringLiteral("Unknown"));
    }

    void majorVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("expected"); // -1 for none
        QTest::newRow("v24.18.0") << "v24.18.0" << 24;
        QTest::newRow("22.1.0") << "22.1.0" << 22;
        // The dot right after the v leaves an empty first part, which is passed over so that 22 is
        // still found.
        QTest::newRow("v.22") << "v.22" << 22;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("only v") << "v" << -1;
    }

    void majorVersion()
    {
        QFETCH(QString, version);
        const NodeInfo info{version, QString()};
        // No major version is negative, so -1 can stand for a missing one.
        QTEST(info.majorVersion().value_or(-1), "expected");
    }

    // Detection needs the core's files and ~/.orvane/orvane.json. The files stay in place while
    // the config is missing, added and removed again, so the last run must also clear what the run
    // before it found.
    void coreCountsOnlyWhenComplete()
    {
        TestHome home;
        home.writeFile(".npm-global/lib/node_modules/orvane/orvane.mjs", "#!/bin/sh\necho 2026.7.2\n");
        QFile::setPermissions(home.filePath(".npm-global/lib/node_modules/orvane/orvane.mjs"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Names no version, so the 2026.7.2 expected below has to come from running the script,
        // which is why that needs its execute permission.
        home.writeFile(".npm-global/lib/node_modules/orvane/package.json", "{}");
        home.writeFile(".npm-global/lib/node_modules/orvane/dist/cli.mjs", "");
        home.writeFile(".npm-global/lib/node_modules/orvane/node_modules/ws/package.json", "{}");
        CommandExecutor executor;
        SystemEnvironment environment(&executor);
        QSignalSpy checking(&environment, &SystemEnvironment::isCheckingChanged);

        QCoro::waitFor(environment.detectOrvane());
        QVERIFY(!environment.orvaneInfo()); // no ~/.orvane/orvane.json yet
        // One change when the check starts and one when it ends, even though nothing was found.
        QCOMPARE(checking.count(), 2);

        home.writeFile(".orvane/orvane.json", "{}");
        QCoro::waitFor(environment.detectOrvane());
        QVERIFY(environment.orvaneInfo());
        QCOMPARE(environment.orvaneInfo()->path, home.filePath(".npm-global/lib/node_modules/orvane/orvane.mjs"));
        QCOMPARE(environment.orvaneInfo()->version, QStringLiteral("2026.7.2"));
        QCOMPARE(environment.orvaneInfo()->configPath, std::nullopt);

        QFile::remove(home.filePath(".orvane/orvane.json"));
        QCoro::waitFor(environment.detectOrvane());
        QVERIFY(!environment.orvaneInfo());
    }

    // The installed package names its version, so the CLI is not run for it.
    void coreVersionComesFromItsPackage()
    {
        TestHome home;
        // The script would answer 1.0.0 and the package says 2026.7.5, so the result shows which
        // of them was used.
        home.writeFile(".npm-global/lib/node_modules/orvane/orvane.mjs", "#!/bin/sh\necho 1.0.0\n");
        QFile::setPermissions(home.filePath(".npm-global/lib/node_modules/orvane/orvane.mjs"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The blanks around the version must be trimmed: " 2026.7.5 " is reported as "2026.7.5".
        home.writeFile(".npm-global/lib/node_modules/orvane/package.json", R"({"name":"orvane","version":" 2026.7.5 "})");
        home.writeFile(".npm-global/lib/node_modules/orvane/dist/cli.mjs", "");
        home.writeFile(".npm-global/lib/node_modules/orvane/node_modules/ws/package.json", "{}");
        home.writeFile(".orvane/orvane.json", "{}");
        CommandExecutor executor;
        SystemEnvironment environment(&executor);

        QCoro::waitFor(environment.detectOrvane());
        QVERIFY(environment.orvaneInfo());
        QCOMPARE(environment.orvaneInfo()->version, QStringLiteral("2026.7.5"));
    }
};

QTEST_GUILESS_MAIN(tst_SystemEnvironment)
#include "tst_SystemEnvironment.moc"
