/*
 * Drives an update from feed to saved archive with coroutines that report through one phase value.
 * checkForUpdates() starts runCheck(), which fetches the feed, keeps its newest item in m_item and
 * compares versions; downloadUpdate() then starts runDownload(), which hands that item to
 * downloadAndVerify() and publishes the saved path. Both runs note m_session at the start and
 * compare it after waiting, because closeWindow() and the destructor bump it and abort m_reply.
 * startUpdater() has to come first, as no check or download begins without it. Failures end in
 * fail(), and retry() picks the stage to repeat from m_failedWhileDownloading.
 */
#include "Core/Update/UpdaterController.h"

#include "Core/Auth/AccountApi.h"
#include "Core/Update/LocaleAwareFeedDelegate.h"
#include "Core/Update/UpdateArchiveVerifier.h"
#include "Core/Update/VersionComparison.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

namespace {

using Kind = AppUpdateError::Kind;
// Limits a stall, not the whole transfer: Qt aborts a request when no bytes move for this long, so
// a slow but steady download may take longer.
constexpr int requestTimeoutMs = 60'000;

const PhaseLog &updateLog()
{
    static const PhaseLog log("AppUpdate");
    return log;
}

QNetworkRequest uncachedRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(requestTimeoutMs);
    return request;
}

// "Zorvath-<version>" with the archive's own extension; nothing for a version
// that could leave the Downloads folder or hide the file.
std::optional<QString> archiveFileName(const QString &version, const QUrl &url)
{
    // The first character must be a letter or digit, which rules out a leading dot, and no slash
    // is accepted anywhere.
    static const QRegularExpression safeVersion(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z._+-]{0,63}$"));
    if (!safeVersion.match(version).hasMatch())
        return std::nullopt;
    const QString remoteName = url.fileName();
    // The ".tar.xx" form is kept whole: "app-1.2.tar.gz" gives ".tar.gz", not ".gz". A remote name
    // without a matching ending gives no extension.
    static const QRegularExpression extension(QStringLiteral("(\\.tar\\.[a-z0-9]{1,4}|\\.[A-Za-z0-9]{1,10})$"));
    const QRegularExpressionMatch match = extension.match(remoteName);
    return QStringLiteral("Zorvath-") + version + (match.hasMatch() ? match.captured(1) : QString());
}

// The name itself, or "name (2).ext", "name (3).ext", … so no earlier file is replaced.
QString unusedPath(const QString &folder, const QString &fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(path))
        return path;
    // Splits before ".tar." so that the counter lands ahead of the double extension: a taken
    // "app-1.2.tar.gz" becomes "app-1.2 (2).tar.gz".
    const qsizetype dot = fileName.indexOf(QLatin1String(".tar.")) >= 0 ? fileName.indexOf(QLatin1String(".tar."))
                                                                           : fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString suffix = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

UpdaterController::UpdaterController(LocaleAwareFeedDelegate *delegate, QString currentVersion, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_currentVersion(std::move(currentVersion))
    , m_publicKey(UpdateArchiveVerifier::builtInPublicKey())
{
}

UpdaterController::~UpdaterController()
{
    // Bumped before the abort, since aborting finishes the reply and can resume the coroutine
    // waiting on it, which must then find its session out of date.
    ++m_session;
    if (m_reply)
        m_reply->abort();
}

void UpdaterController::startUpdater()
{
    if (m_started)
        return;
    m_started = true;
    // The phase itself stays the same, but canCheckForUpdates has just become true and notifies
    // through this signal.
    Q_EMIT phaseChanged();
}

bool UpdaterController::canCheckForUpdates() const
{
    return m_started && m_phase != Phase::Checking && m_phase != Phase::Downloading;
}

// The delegate is held by a QPointer, so once it is deleted this gives an empty URL, which
// runCheck() reports as FeedUnavailable.
QUrl UpdaterController::feedURL() const
{
    return m_delegate ? QUrl(m_delegate->feedURLString(this)) : QUrl();
}

QString UpdaterController::downloadsFolder()
{
    return HomeDirectory::downloadDirectory();
}

// Before startUpdater() this opens the window without checking.
void UpdaterController::checkForUpdates()
{
    const bool busy = m_started && !canCheckForUpdates();
    if (!m_windowVisible) {
        m_windowVisible = true;
        Q_EMIT windowVisibleChanged();
    }
    if (m_started && !busy)
        runCheck();
}

void UpdaterController::downloadUpdate()
{
    if (m_item && canCheckForUpdates())
        runDownload();
}

// m_item survives a failed download, so downloadUpdate() can start again from the same feed item
// without a new check.
void UpdaterController::retry()
{
    if (m_phase != Phase::Failed)
        return;
    if (m_failedWhileDownloading)
        downloadUpdate();
    else
        runCheck();
}

void UpdaterController::showInFolder() const
{
    if (!m_downloadedFilePath.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_downloadedFilePath).absolutePath()));
}

