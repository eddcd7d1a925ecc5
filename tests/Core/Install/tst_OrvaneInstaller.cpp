/*
 * Runs the installer, the uninstaller and the shell profile editing against a temporary resource
 * directory and a TestHome. The install tests seed files in that home, pack a small tar bundle
 * where the installer looks for it, wait for the coroutine and then check the disk, the log and
 * the progress. They depend on init(), which points the bundle lookup and SHELL at values of the
 * test's own. The profile rewriting is also tested directly, as text in and text out.
 */
#include "Core/Install/BundledResources.h"
#include "Core/Install/NodeInstallationError.h"
#include "Core/Install/OrvaneInstaller.h"
#include "Core/Install/ShellProfile.h"
#include "Core/Install/UninstallManager.h"
#include "Localization/I18n.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <unistd.h>

namespace {
// Makes the parent directories first, because QFile::open() does not. A failing QVERIFY leaves
// only this helper by default: the test is marked as failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A core bundle laid out as an npm prefix, like the one the build makes.
void makeCoreBundle(const QString &resources, const QByteArray &entryScript)
{
    // Deleted when the function returns, so only the archive stays behind.
    QTemporaryDir prefix;
    writeFile(prefix.filePath("lib/node_modules/orvane/orvane.mjs"), entryScript);
    writeFile(prefix.filePath("lib/node_modules/orvane/package.json"), R"({"name":"orvane","version":"2026.7.2"})");
    writeFile(prefix.filePath("lib/node_modules/orvane/dist/cli.mjs"), "");
    QProcess tar;
    // -C makes the member names start at lib/, so unpacking under a prefix yields
    // lib/node_modules/orvane.
    tar.start("tar", {"-czf", resources + "/orvane-bundle.tar.gz", "-C", prefix.path(), "lib"});
    // Has to finish before prefix goes out of scope, or tar would lose its input.
    // waitForFinished() is false when tar cannot start or runs past the default timeout, so the
    // exit code is read only after a run that ended.
    QVERIFY(tar.waitForFinished() && tar.exitCode() == 0);
}
}

// QtTest runs init() and cleanup() around each test and each data row, so no row sees the files of
// another. The functions under plain private are helpers that it does not call.
class tst_OrvaneInstaller : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<QTemporaryDir> resources;
    // SHELL as it was before init() replaced it, for cleanup() to put back.
    QByteArray previousShell;

    // With no verification pause and a 1 ms ticker, waiting for an install takes little longer
    // than its real work.
    std::unique_ptr<OrvaneInstaller> makeInstaller()
    {
        auto installer = std::make_unique<OrvaneInstaller>(nullptr);
        installer->setVerificationPause(std::chrono::milliseconds(0));
        installer->setTickerInterval(std::chrono::milliseconds(1));
        return installer;
    }

    // Plants a package of the user's in the prefix the installer writes to. QFile::link() does not
    // create .npm-global/bin, so the caller must have made it. The link's target is never created,
    // so the link dangles.
    void installForeignPackage()
    {
        home->writeFile(".npm-global/lib/node_modules/typescript/package.json", R"({"name":"typescript"})");
        QFile::link("../lib/node_modules/typescript/bin/tsc", home->filePath(".npm-global/bin/tsc"));
    }

    void verifyForeignPackageKept()
    {
        QVERIFY(QFileInfo::exists(home->filePath(".npm-global/lib/node_modules/typescript/package.json")));
        // isSymLink() looks at the link itself. exists() follows it and would report false for
        // this dangling link even when it was kept.
        QVERIFY(QFileInfo(home->filePath(".npm-global/bin/tsc")).isSymLink());
    }

