/*
 * Installs the app's own Node.js runtime: it takes the bundled archive or else downloads an LTS
 * release, unpacks it into a staging folder, runs it there and swaps it into place.
 * installNodeJS() drives the steps, which hand errors back as results; fail() then publishes them.
 * The object may be destroyed while a coroutine waits, so the steps that use members afterwards
 * keep a QPointer to it and test that first. Status, log and progress go out through
 * InstallStepState along the way.
 */
#include "NodeInstaller.h"

#include "Core/Command/CommandExecutor.h"
#include "Core/Command/CoreCliHelpers.h"
#include "Core/Command/ProcessRunner.h"
#include "Core/Install/BundledResources.h"
#include "Core/Install/InstallerFiles.h"
#include "Core/Install/InstallerLog.h"
#include "Core/Install/NodeVersion.h"
#include "Core/Install/TarArchive.h"
#include "Localization/I18n.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StrictUtf8.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <cstdio>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

namespace {
// The archive is hashed in pieces of 4 MiB, so memory use does not grow with its size.
constexpr qint64 digestChunkSize = 4 * 1024 * 1024;
constexpr auto versionProbeTimeout = std::chrono::seconds(30);
constexpr auto requestTimeout = std::chrono::seconds(60);
const QString ellipsis = QStringLiteral("\u2026");

// A stamp for staging and backup names. Two calls within one second give the same text, so callers
// clear the path before they use it.
QString seconds()
{
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

// The program path is taken by value because a reference could dangle once the coroutine suspends.
// A run that did not succeed, or that left no output line, gives nothing.
QCoro::Task<std::optional<QString>> runVersion(QString program)
{
    ProcessRequest request;
    request.program = program;
    request.arguments = {QStringLiteral("--version")};
    request.timeout = versionProbeTimeout;
    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    const QString version = CoreCliHelpers::lastOutputLine(QString::fromUtf8(outcome.standardOutput));
    if (!outcome.succeeded() || version.isEmpty())
        co_return std::nullopt;
    co_return version;
}

// Qt groups its codes by range: 201 to 299 stand for 4xx answers and 401 to 499 for 5xx ones. A
// cancelled or timed-out transfer has code 5 and falls outside both.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// An HTTP error page is still a body and goes on to the checksum check. A transfer that
// broke, timed out or was cancelled fails even after its headers came, or its truncated
// file would end as a checksum mismatch.
bool transferFailed(const QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    // A 404 has a status and code 203, so it does not count as failed. A host that closes the
    // connection after a 200 leaves a status too, but its code 2 is no HTTP error, so that
    // transfer failed.
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || !isHttpStatusError(error);
}

// A connection lost mid-body can still finish without an error; the declared length tells.
bool endedShort(const QNetworkReply *reply, qint64 receivedBytes)
{
    // Without a declared length nothing can be told and the answer is false. With 50000 bytes
    // declared, 30000 received count as short and 50000 do not.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    return reply->error() == QNetworkReply::NoError && declared.isValid() && receivedBytes < declared.toLongLong();
}
}

NodeInstaller::NodeInstaller(CommandExecutor *commandExecutor, QObject *parent)
    : InstallStepState(parent)
    , m_commandExecutor(commandExecutor)
    , m_machineKind(BundledResources::machineKind())
{
    const QString home = nodeInstallDir();
    // The order matters: verifyInstallation() takes the first executable it meets, so the app's
    // own runtime comes before system-wide ones.
    m_knownNodeLocations = {home + QStringLiteral("/bin/node"), QStringLiteral("/usr/local/bin/node"),
                            QStringLiteral("/opt/homebrew/bin/node")};
}

NodeInstaller::~NodeInstaller() = default;

QString NodeInstaller::nodeInstallDir()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("node"));
}

QString NodeInstaller::errorSummary() const
{
    return m_error ? I18n::t(m_error->summaryKey()) : QString();
}

QString NodeInstaller::bundledNodeVersion()
{
    return BundledResources::bundledNodeVersion();
}

// The installer does not take ownership of a manager given here. Without one, the first request
// creates a manager as a child of this object.
void NodeInstaller::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_network = manager;
}