void UpdaterController::closeWindow()
{
    ++m_session;
    if (m_reply)
        m_reply->abort();
    // The stopped coroutine returns without touching the phase, so it is reset here. Finished
    // phases such as Downloaded or Failed stay and show again when the window reopens.
    if (m_phase == Phase::Checking || m_phase == Phase::Downloading)
        setPhase(Phase::Idle);
    if (m_windowVisible) {
        m_windowVisible = false;
        Q_EMIT windowVisibleChanged();
    }
}

// True while the object lives and the session has not moved on. A run started in session 3 is
// ignored once closeWindow() has made it 4, even if a new run is already under way.
bool UpdaterController::isCurrent(const QPointer<UpdaterController> &self, int session) const
{
    return self && m_session == session;
}

void UpdaterController::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void UpdaterController::setProgress(qint64 received, qint64 total)
{
    if (m_receivedBytes == received && m_totalBytes == total)
        return;
    m_receivedBytes = received;
    m_totalBytes = total;
    Q_EMIT progressChanged();
}

void UpdaterController::fail(const AppUpdateError &error)
{
    updateLog().warning(QStringLiteral("update_failed"), {{QStringLiteral("kind"), QString::number(int(error.kind))},
                                                          {QStringLiteral("detail"), error.detail}});
    // Set before the signal, because errorMessage is read again on phaseChanged.
    m_error = error;
    // Also when already failed: the message is new.
    m_phase = Phase::Failed;
    Q_EMIT phaseChanged();
}

QCoro::Task<void> UpdaterController::runCheck()
{
    QPointer<UpdaterController> self(this);
    const int session = m_session;
    // Old results are cleared before the phase changes, since errorMessage and downloadedFilePath
    // have no signal of their own. m_item stays until a new feed has been read.
    m_error.reset();
    m_failedWhileDownloading = false;
    m_downloadedFilePath.clear();
    setPhase(Phase::Checking);

    const QUrl url = feedURL();
    if (!url.isValid() || url.isEmpty()) {
        fail({Kind::FeedUnavailable, {}});
        co_return;
    }
    // The address of m_reply goes along because closeWindow() and the destructor abort whatever it
    // points to.
    auto fetch = AccountApi::send(uncachedRequest(url), QByteArrayLiteral("GET"), {}, &m_reply);
    const AccountApi::Reply reply = co_await fetch;
    if (!isCurrent(self, session))
        co_return;
    // Anything but a plain 200 is a failure: a 404 is reported as "HTTP 404", a request without an
    // HTTP answer by its error text.
    if (!reply.isHttp() || reply.status != 200) {
        fail({Kind::FeedFailed, reply.isHttp() ? QStringLiteral("HTTP %1").arg(reply.status) : reply.errorString});
        co_return;
    }
    const std::optional<UpdateFeedItem> item = UpdateFeedItem::newestIn(reply.body);
    if (!item) {
        fail({Kind::FeedUnreadable, {}});
        co_return;
    }
    // The item is published before the phase, so whoever reacts to UpdateAvailable already reads
    // the new version and notes.
    m_item = item;
    Q_EMIT itemChanged();
    updateLog().info(QStringLiteral("update_checked"), {{QStringLiteral("latest"), item->version},
                                                        {QStringLiteral("current"), m_currentVersion}});
    // Equal versions count as up to date; 1.10 in the feed against a running 1.9 is an update.
    setPhase(compareVersions(item->version, m_currentVersion) ? Phase::UpdateAvailable : Phase::UpToDate);
}

// Needs m_item to be set, which downloadUpdate() checks.
QCoro::Task<void> UpdaterController::runDownload()
{
    QPointer<UpdaterController> self(this);
    const int session = m_session;
    m_error.reset();
    // Set at the start rather than on failure, so that whichever step fails, retry() repeats the
    // download. Success clears it.
    m_failedWhileDownloading = true;
    setProgress(0, m_item->length.value_or(0));
    setPhase(Phase::Downloading);

    auto download = downloadAndVerify(*m_item);
    const std::expected<QString, AppUpdateError> saved = co_await download;
    // Verification cannot be aborted, so a window closed meanwhile may still yield a saved file.
    // Nobody will be told of it, so it is removed.
    if (!isCurrent(self, session)) {
        if (saved)
            QFile::remove(*saved);
        co_return;
    }
    if (!saved) {
        fail(saved.error());
        co_return;
    }
    m_downloadedFilePath = *saved;
    m_failedWhileDownloading = false;
    updateLog().info(QStringLiteral("update_downloaded"), {{QStringLiteral("version"), m_item->version}});
    setPhase(Phase::Downloaded);
}