private slots:
    // Each way an installation fails reads in both languages; the English
    // description stays as the raw detail behind it.
    void everyFailureHasATextInBothLanguages_data()
    {
        QTest::addColumn<QString>("key");
        // The rows come from the errors themselves; "x" is only filler, since nothing but
        // summaryKey() goes into a row.
        for (const auto &error : {NodeInstallationError::downloadFailed("x"), NodeInstallationError::installationFailed("x"),
                                  NodeInstallationError::networkError("x"), NodeInstallationError::verificationFailed()})
            QTest::newRow(qPrintable(error.summaryKey())) << error.summaryKey();
        for (const auto &error : {OrvaneInstallationError::installFailed("x"), OrvaneInstallationError{OrvaneInstallationError::Kind::OnboardingFailed, "x"},
                                  OrvaneInstallationError::verificationFailed(), OrvaneInstallationError::bundleNotFound()})
            QTest::newRow(qPrintable(error.summaryKey())) << error.summaryKey();
    }

    // The Chinese text must also differ from the English one, so an entry that merely repeats the
    // English fails as well.
    void everyFailureHasATextInBothLanguages()
    {
        QFETCH(QString, key);
        const std::optional<QString> english = I18n::value(key, QStringLiteral("en"));
        const std::optional<QString> chinese = I18n::value(key, QStringLiteral("zh-Hans"));
        QVERIFY2(english && !english->isEmpty(), qPrintable(key));
        QVERIFY2(chinese && !chinese->isEmpty() && *chinese != *english, qPrintable(key));
    }

    void init()
    {
        home = std::make_unique<TestHome>();
        resources = std::make_unique<QTemporaryDir>();
        // The directory starts empty, so unless a test puts a bundle there the installer finds
        // none.
        BundledResources::setDirectoryOverride(resources->path());
        previousShell = qgetenv("SHELL");
        // The tests seed and read .bashrc, so the shell must not depend on who runs them.
        qputenv("SHELL", "/bin/bash");
    }

    void cleanup()
    {
        qputenv("SHELL", previousShell);
        // Cleared before the directory is deleted, so that the override does not name a removed
        // path.
        BundledResources::clearDirectoryOverride();
        resources.reset();
        home.reset();
    }

    void installsBesideOtherPackagesAndUninstallsOnlyOurs()
    {
        // The banner comes before the version, yet the log is expected to name 2026.7.2 alone.
        makeCoreBundle(resources->path(), "#!/bin/sh\necho 'banner'\necho 2026.7.2\n");
        // Creates the bin directory that installForeignPackage() needs for its link.
        home->writeFile(".npm-global/bin/.keep", "");
        installForeignPackage();
        // Not part of the new bundle: it would survive if the bundle were unpacked over the old
        // core instead of replacing it.
        home->writeFile(".npm-global/lib/node_modules/orvane/stale-file.js", "old");
        home->writeFile(".bashrc", "alias ll='ls -l'\n");
        home->writeFile(".orvane/orvane.json", "{}");
        home->writeFile(".orvane/logs/gateway.log", "x");
        // Uninstall must remove node.bak- and node.staging- directories that end in a number.
        // node.bak-mine has no number, so it counts as the user's and stays.
        home->writeFile(".orvane/node.bak-1750000000/bin/node", "");
        home->writeFile(".orvane/node.staging-1750000001/bin/node", "");
        home->writeFile(".orvane/node.bak-mine/notes", "the user's");
        auto installer = makeInstaller();

        // waitFor() runs an event loop until the coroutine ends, so asynchronous steps still
        // progress while the test waits here.
        const auto result = QCoro::waitFor(installer->installOrvane());
        QVERIFY2(result, qPrintable(installer->installationLog()));
        QCOMPARE(installer->installationProgress(), 1.0);
        QCOMPARE(installer->verifiedOrvanePath(), home->filePath(".npm-global/bin/orvane"));
        QCOMPARE(QFileInfo(home->filePath(".npm-global/bin/orvane")).symLinkTarget(),
                 home->filePath(".npm-global/lib/node_modules/orvane/orvane.mjs"));
        QVERIFY(installer->installationLog().contains("✓ Orvane 2026.7.2 installed at"));
        QVERIFY(!QFileInfo::exists(home->filePath(".npm-global/lib/node_modules/orvane/stale-file.js")));
        // Hidden is needed because the staging name starts with a dot; without it the list would
        // be empty whatever was left behind.
        QCOMPARE(QDir(home->filePath(".npm-global")).entryList({".orvane-staging-*"}, QDir::AllEntries | QDir::Hidden), QStringList{});
        verifyForeignPackageKept();
        const QByteArray profile = home->readFile(".bashrc");
        QVERIFY(profile.startsWith("alias ll='ls -l'\n\n# Orvane node & npm global bin paths"));

        QCoro::waitFor(UninstallManager::uninstall());
        QVERIFY(!QFileInfo::exists(home->filePath(".npm-global/lib/node_modules/orvane")));
        // With the core gone a leftover link would dangle, and exists() alone would miss it.
        QVERIFY(!QFileInfo(home->filePath(".npm-global/bin/orvane")).isSymLink());
        QVERIFY(!QFileInfo::exists(home->filePath(".orvane/logs")));
        QCOMPARE(QDir(home->filePath(".orvane")).entryList({"node*"}, QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"node.bak-mine"});
        verifyForeignPackageKept();
        // Byte for byte the seeded text, so the blank line that install put before its block has
        // to go too.
        QCOMPARE(home->readFile(".bashrc"), QByteArray("alias ll='ls -l'\n"));
        QCOMPARE(home->readFile(".orvane/orvane.json"), QByteArray("{}"));
    }

    // Rewriting a profile that cannot be read as UTF-8 text would destroy it: install and uninstall leave it alone.
    void unreadableProfileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        // In UTF-8 the byte E9 opens a three-byte sequence, but "=" follows it here, so decoding
        // fails.
        QTest::newRow("not UTF-8") << "latin1";
        QTest::newRow("dangling link") << "link";
        QTest::newRow("no read permission") << "unreadable";
    }

    void unreadableProfileIsLeftAlone()
    {
        QFETCH(QString, kind);
        if (kind == "unreadable" && ::geteuid() == 0)
            QSKIP("root reads every file");
        const QString profile = home->filePath(".bashrc");
        if (kind == "link") {
            // Nothing creates dotfiles/bashrc, so opening the profile for reading fails.
            QVERIFY(QFile::link("dotfiles/bashrc", profile));
        } else {
            // A block uninstall would strip, without the marker that makes install skip the profile.
            home->writeFile(".bashrc", "alias caf\xe9=ls\n# added by Orvane Installer\nexport PATH=\"/h/.npm-global/bin:$PATH\"\n");
            // Takes the read permission away but leaves the file writable, so an overwrite would
            // still be possible.
            if (kind == "unreadable")
                QFile::setPermissions(profile, QFileDevice::WriteOwner);
        }
        // Describes the profile for comparison. A dangling link has no content, so its target is
        // used. For a file, the size comes from the metadata and is known even when reading is
        // denied, while the hex dump shows a change that keeps the length.
        auto state = [&] {
            const QFileInfo info(profile);
            return info.isSymLink() ? "link to " + info.symLinkTarget() : QString::number(info.size()) + home->readFile(".bashrc").toHex();
        };
        const QString before = state();
        makeCoreBundle(resources->path(), "#!/bin/sh\necho 2026.7.2\n");
        auto installer = makeInstaller();

        const auto result = QCoro::waitFor(installer->installOrvane());
        // An unreadable profile does not fail the install. It is reported in the log, and the line
        // that claims PATH was configured must be absent.
        QVERIFY2(result, qPrintable(installer->installationLog()));
        QVERIFY(installer->installationLog().contains("Could not read .bashrc ("));
        QVERIFY(!installer->installationLog().contains("PATH configured in shell profile."));
        QCOMPARE(state(), before);
        QCoro::waitFor(UninstallManager::uninstall());
        QCOMPARE(state(), before);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("withBundle");
        QTest::addColumn<QByteArray>("entryScript");
        QTest::addColumn<QString>("description");
        // entryScript is empty because it is used only when withBundle is true.
        QTest::newRow("no bundle") << false << QByteArray() << "Bundled Orvane package not found in app resources";
    }

    void failures()
    {
        QFETCH(bool, withBundle);
        QFETCH(QByteArray, entryScript);
        if (withBundle)
            makeCoreBundle(resources->path(), entryScript);
        auto installer = makeInstaller();
        const auto result = QCoro::waitFor(installer->installOrvane());
        QVERIFY(!result);
        QTEST(result.error().localizedDescription(), "description");
        // The status shows the same text as the returned error, and the installer must be idle
        // again afterwards.
        QCOMPARE(installer->installationStatus(), result.error().localizedDescription());
        QVERIFY(!installer->isInstalling());
        // A missing bundle is noticed before anything is written, so even the prefix directory
        // must not appear.
        if (!withBundle) {
            QCOMPARE(installer->installationProgress(), 0.0);
            QVERIFY(!QFileInfo::exists(home->filePath(".npm-global")));
        }
    }

    // The CLI is in place even when it cannot tell its version: the install goes on and says so.
    void aCliWithoutVersionStillInstalls()
    {
        // The script prints nothing on stdout and exits with 3. The bundle's package.json does
        // name 2026.7.2, yet the log must say that the check was skipped, so the installer goes by
        // running the CLI.
        makeCoreBundle(resources->path(), "#!/bin/sh\necho 'no such flag' >&2\nexit 3\n");
        auto installer = makeInstaller();
        // Collected on each change, because installationStatus() holds only the latest text and a
        // later step may replace the one looked for.
        QStringList statuses;
        connect(installer.get(), &OrvaneInstaller::installationStatusChanged, this,
                [&] { statuses.append(installer->installationStatus()); });

        const auto result = QCoro::waitFor(installer->installOrvane());
        QVERIFY2(result, qPrintable(installer->installationLog()));
        const QString link = home->filePath(".npm-global/bin/orvane");
        QCOMPARE(installer->verifiedOrvanePath(), link);
        QVERIFY(statuses.contains(I18n::format(QStringLiteral("install.orvane.status.installedAt"), std::nullopt, {link})));
        QVERIFY(installer->installationLog().contains("✓ Orvane installed at " + link + " (version check skipped)"));
        QVERIFY(home->readFile(".bashrc").contains("# Orvane node & npm global bin paths"));
        QCOMPARE(installer->installationProgress(), 1.0);
    }

    // The archive is found but cannot be unpacked. The old core must keep its content, so
    // unpacking has to succeed before the live directory is replaced.
    void corruptBundleLeavesTheLiveCore()
    {
        writeFile(resources->filePath("orvane-bundle.tar.gz"), "garbage");
        home->writeFile(".npm-global/lib/node_modules/orvane/orvane.mjs", "live");
        auto installer = makeInstaller();
        const auto result = QCoro::waitFor(installer->installOrvane());
        QVERIFY(!result);
        // Only the start is compared, as the rest is detail from the failed command.
        QVERIFY(result.error().localizedDescription().startsWith("Failed to install Orvane: Command execution failed: "));
        QCOMPARE(home->readFile(".npm-global/lib/node_modules/orvane/orvane.mjs"), QByteArray("live"));
    }

    void addPathBlock_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("expected"); // "<skip>" when left alone
        QTest::newRow("empty profile") << "" << "\n" + ShellProfile::markerLine + "\nexport PATH=\"E:$PATH\"\n";
        // The open last line is ended first: "a" becomes "a\n", then come a blank line, the marker
        // and the export.
        QTest::newRow("no final newline") << "a" << "a\n\n" + ShellProfile::markerLine + "\nexport PATH=\"E:$PATH\"\n";
        // There is no marker here, but the profile already names the runtime's bin directory, so
        // no second entry is added.
        QTest::newRow("already mentions the runtime") << "export PATH=~/.orvane/node/bin:$PATH\n" << "<skip>";
    }

    // withPathBlock() returns no value when the profile should stay as it is; "<skip>" keeps that
    // apart from a returned text.
    void addPathBlock()
    {
        QFETCH(QString, profile);
        QTEST(ShellProfile::withPathBlock(profile, "E").value_or("<skip>"), "expected");
    }

    void revertPathBlock_data()
    {
        const QString block = "\n" + ShellProfile::markerLine + "\nexport PATH=\"$HOME/.orvane/node/bin:$PATH\"\n";
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("expected"); // "<untouched>" when the file is left alone
        // mid(1) drops the leading newline and prepend() puts it back, so the profile is exactly
        // the block and nothing remains of it.
        QTest::newRow("only the block") << block.mid(1).prepend("\n") << "";
        QTest::newRow("block at the end keeps final newline") << "a\n" + block << "a\n";
        // The profile reads "a", blank line, marker, export, "b". Taking out the three middle
        // lines leaves "a\nb\n", with no gap.
        QTest::newRow("block in the middle") << "a\n" + block + "b\n" << "a\nb\n";
        QTest::newRow("no block: untouched, trailing blank lines too") << "a\n\n\n" << "<untouched>";
        // Only the marker line goes: the line below it is no PATH export, so it is the user's.
        QTest::newRow("marker followed by other line keeps it")
            << "# added by Orvane Installer\nalias x=y\n" << "alias x=y\n";
    }

    // The runtime directory is a link to a place outside the home. Deleting recursively through it
    // would destroy files there, so only the link may go.
    void uninstallRemovesLinksNotWhatTheyPointAt()
    {
        QTemporaryDir elsewhere;
        const QString kept = elsewhere.filePath("node/bin/node");
        QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir().mkpath(home->filePath(".orvane")));
        QVERIFY(QFile::link(elsewhere.filePath("node"), home->filePath(".orvane/node")));

        QCoro::waitFor(UninstallManager::uninstall());
        QVERIFY(!QFileInfo(home->filePath(".orvane/node")).isSymLink());
        QVERIFY(QFileInfo::exists(kept));
    }

    // No value means there was nothing to strip. An empty string is a real result, as in the "only
    // the block" row, hence the separate "<untouched>".
    void revertPathBlock()
    {
        QFETCH(QString, profile);
        QTEST(ShellProfile::withoutPathBlock(profile).value_or("<untouched>"), "expected");
    }

    // The page binds to the progress by name; its change must reach it.
    void progressPropertyAnnouncesItsChange()
    {
        OrvaneInstaller installer(nullptr);
        const QMetaObject *meta = installer.metaObject();
        // An unknown name gives index -1 and an invalid property without a notify signal, so
        // renaming the property fails the next check.
        const QMetaProperty progress = meta->property(meta->indexOfProperty("installationProgress"));
        QVERIFY(progress.hasNotifySignal());
        // The signal is taken from the property, so the spy listens to the one a binding would
        // use.
        QSignalSpy changed(&installer, progress.notifySignal());
        installer.showFixture({}, 0.5, QStringLiteral("half"), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(progress.read(&installer).toDouble(), 0.5);
    }
};

// Creates a QCoreApplication, which gives waitFor() its event loop without needing a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_OrvaneInstaller)
#include "tst_OrvaneInstaller.moc"