// The error is set before the running flag drops, so a listener that reacts to the end of the run
// already finds it. It is also returned, so that a step can publish and leave in one statement.
NodeInstaller::Result<void> NodeInstaller::fail(const NodeInstallationError &error)
{
    setError(error);
    setStatus(error.localizedDescription());
    appendLog(QStringLiteral("Error: ") + error.localizedDescription());
    setInstalling(false);
    return std::unexpected(error);
}

void NodeInstaller::cancelDownload()
{
    // Aborting finishes the reply with an error, so the waiting downloadNodePkg() removes its
    // partial file and returns a failure.
    if (m_downloadTask)
        m_downloadTask->abort();
    m_downloadTask = nullptr;
    setStatus(installerStatusText("install.node.status.cancelled"));
    setInstalling(false);
}

void NodeInstaller::reset()
{
    resetPublishedState();
    setError(std::nullopt);
}

// --- The whole step ----------------------------------------------------------------------

std::optional<QString> NodeInstaller::getBundledNodePath() const
{
    // Version and machine kind are both part of the name, so an archive for another release or
    // architecture is not picked up.
    const QString path = BundledResources::filePath(BundledResources::nodeArchiveName(bundledNodeVersion(), m_machineKind));
    return QFileInfo(path).isFile() ? std::optional(path) : std::nullopt;
}

// Runs the whole step and is the place where errors of the inner steps reach fail(). After each
// wait the QPointer is tested before the result, because fail() writes to members.
QCoro::Task<NodeInstaller::Result<void>> NodeInstaller::installNodeJS()
{
    QPointer<NodeInstaller> self(this);
    setInstalling(true);
    // What an earlier run left behind is cleared first, so a retry does not start with the old
    // error or log.
    setError(std::nullopt);
    clearLog();

    const std::optional<QString> bundled = getBundledNodePath();
    if (bundled) {
        setStatus(installerStatusText("install.node.status.usingBundled", {bundledNodeVersion()}));
        appendLog(QStringLiteral("Found bundled Node.js ") + bundledNodeVersion());
        setProgress(0.1);
        const auto installed = co_await installNodeFromTarGz(*bundled);
        // The result is a local of the coroutine, so it can still be returned when the installer
        // is gone.
        if (!self)
            co_return installed;
        if (!installed)
            co_return fail(installed.error());
    } else {
        setStatus(installerStatusText("install.node.status.bundledMissing"));
        appendLog(QStringLiteral("Bundled Node.js not found, will download from network..."));
        const auto version = co_await getLatestNodeVersion();
        if (!self)
            co_return std::unexpected(NodeInstallationError::installationFailed({}));
        if (!version)
            co_return fail(version.error());
        appendLog(QStringLiteral("Latest LTS version: ") + *version);
        const auto downloaded = co_await downloadNodePkg(*version);
        if (!self)
            co_return std::unexpected(NodeInstallationError::installationFailed({}));
        if (!downloaded)
            co_return fail(downloaded.error());
        appendLog(QStringLiteral("Download complete: ") + QFileInfo(*downloaded).fileName());
        const auto installed = co_await installNodeFromTarGz(*downloaded);
        if (!self)
            co_return installed;
        if (!installed)
            co_return fail(installed.error());
        // Reached only after a good unpack. When unpacking fails, the archive stays in the
        // temporary folder until a later download of the same name removes it.
        QFile::remove(*downloaded);
        appendLog(QStringLiteral("Cleaned up downloaded package."));
    }

    const auto verified = co_await verifyInstallation();
    if (!self)
        co_return std::unexpected(NodeInstallationError::verificationFailed());
    // Only the error side matters here: whenever verifyInstallation() returns a value, that value
    // is true.
    if (!verified)
        co_return fail(verified.error());
    setInstalling(false);
    setStatus(installerStatusText("install.node.status.success"));
    appendLog(QStringLiteral("Node.js installation successful!"));
    co_return {};
}

// Unpacks the bundled archive without the final check. Errors are returned but not passed to
// fail(), so the error property and the running flag stay as they were, although the unpacking
// still writes status, log and progress.
QCoro::Task<NodeInstaller::Result<void>> NodeInstaller::installBundledNode()
{
    const auto bundled = getBundledNodePath();
    if (!bundled)
        co_return std::unexpected(NodeInstallationError::installationFailed(QStringLiteral("bundled Node tarball missing from app resources")));
    co_return co_await installNodeFromTarGz(*bundled);
}

