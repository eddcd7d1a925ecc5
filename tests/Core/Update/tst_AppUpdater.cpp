/*
 * Drives the updater from version check to saved archive against a local service that serves the
 * feed and the file. Before each test, init makes a fresh home, puts the archive there and
 * configures a feed offering 1.1.0 to an app that calls itself 1.0.0. AppUpdater has a quiet
 * check, awaited as a coroutine, and an interactive one whose progress shows in the phase of its
 * UpdaterController. Tests start an action, let the event loop run until the phase moves on, and
 * then look at the controller and the downloads folder. One service serves the whole run and is
 * reset between tests.
 */
#include "Core/Update/AppUpdater.h"
#include "Core/Update/UpdaterController.h"
#include "HostedServiceFixture.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

const QString archiveName = QStringLiteral("zorvath-1.1.0-linux-x64.tar.gz");
// 26 bytes repeated 200 times make 5200. The tests below rely on that size: one flips byte 100,
// one keeps 50 bytes, and one stalls after 1000.
const QByteArray archiveBytes = QByteArray("a stand-in update archive\n").repeated(200);

// Lists hidden files too, so a partial download under a name with a leading dot would also be
// noticed.
QStringList downloadsContent()
{
    return QDir(UpdaterController::downloadsFolder())
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class tst_AppUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void newerFeedVersionAnnouncesUpdate();
    void sameVersionPulsesOnlyWhenAsked();
    void failingFetchClearsUpdateAvailable();
    void secondCheckWhileOneRunsDoesNothing();
    void interactiveCheckShowsNewestItem();
    void downloadKeepsSignedArchive();
    void downloadRefusesWhatItCannotVerify_data();
    void downloadRefusesWhatItCannotVerify();
    void closingDuringDownloadRemovesThePartialFile();

private:
    void configureFeed(const QString &version, bool signedArchives = true);
    UpdaterController::Phase checkInteractively(AppUpdater &updater);

    std::unique_ptr<HostedServiceFixture> m_service;
    std::unique_ptr<TestHome> m_home;
    QString m_archives;
};

void tst_AppUpdater::initTestCase()
{
    // This is the version that the feed is compared with, so 1.1.0 is an update and 1.0.0 is not.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    m_service = std::make_unique<HostedServiceFixture>();
    // A failure here makes Qt Test skip the remaining tests, which all need the service.
    QVERIFY(m_service->isRunning());
}

void tst_AppUpdater::init()
{
    // The home has to exist before configureFeed runs, because that passes the archives folder
    // inside it to the service.
    m_home = std::make_unique<TestHome>();
    m_archives = m_home->filePath(QStringLiteral("archives"));
    m_home->writeFile(QStringLiteral("archives/") + archiveName, archiveBytes);
    // Must come before configureFeed, so that settings from the last test are gone and the new
    // ones stay. Tests that expect exactly one feed request also depend on it.
    m_service->reset();
    configureFeed(QStringLiteral("1.1.0"));
}

void tst_AppUpdater::cleanup()
{
    m_home.reset();
}

void tst_AppUpdater::configureFeed(const QString &version, bool signedArchives)
{
    // Signed with the private half of the key pair the build made; the app
    // checks with the public half it carries.
    const QString key = QStringLiteral(ZORVATH_BINARY_DIR "/update-signing/update-signing-key.pem");
    // A JSON null as key path makes the service offer the archive without a signature, which the
    // refusal test uses.
    m_service->configure({{QStringLiteral("latestAppVersion"), version},
                          {QStringLiteral("latestAppNotes"), QStringLiteral("Faster start-up.")},
                          {QStringLiteral("updateArchivesDir"), m_archives},
                          {QStringLiteral("updateSigningKeyPath"), signedArchives ? QJsonValue(key) : QJsonValue()}});
}