// Takes the item by value: the copy lives in the coroutine and stays unchanged if m_item is
// replaced while this waits. The feed's data is checked first, before any file is made or request
// sent.
QCoro::Task<std::expected<QString, AppUpdateError>> UpdaterController::downloadAndVerify(UpdateFeedItem item)
{
    QPointer<UpdaterController> self(this);
    if (item.enclosureUrl.isEmpty() || !item.enclosureUrl.isValid())
        co_return std::unexpected(AppUpdateError{Kind::NoDownload, {}});
    if (!AccountApi::isAllowedBaseUrl(item.enclosureUrl))
        co_return std::unexpected(AppUpdateError{Kind::InsecureDownload, {}});
    if (!item.length)
        co_return std::unexpected(AppUpdateError{Kind::WrongLength, {}});
    if (item.edSignature.isEmpty())
        co_return std::unexpected(AppUpdateError{Kind::MissingSignature, {}});
    const std::optional<QString> fileName = archiveFileName(item.version, item.enclosureUrl);
    if (!fileName)
        co_return std::unexpected(AppUpdateError{Kind::InvalidVersion, {}});

    const QString folder = downloadsFolder();
    // Hidden until verified, and removed on every way out but success.
    const QString partPath = QDir(folder).filePath(QLatin1Char('.') + *fileName + QStringLiteral(".part"));
    // Declared before the file object and so destroyed after it: the file is closed by the time
    // the guard removes it.
    auto removePart = qScopeGuard([partPath] { QFile::remove(partPath); });
    QFile part(partPath);
    if (auto folderMade = PrivateFiles::ensureFolder(folder); !folderMade)
        co_return std::unexpected(AppUpdateError{Kind::SaveFailed, folderMade.error()});
    if (auto opened = PrivateFiles::openOwnerOnly(part, QIODevice::WriteOnly | QIODevice::Truncate); !opened)
        co_return std::unexpected(AppUpdateError{Kind::SaveFailed, opened.error()});

    QNetworkRequest request = uncachedRequest(item.enclosureUrl);
    // With this policy Qt holds a redirect until redirectAllowed() is emitted, which lets the
    // handler below check the target first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(AccountApi::network()->get(request),
                                                                   [](QNetworkReply *r) { r->deleteLater(); });
    m_reply = reply.get();
    // Why a handler aborted the reply. The handlers write to it by reference, and it lives in the
    // coroutine until the wait is over.
    std::optional<AppUpdateError> stopped;
    const qint64 expectedLength = *item.length;
    QNetworkReply *rawReply = reply.get();
    connect(rawReply, &QNetworkReply::redirected, this, [rawReply, &stopped](const QUrl &target) {
        if (AccountApi::isAllowedBaseUrl(target)) {
            Q_EMIT rawReply->redirectAllowed();
            return;
        }
        // Recorded before abort(), which can resume the coroutine at once; it would otherwise find
        // no reason here.
        stopped = AppUpdateError{Kind::InsecureDownload, {}};
        rawReply->abort();
    });
    connect(rawReply, &QNetworkReply::readyRead, this, [this, rawReply, &part, &stopped, expectedLength] {
        const QByteArray chunk = rawReply->readAll();
        // Checked before writing, so the file does not grow past the announced length. With 1000
        // bytes expected and 900 written, a chunk of 100 passes and one of 200 stops the download.
        if (part.size() + chunk.size() > expectedLength) {
            stopped = AppUpdateError{Kind::WrongLength, {}};
            rawReply->abort();
            return;
        }
        if (part.write(chunk) != chunk.size()) {
            stopped = AppUpdateError{Kind::SaveFailed, part.errorString()};
            rawReply->abort();
            return;
        }
        setProgress(part.size(), expectedLength);
    });
    co_await rawReply;
    // The object may be gone after the wait, and m_publicKey is still needed below.
    if (!self)
        co_return std::unexpected(AppUpdateError{Kind::DownloadFailed, {}});
    // Comes before the reply's own error, because an aborted reply also carries a general
    // cancellation error that would hide the real reason.
    if (stopped)
        co_return std::unexpected(*stopped);
    const int status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (rawReply->error() != QNetworkReply::NoError || status != 200) {
        // A connection lost after a 200 has no telling status, so the network error text is used
        // instead.
        const QString detail = status > 0 && status != 200 ? QStringLiteral("HTTP %1").arg(status) : rawReply->errorString();
        co_return std::unexpected(AppUpdateError{Kind::DownloadFailed, detail});
    }
    // Buffered bytes must reach the disk before verification, which opens the archive by its path.
    if (!part.flush())
        co_return std::unexpected(AppUpdateError{Kind::SaveFailed, part.errorString()});
    part.close();

    // Runs on a pool thread to keep the interface responsive. The arguments are copied, so a key
    // replaced meanwhile does not affect this run.
    auto verification = QtConcurrent::run(&UpdateArchiveVerifier::verify, partPath, expectedLength, item.edSignature, m_publicKey);
    // Past this wait the code uses local values and no members, as the object may have been
    // destroyed.
    const std::expected<void, AppUpdateError> verified = co_await verification;
    if (!verified)
        co_return std::unexpected(verified.error());
    const QString finalPath = unusedPath(folder, *fileName);
    // QFile::rename() refuses to overwrite, so a file that took the name since unusedPath() looked
    // leads to SaveFailed and is left intact.
    if (!QFile::rename(partPath, finalPath))
        co_return std::unexpected(AppUpdateError{Kind::SaveFailed, finalPath});
    removePart.dismiss();
    co_return finalPath;
}