// --- Region and release index ----------------------------------------------------------

QString NodeInstaller::distributionBase() const
{
    // Follows the region that getLatestNodeVersion() stores. The release index, the archive and
    // the checksum list all start from this base, so within a run they come from the same source.
    return m_isChinaRegion ? m_endpoints.chinaBase : m_endpoints.officialBase;
}

// errorText is written after the wait, so it must point at something that lives until the task
// ends, such as a local of the awaiting coroutine. Null means the caller does not want the reason.
QCoro::Task<std::optional<QByteArray>> NodeInstaller::fetch(QString url, QString *errorText)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url)};
    // Qt applies this limit to a silence on the connection, not to the whole transfer, so a slow
    // download that keeps moving may take longer than 60 seconds.
    request.setTransferTimeout(int(std::chrono::duration_cast<std::chrono::milliseconds>(requestTimeout).count()));
    QNetworkReply *reply = m_network->get(request);
    co_await reply;
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        if (errorText)
            *errorText = reply->errorString();
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

// Tells two cases apart: nothing for a body that is not a JSON object, an empty string for an
// object without a usable key. The first key that holds a string wins, so {"country_code": 1,
// "country": "CN"} gives "CN".
std::optional<QString> NodeInstaller::countryCode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    for (const char *key : {"country_code", "countryCode", "country"}) {
        const QJsonValue value = document.object().value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return QString();
}

// Asks the services one after another and stops at the first that says CN. Another country does
// not end the search: "US" followed by "CN" gives true. When no service answers, the result is
// false and the official source is used.
QCoro::Task<bool> NodeInstaller::detectRegion()
{
    QPointer<NodeInstaller> self(this);
    // A local copy, because the loop goes on across waits and must not depend on the member
    // staying alive.
    const QStringList services = m_endpoints.regionServices;
    for (const QString &service : services) {
        const auto body = co_await fetch(service, nullptr);
        if (!self)
            co_return false;
        const auto code = body ? countryCode(*body) : std::nullopt;
        if (code && code->toUpper() == QLatin1String("CN"))
            co_return true;
    }
    co_return false;
}

QCoro::Task<NodeInstaller::Result<QString>> NodeInstaller::getLatestNodeVersion()
{
    QPointer<NodeInstaller> self(this);
    setStatus(installerStatusText("install.node.status.detectingRegion"));
    const bool china = co_await detectRegion();
    if (!self)
        co_return std::unexpected(NodeInstallationError::networkError({}));
    // Stored only after the check above; distributionBase() reads it from here on.
    m_isChinaRegion = china;
    const QString region = I18n::t(china ? QStringLiteral("install.node.region.china") : QStringLiteral("install.node.region.international"));
    setStatus(installerStatusText("install.node.status.regionDetected", {region}));

    QString transferError;
    const QString indexAddress = distributionBase() + QStringLiteral("/index.json");
    const auto body = co_await fetch(indexAddress, &transferError);
    if (!self)
        co_return std::unexpected(NodeInstallationError::networkError({}));
    if (!body)
        co_return std::unexpected(NodeInstallationError::networkError(transferError));
    const auto index = NodeVersion::decodeIndex(*body);
    if (!index)
        co_return std::unexpected(NodeInstallationError::networkError(QStringLiteral("The release index could not be read.")));
    // The first entry marked LTS is taken and versions are not compared, so the result is the
    // latest one only because the index lists newer releases first.
    for (const NodeVersion &entry : *index) {
        if (entry.lts) {
            setStatus(installerStatusText("install.node.status.latestLTS", {entry.version}));
            co_return entry.version;
        }
    }
    co_return std::unexpected(NodeInstallationError::networkError(QStringLiteral("No LTS version found")));
}

// --- Download and checksum ---------------------------------------------------------------