// Starts a check as a user would and returns the phase it ends in.
UpdaterController::Phase tst_AppUpdater::checkInteractively(AppUpdater &updater)
{
    UpdaterController *controller = updater.updaterController();
    updater.checkForUpdates();
    // QTRY_VERIFY leaves its function with a bare return when it fails, which is not allowed where
    // a Phase must be returned, so it sits in a lambda. After a timeout the phase is still
    // Checking, and the caller's comparison fails on that.
    [&] { QTRY_VERIFY(controller->phase() != UpdaterController::Phase::Checking); }();
    return controller->phase();
}

void tst_AppUpdater::newerFeedVersionAnnouncesUpdate()
{
    AppUpdater updater;
    // The spy is connected before the check starts, so no change of the signal can be missed.
    QSignalSpy pulses(&updater, &AppUpdater::checkSucceededChanged);
    auto check = updater.checkLatestVersion(true);
    QCoro::waitFor(check);
    QVERIFY(updater.updateAvailable());
    QCOMPARE(updater.latestVersion(), QStringLiteral("1.1.0"));
    QVERIFY(!updater.isCheckingVersion());
    // Even a check with true gives no pulse when it finds an update; the pulse belongs to the
    // result that the app is current.
    QCOMPARE(pulses.count(), 0);
    QCOMPARE(m_service->requestCount(QStringLiteral("/updates/appcast.xml")), 1);
}

void tst_AppUpdater::sameVersionPulsesOnlyWhenAsked()
{
    configureFeed(QStringLiteral("1.0.0"));
    AppUpdater updater;
    // Short enough for the test to see the pulse end as well as begin.
    updater.setSuccessPulseDuration(std::chrono::milliseconds(50));
    QSignalSpy pulses(&updater, &AppUpdater::checkSucceededChanged);

    auto launchCheck = updater.checkLatestVersion(false);
    QCoro::waitFor(launchCheck);
    QVERIFY(!updater.updateAvailable());
    QCOMPARE(updater.latestVersion(), QStringLiteral("1.0.0"));
    // With false the check stays silent, although it too found the app to be current.
    QCOMPARE(pulses.count(), 0);

    auto sidebarCheck = updater.checkLatestVersion(true);
    QCoro::waitFor(sidebarCheck);
    QVERIFY(updater.checkSucceeded());
    QTRY_VERIFY(!updater.checkSucceeded());
    // One pulse emits the signal twice, once when it turns on and once when it turns off.
    QCOMPARE(pulses.count(), 2);
}

void tst_AppUpdater::failingFetchClearsUpdateAvailable()
{
    AppUpdater updater;
    auto first = updater.checkLatestVersion(false);
    QCoro::waitFor(first);
    QVERIFY(updater.updateAvailable());

    // Makes the next feed request fail with status 500. The first check has already set
    // updateAvailable, so there is something to clear.
    m_service->configure({{QStringLiteral("failNext"),
                           QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/updates/appcast.xml")},
                                                  {QStringLiteral("status"), 500}}}}});
    auto failing = updater.checkLatestVersion(false);
    QCoro::waitFor(failing);
    QVERIFY(!updater.updateAvailable());
    // A failed fetch withdraws the update but keeps the last version that was read.
    QCOMPARE(updater.latestVersion(), QStringLiteral("1.1.0"));
    QVERIFY(!updater.isCheckingVersion());

    // No answer at all: an unreachable service.
    qputenv("ZORVATH_HOSTED_SERVICE_URL", "http://127.0.0.1:1");
    auto unreachable = updater.checkLatestVersion(false);
    QCoro::waitFor(unreachable);
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // dead address to later tests.
    qputenv("ZORVATH_HOSTED_SERVICE_URL", m_service->url().toString().toUtf8());
    QVERIFY(!updater.updateAvailable());
    QVERIFY(!updater.isCheckingVersion());
}