QCoro::Task<NodeInstaller::Result<QString>> NodeInstaller::downloadNodePkg(QString version)
{
    // Fetches the archive into a ".part" file, gives it its final name once complete, and then has
    // verifyNodeTarball() check it. The returned path therefore names a file whose digest matched.
    QPointer<NodeInstaller> self(this);
    const QString source = I18n::t(m_isChinaRegion ? QStringLiteral("install.node.mirror.china") : QStringLiteral("install.node.mirror.official"));
    setStatus(installerStatusText("install.node.status.downloadingFrom", {version, source}));
    setProgress(0);

    const QString archiveName = BundledResources::nodeArchiveName(version, m_machineKind);
    const QUrl url(distributionBase() + QLatin1Char('/') + version + QLatin1Char('/') + archiveName);
    // A base without a scheme still makes a valid relative QUrl, so the scheme is tested as well.
    if (!url.isValid() || url.scheme().isEmpty())
        co_return std::unexpected(NodeInstallationError::downloadFailed(QStringLiteral("Invalid download URL")));
    std::fprintf(stdout, "📦 Downloading from: %s\n", qPrintable(url.toString()));
    std::fflush(stdout);

    const QString downloadFile = QDir(QDir::tempPath()).filePath(archiveName);
    // QFile::rename() does not overwrite, so a file left from an earlier run would make the final
    // rename fail.
    QFile::remove(downloadFile);
    const QString partialFile = downloadFile + QStringLiteral(".part");
    // Shared between this coroutine and the readyRead handler, so the file object lives as long as
    // either still holds it.
    auto received = std::make_shared<QFile>(partialFile);
    if (auto opened = PrivateFiles::openOwnerOnly(*received, QIODevice::WriteOnly | QIODevice::Truncate); !opened)
        co_return std::unexpected(NodeInstallationError::downloadFailed(opened.error()));

    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(int(std::chrono::duration_cast<std::chrono::milliseconds>(requestTimeout).count()));
    QNetworkReply *reply = m_network->get(request);
    m_downloadTask = reply;
    // Each piece goes to disk as it arrives instead of the whole archive piling up in memory. With
    // the reply as context, the connection ends when the reply does.
    connect(reply, &QNetworkReply::readyRead, reply, [reply, received] { received->write(reply->readAll()); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
        // Qt reports -1 when the server declares no length; there is no fraction to show then.
        if (total <= 0)
            return;
        // 12 of 48 million bytes give 0.25, shown as 25 percent.
        const double fraction = double(done) / double(total);
        setProgress(fraction);
        setStatus(installerStatusText("install.node.status.downloadingPercent", {qint64(fraction * 100)}));
    });
    co_await reply;
    reply->deleteLater();
    const bool failed = transferFailed(reply);
    // Picks up what is still buffered in the reply after the last readyRead.
    if (!failed)
        received->write(reply->readAll());
    // Measured after that last write, or the leftover bytes would make a complete transfer look
    // short.
    const bool truncated = !failed && endedShort(reply, received->size());
    // Closing flushes the file, so the rename and the hashing below see all of it.
    received->close();
    if (!self)
        co_return std::unexpected(NodeInstallationError::downloadFailed({}));
    if (failed || truncated) {
        QFile::remove(partialFile);
        const QString reason = failed ? reply->errorString() : QStringLiteral("Connection closed before the download completed");
        co_return std::unexpected(NodeInstallationError::downloadFailed(reason));
    }
    if (!QFile::rename(partialFile, downloadFile)) {
        QFile::remove(partialFile);
        co_return std::unexpected(NodeInstallationError::downloadFailed(QStringLiteral("Could not move the download into place")));
    }
    setStatus(installerStatusText("install.node.status.downloadComplete"));
    setProgress(1.0);

    // On a mismatch verifyNodeTarball() has already deleted the file, so only the error is passed
    // on.
    const auto verified = co_await verifyNodeTarball(downloadFile, version, m_machineKind);
    if (!verified)
        co_return std::unexpected(verified.error());
    co_return downloadFile;
}