void tst_AppUpdater::secondCheckWhileOneRunsDoesNothing()
{
    // The delay of 200 ms keeps the first check open while the second one is started.
    m_service->configure({{QStringLiteral("delayMs"), QJsonObject{{QStringLiteral("/updates/appcast.xml"), 200}}}});
    AppUpdater updater;
    auto first = updater.checkLatestVersion(false);
    // The coroutine runs up to its first suspension when called, so the flag is set before the
    // event loop has turned.
    QVERIFY(updater.isCheckingVersion());
    auto second = updater.checkLatestVersion(true);
    QCoro::waitFor(second);
    // The second check has finished but the first has not. Had the second waited for the first or
    // cleared the flag, this would fail.
    QVERIFY(updater.isCheckingVersion());
    QCoro::waitFor(first);
    QVERIFY(!updater.isCheckingVersion());
    QVERIFY(updater.updateAvailable());
    // Confirms that the second check sent no request of its own.
    QCOMPARE(m_service->requestCount(QStringLiteral("/updates/appcast.xml")), 1);
}

void tst_AppUpdater::interactiveCheckShowsNewestItem()
{
    AppUpdater updater;
    UpdaterController *controller = updater.updaterController();
    QVERIFY(controller->canCheckForUpdates());
    QCOMPARE(controller->feedURL(), m_service->url().resolved(QUrl(QStringLiteral("/updates/appcast.xml"))));

    QCOMPARE(checkInteractively(updater), UpdaterController::Phase::UpdateAvailable);
    QVERIFY(controller->windowVisible());
    QCOMPARE(controller->availableVersion(), QStringLiteral("1.1.0"));
    QCOMPARE(controller->releaseNotes(), QStringLiteral("Faster start-up."));

    configureFeed(QStringLiteral("1.0.0"));
    QCOMPARE(checkInteractively(updater), UpdaterController::Phase::UpToDate);

    // Affects one answer. The version 1.0.0 set above stays, which is why the retry below ends in
    // UpToDate.
    m_service->configure({{QStringLiteral("failNext"),
                           QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/updates/appcast.xml")},
                                                  {QStringLiteral("status"), 503}}}}});
    QCOMPARE(checkInteractively(updater), UpdaterController::Phase::Failed);
    QCOMPARE(controller->error()->kind, AppUpdateError::Kind::FeedFailed);
    // After a failed check, retry runs the check again; after a failed download it repeats the
    // download, as a later test shows.
    controller->retry();
    QTRY_COMPARE(controller->phase(), UpdaterController::Phase::UpToDate);

    controller->closeWindow();
    QVERIFY(!controller->windowVisible());
}

void tst_AppUpdater::downloadKeepsSignedArchive()
{
    AppUpdater updater;
    UpdaterController *controller = updater.updaterController();
    QCOMPARE(checkInteractively(updater), UpdaterController::Phase::UpdateAvailable);
    controller->downloadUpdate();
    // Waits for any end of the download and compares afterwards, so a failure shows at once with
    // its phase and not as a timeout.
    QTRY_VERIFY(controller->phase() != UpdaterController::Phase::Downloading);
    QCOMPARE(controller->phase(), UpdaterController::Phase::Downloaded);
    // The saved name is made from the app name and the version, not from the name under which the
    // service offers the file.
    const QString saved = QDir(UpdaterController::downloadsFolder()).filePath(QStringLiteral("Zorvath-1.1.0.tar.gz"));
    QCOMPARE(controller->downloadedFilePath(), saved);
    // The finished archive is the one file in the folder, so no partial file is left beside it.
    QCOMPARE(downloadsContent(), QStringList{QStringLiteral("Zorvath-1.1.0.tar.gz")});
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), archiveBytes);
    // The controller reports byte counts as double, hence the cast; here it is the full 5200.
    QCOMPARE(controller->receivedBytes(), double(archiveBytes.size()));

    // A second download keeps the first file.
    controller->downloadUpdate();
    QTRY_COMPARE(controller->phase(), UpdaterController::Phase::Downloaded);
    // The number goes before the whole ".tar.gz", so the file keeps its double extension.
    QCOMPARE(QFileInfo(controller->downloadedFilePath()).fileName(), QStringLiteral("Zorvath-1.1.0 (2).tar.gz"));
}

void tst_AppUpdater::downloadRefusesWhatItCannotVerify_data()
{
    QTest::addColumn<QByteArray>("servedArchive");
    QTest::addColumn<bool>("signedArchives");
    QTest::addColumn<int>("error");
    QByteArray flipped = archiveBytes;
    // Turns an "i" into "I" and leaves the length at 5200, so the length check passes and the
    // signature has to catch it.
    flipped[100] = char(flipped[100] ^ 0x20);
    QTest::newRow("flipped byte") << flipped << true << int(AppUpdateError::Kind::BadSignature);
    // 5201 bytes arrive where the feed announced 5200. The signature would not fit either, but the
    // length error is the one reported.
    QTest::newRow("longer than the feed says") << archiveBytes + "x" << true << int(AppUpdateError::Kind::WrongLength);
    QTest::newRow("shorter than the feed says") << archiveBytes.left(50) << true << int(AppUpdateError::Kind::WrongLength);
    QTest::newRow("no signature") << archiveBytes << false << int(AppUpdateError::Kind::MissingSignature);
}

void tst_AppUpdater::downloadRefusesWhatItCannotVerify()
{
    QFETCH(QByteArray, servedArchive);
    QFETCH(bool, signedArchives);
    QFETCH(int, error);
    // Replaces the signed feed from init, for the row without a signature.
    configureFeed(QStringLiteral("1.1.0"), signedArchives);
    AppUpdater updater;
    UpdaterController *controller = updater.updaterController();
    // The check must come before the archive is replaced, because the service takes length and
    // signature from the file it finds when it makes the feed.
    QCOMPARE(checkInteractively(updater), UpdaterController::Phase::UpdateAvailable);
    // The archive changes after the feed gave its length and signature.
    m_home->writeFile(QStringLiteral("archives/") + archiveName, servedArchive);

    controller->downloadUpdate();
    QTRY_VERIFY(controller->phase() != UpdaterController::Phase::Downloading);
    QCOMPARE(controller->phase(), UpdaterController::Phase::Failed);
    QCOMPARE(int(controller->error()->kind), error);
    QVERIFY(!controller->errorMessage().isEmpty());
    // A refused archive gives no path and leaves no file, so nothing unverified can be picked up
    // from the downloads folder.
    QVERIFY(controller->downloadedFilePath().isEmpty());
    QCOMPARE(downloadsContent(), QStringList());

    // Retry runs the download again, and again refuses it.
    controller->retry();
    QTRY_VERIFY(controller->phase() != UpdaterController::Phase::Downloading);
    QCOMPARE(int(controller->error()->kind), error);
    QCOMPARE(downloadsContent(), QStringList());
}

void tst_AppUpdater::closingDuringDownloadRemovesThePartialFile()
{
    // Stops the transfer after 1000 of 5200 bytes, which holds the download open for as long as
    // the test needs.
    m_service->configure({{QStringLiteral("updateDownloadStallAfterBytes"), 1000}});
    AppUpdater updater;
    UpdaterController *controller = updater.updaterController();
    QCOMPARE(checkInteractively(updater), UpdaterController::Phase::UpdateAvailable);
    controller->downloadUpdate();
    QTRY_COMPARE(controller->receivedBytes(), 1000.0);
    // The full size is known while the transfer is still running, so progress can be shown.
    QCOMPARE(controller->totalBytes(), double(archiveBytes.size()));
    // No new check may start during a download; closing the window makes it possible again.
    QVERIFY(!controller->canCheckForUpdates());
    // Proves that a partial file exists before closing; without this, the empty folder below would
    // show nothing.
    QCOMPARE(downloadsContent().size(), 1);

    controller->closeWindow();
    QCOMPARE(controller->phase(), UpdaterController::Phase::Idle);
    // The phase changes at once, but the file may go a little later, so this waits for it.
    QTRY_COMPARE(downloadsContent(), QStringList());
    QVERIFY(controller->canCheckForUpdates());
}

// Gives the tests a QCoreApplication without a GUI, whose event loop the network replies and
// timers depend on.
QTEST_GUILESS_MAIN(tst_AppUpdater)
#include "tst_AppUpdater.moc"