// Uses no member, which lets verifyNodeTarball() run it on a worker thread. A file that cannot be
// opened gives nothing.
std::optional<QString> NodeInstaller::sha256Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (true) {
        const QByteArray chunk = file.read(digestChunkSize);
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Expects lines of a digest, spaces and a file name. The first line that ends with the archive
// name decides: if the text before its first space is not 64 characters long, the result is
// nothing and later lines are not tried.
std::optional<QString> NodeInstaller::expectedDigestFromShasums(const QByteArray &shasums, const QString &archiveName)
{
    const std::optional<QString> text = strictUtf8(shasums);
    if (!text)
        return std::nullopt;
    for (const QString &line : text->split(QLatin1Char('\n'))) {
        if (!line.endsWith(archiveName))
            continue;
        const QString digest = line.split(QLatin1Char(' ')).first();
        if (digest.size() != 64)
            return std::nullopt;
        // toHex() writes lower-case digits and the later comparison is case-sensitive.
        return digest.toLower();
    }
    return std::nullopt;
}

QCoro::Task<NodeInstaller::Result<void>> NodeInstaller::verifyNodeTarball(QString path, QString version, QString machine)
{
    QPointer<NodeInstaller> self(this);
    setStatus(installerStatusText("install.node.status.verifyingDownload"));
    // Hashing reads the whole archive, so it runs on a worker thread while this coroutine waits.
    QFuture<std::optional<QString>> hashing = QtConcurrent::run([path] { return sha256Hex(path); });
    const std::optional<QString> digest = co_await hashing;
    if (!self)
        co_return std::unexpected(NodeInstallationError::downloadFailed({}));
    if (!digest)
        co_return std::unexpected(NodeInstallationError::installationFailed(QStringLiteral("The file %1 could not be read.").arg(path)));

    const QString archiveName = BundledResources::nodeArchiveName(version, machine);
    // The digest fixed at build time applies only to the bundled version. Any other version, or a
    // machine kind without a pinned digest, falls back to the published checksum list.
    QString expected = version == bundledNodeVersion() ? BundledResources::pinnedNodeTarballSHA256(machine) : QString();
    if (expected.isEmpty()) {
        const QUrl listUrl(distributionBase() + QLatin1Char('/') + version + QStringLiteral("/SHASUMS256.txt"));
        if (!listUrl.isValid() || listUrl.scheme().isEmpty())
            co_return std::unexpected(NodeInstallationError::downloadFailed(QStringLiteral("Invalid SHASUMS256.txt URL")));
        QString transferError;
        const QString listAddress = listUrl.toString();
        const auto list = co_await fetch(listAddress, &transferError);
        if (!self)
            co_return std::unexpected(NodeInstallationError::downloadFailed({}));
        if (!list)
            co_return std::unexpected(NodeInstallationError::installationFailed(transferError));
        const auto listed = expectedDigestFromShasums(*list, archiveName);
        if (!listed)
            co_return std::unexpected(NodeInstallationError::downloadFailed(QStringLiteral("SHASUMS256.txt has no entry for ") + archiveName));
        expected = *listed;
    }

    // An exact text comparison, so a pinned digest has to be written in lower-case hex.
    if (*digest == expected) {
        appendLog(QStringLiteral("Node tarball checksum verified (sha256 ") + digest->left(12) + ellipsis + QStringLiteral(")"));
        co_return {};
    }
    // Removed so that a file that failed the check is not left under the final name.
    QFile::remove(path);
    co_return std::unexpected(NodeInstallationError::downloadFailed(
        QStringLiteral("Checksum mismatch for %1: expected %2%3, got %4%3")
            .arg(QFileInfo(path).fileName(), expected.left(12), ellipsis, digest->left(12))));
}

// --- Unpacking ---------------------------------------------------------------------------

QCoro::Task<NodeInstaller::Result<void>> NodeInstaller::installNodeFromTarGz(QString archivePath)
{
    // Unpacks into a staging folder, proves that the new node runs and only then calls
    // swapIntoPlace(). The failure branches before the swap remove the staging folder and leave
    // the installed runtime as it was.
    QPointer<NodeInstaller> self(this);
    const QString target = nodeInstallDir();
    setStatus(installerStatusText("install.node.status.preparingExtract"));
    appendLog(QStringLiteral("Preparing to extract Node.js from ") + QFileInfo(archivePath).fileName() + QStringLiteral("..."));
    setProgress(0.1);
    setStatus(installerStatusText("install.node.status.extracting"));
    appendLog(QStringLiteral("Extracting Node.js to ") + target + QStringLiteral("..."));
    setProgress(0.2);

    // Placed beside the target, for example "node.staging-1700000000" next to "node", so the later
    // swap is a rename within one folder rather than a copy.
    const QString staging = target + QStringLiteral(".staging-") + seconds();
    QFuture<void> clearing = InstallerFiles::removePathInBackground(staging);
    co_await clearing;
    if (!self)
        co_return std::unexpected(NodeInstallationError::installationFailed({}));
    // ~/.orvane will hold keys and the gateway token: a folder made here is owner-only.
    (void)PrivateFiles::ensureFolder(HomeDirectory::orvaneDirectory());
    QDir().mkpath(staging);

    // Moves the progress on by itself while the coroutine waits for the extraction.
    m_extractionTicker.start();
    // Named, not a temporary: temporaries inside co_await are not safe with this compiler.
    const std::function<void(const QString &)> logOutput = [self](const QString &text) {
        // Output may still come in after the installer was destroyed; the QPointer is null then.
        if (self)
            self->appendLog(text);
    };
    const auto extracted = co_await TarArchive::extract(archivePath, staging, 1, logOutput);
    if (!self)
        co_return std::unexpected(NodeInstallationError::installationFailed({}));
    // Stopped before the result is examined, so that no late tick overwrites the 0.75 or 1.0 set
    // further down.
    m_extractionTicker.stop();
    if (!extracted) {
        appendLog(QStringLiteral("Error: ") + extracted.error());
        QFuture<void> removing = InstallerFiles::removePathInBackground(staging);
        co_await removing;
        co_return std::unexpected(NodeInstallationError::installationFailed(extracted.error()));
    }

    appendLog(QStringLiteral("Extraction complete."));
    setStatus(installerStatusText("install.node.status.verifyingBinaries"));
    appendLog(QStringLiteral("Verifying extracted binaries..."));
    setProgress(0.75);
    const QString stagedNode = staging + QStringLiteral("/bin/node");
    const bool nodeExists = CoreCliHelpers::isExecutableFile(stagedNode);
    // npm is only logged; a missing node ends the installation, a missing npm does not.
    const bool npmExists = CoreCliHelpers::isExecutableFile(staging + QStringLiteral("/bin/npm"));
    appendLog(QStringLiteral("node binary exists: %1, npm binary exists: %2")
                  .arg(nodeExists ? QStringLiteral("true") : QStringLiteral("false"),
                       npmExists ? QStringLiteral("true") : QStringLiteral("false")));

    // Checked before the swap so that a broken archive never replaces a working runtime.
    std::optional<NodeInstallationError> stagedError;
    // Being executable is not enough: a binary built for another architecture passes that test but
    // does not start, so it is run once.
    std::optional<QString> stagedVersion;
    if (nodeExists)
        stagedVersion = co_await runVersion(stagedNode);
    if (!nodeExists) {
        stagedError = NodeInstallationError::installationFailed(QStringLiteral("Node binary not found at ") + target
                                                                + QStringLiteral("/bin/node after extraction"));
    } else if (!stagedVersion) {
        stagedError = NodeInstallationError::installationFailed(QStringLiteral("The extracted Node binary does not run: ") + stagedNode);
    }
    if (!self)
        co_return std::unexpected(NodeInstallationError::installationFailed({}));
    if (stagedError) {
        appendLog(QStringLiteral("Error: ") + stagedError->localizedDescription());
        QFuture<void> removing = InstallerFiles::removePathInBackground(staging);
        co_await removing;
        co_return std::unexpected(*stagedError);
    }

    // From here on the installed runtime is touched; swapIntoPlace() cleans up the staging folder
    // itself when it fails.
    const auto swapped = co_await swapIntoPlace(staging);
    if (!self)
        co_return swapped;
    if (!swapped) {
        appendLog(QStringLiteral("Error: ") + swapped.error().localizedDescription());
        co_return swapped;
    }
    setStatus(installerStatusText("install.node.status.complete"));
    setProgress(1.0);
    co_return {};
}

// Moves the old runtime to a backup name, then the staged one to the target name. It uses no
// member after a wait, so it needs no QPointer.
QCoro::Task<NodeInstaller::Result<void>> NodeInstaller::swapIntoPlace(QString staging)
{
    const QString target = nodeInstallDir();
    // Stays empty when there was no earlier runtime, which tells the steps below that there is
    // nothing to restore.
    QString backup;
    if (QFileInfo::exists(target)) {
        backup = target + QStringLiteral(".bak-") + seconds();
        QFuture<void> clearing = InstallerFiles::removePathInBackground(backup);
        co_await clearing;
        if (!QDir().rename(target, backup)) {
            QFuture<void> removing = InstallerFiles::removePathInBackground(staging);
            co_await removing;
            co_return std::unexpected(NodeInstallationError::installationFailed(QStringLiteral("Could not move the previous runtime aside")));
        }
    }
    if (!QDir().rename(staging, target)) {
        // Puts the previous runtime back under its name, so a failed swap does not leave the
        // target missing.
        if (!backup.isEmpty())
            QDir().rename(backup, target);
        QFuture<void> removing = InstallerFiles::removePathInBackground(staging);
        co_await removing;
        co_return std::unexpected(NodeInstallationError::installationFailed(QStringLiteral("Could not move the new runtime into place")));
    }

    // One backup is enough to go back to; older ones only fill the disk.
    const QFileInfo targetInfo(target);
    // The System flag makes the listing include broken links too, which the other filters would
    // leave out.
    const QStringList olderBackups = targetInfo.dir().entryList({targetInfo.fileName() + QStringLiteral(".bak-*")},
                                                               QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : olderBackups) {
        const QString path = targetInfo.dir().filePath(name);
        // With "node.bak-1700000500" just made, "node.bak-1700000000" is removed and the new one
        // kept. When nothing was moved aside, backup is empty and every older backup goes.
        if (path == backup)
            continue;
        QFuture<void> removing = InstallerFiles::removePathInBackground(path);
        co_await removing;
    }
    co_return {};
}

// --- Final check -------------------------------------------------------------------------

QCoro::Task<NodeInstaller::Result<bool>> NodeInstaller::verifyInstallation()
{
    // Looks for a usable node at the known paths, then through the command executor, and publishes
    // what it found. Not finding one is the failure; the version is only reported.
    QPointer<NodeInstaller> self(this);
    setStatus(installerStatusText("install.node.status.verifyingInstallation"));
    appendLog(QStringLiteral("Verifying Node.js installation..."));
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(m_verificationPause);
    // Waits for the timer without blocking the event loop, so the window stays responsive.
    co_await pause;
    if (!self)
        co_return std::unexpected(NodeInstallationError::verificationFailed());

    std::optional<QString> found;
    for (const QString &candidate : m_knownNodeLocations) {
        if (CoreCliHelpers::isExecutableFile(candidate)) {
            found = candidate;
            appendLog(QStringLiteral("Found node at known path: ") + candidate);
            break;
        }
    }
    // Asked only when no known path has an executable; without an executor this search is left
    // out.
    if (!found && m_commandExecutor) {
        const QString command = QStringLiteral("node");
        found = co_await m_commandExecutor->getCommandPath(command);
        if (!self)
            co_return std::unexpected(NodeInstallationError::verificationFailed());
        if (found)
            appendLog(QStringLiteral("Found node via getCommandPath: ") + *found);
    }
    if (!found) {
        appendLog(QStringLiteral("Error: node command not found at any known location"));
        appendLog(QStringLiteral("Checked: ") + m_knownNodeLocations.join(QStringLiteral(", ")));
        co_return std::unexpected(NodeInstallationError::verificationFailed());
    }

    // Ask the runtime that was found, not whatever "node" a shell would pick.
    const auto version = co_await runVersion(*found);
    if (!self)
        co_return std::unexpected(NodeInstallationError::verificationFailed());
    // A node that was found but gives no version is shown as "unknown" and still counts as
    // installed.
    const QString versionText = version.value_or(QStringLiteral("unknown"));
    setStatus(installerStatusText("install.node.status.installedAt", {versionText, *found}));
    appendLog(QStringLiteral("Node.js ") + versionText + QStringLiteral(" installed at ") + *found);
    co_return true;
}

// Publishes a given state without running any install step.
void NodeInstaller::showFixture(const QStringList &logLines, double progress, const QString &status, bool installing,
                                const std::optional<NodeInstallationError> &error)
{
    // appendLog() adds to what is there, so the old state has to go first.
    reset();
    for (const QString &line : logLines)
        appendLog(line);
    setProgress(progress);
    setStatus(status);
    // A state with an error is never shown as still running, whatever the caller passed, just as
    // fail() ends a run.
    setInstalling(installing && !error);
    setError(error);
}
