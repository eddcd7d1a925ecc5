/*
 * Installs the bundled core package into the .npm-global folder of the home directory and
 * publishes status, log and progress along the way. installOrvane drives the steps in a fixed
 * order: unpack into a staging folder, swap the package in, link the command, verify it, then
 * extend the PATH in the shell profile. The later steps rely on the earlier ones, since
 * verification needs the link and the PATH step needs the path that verification stored. The steps
 * are coroutines, so the installer can be destroyed while one is suspended.
 */
#include "OrvaneInstaller.h"

#include "Core/Command/CommandExecutor.h"
#include "Core/Command/CoreCliHelpers.h"
#include "Core/Command/ProcessRunner.h"
#include "Core/Install/BundledResources.h"
#include "Core/Install/InstallerFiles.h"
#include "Core/Install/InstallerLog.h"
#include "Core/Install/ShellProfile.h"
#include "Core/Install/TarArchive.h"
#include "Localization/I18n.h"
#include "Platform/HomeDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>
#include <functional>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

namespace {
constexpr auto probeTimeout = std::chrono::seconds(30);
// Relative to the folder that holds the link: from .npm-global/bin it leads to
// .npm-global/lib/node_modules/orvane/orvane.mjs. It has to agree with packageFolder, or
// verifyInstallation finds that the link points elsewhere.
const QString entryLinkTarget = QStringLiteral("../lib/node_modules/orvane/orvane.mjs");

QString dedicatedNodeFolder()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("node/bin"));
}

// The CLI's "#!/usr/bin/env node" must find the app's own runtime first.
QProcessEnvironment environmentWithDedicatedNode()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The fallback applies only when the app itself was started without a PATH.
    const QString inherited = environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("PATH"), dedicatedNodeFolder() + QLatin1Char(':') + inherited);
    environment.insert(QStringLiteral("HOME"), HomeDirectory::path());
    return environment;
}
}

OrvaneInstaller::OrvaneInstaller(CommandExecutor *commandExecutor, QObject *parent)
    : InstallStepState(parent)
    , m_commandExecutor(commandExecutor)
{
}

QString OrvaneInstaller::errorSummary() const
{
    return m_error ? I18n::t(m_error->summaryKey()) : QString();
}

QString OrvaneInstaller::installFolder()
{
    return HomeDirectory::filePath(QStringLiteral(".npm-global"));
}

QString OrvaneInstaller::packageFolder()
{
    return installFolder() + QStringLiteral("/lib/node_modules/orvane");
}

// The common exit for a failed installOrvane. The helper steps only return their error, so status,
// log and error state are published once, here. It writes to members and must not be called once
// the installer is gone.
OrvaneInstaller::Result OrvaneInstaller::fail(const OrvaneInstallationError &error)
{
    setError(error);
    setStatus(error.localizedDescription());
    appendLog(QStringLiteral("\n❌ Error: ") + error.localizedDescription());
    setInstalling(false);
    return std::unexpected(error);
}

void OrvaneInstaller::reset()
{
    resetPublishedState();
    setError(std::nullopt);
}

QCoro::Task<OrvaneInstaller::Result> OrvaneInstaller::installOrvane()
{
    // Turns null when the installer is destroyed. Members may be used after a co_await only once
    // this has been checked.
    QPointer<OrvaneInstaller> self(this);
    setInstalling(true);
    setError(std::nullopt);
    clearLog();
    setProgress(0);

    const QString archive = BundledResources::filePath(BundledResources::coreBundleName);
    if (!QFileInfo(archive).isFile())
        co_return fail(OrvaneInstallationError::bundleNotFound());
    setStatus(installerStatusText("install.orvane.status.installingBundled"));
    appendLog(QStringLiteral("Found bundled Orvane package: ") + QFileInfo(archive).fileName());
    setProgress(0.1);

    const QString folder = installFolder();
    appendLog(QStringLiteral("Install directory: ") + folder);
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            co_return fail(OrvaneInstallationError::installFailed(QStringLiteral("Could not create ") + folder));
        appendLog(QStringLiteral("Created directory: ") + folder);
    }
    setStatus(installerStatusText("install.orvane.status.extracting"));
    setProgress(0.2);

    // Unpacked beside the live package, then swapped in, so a failed unpack never leaves half a core.
    const QString staging = folder + QStringLiteral("/.orvane-staging-") + QString::number(QDateTime::currentSecsSinceEpoch());
    // The name changes only once a second, so an attempt within the same second would get the same
    // folder; clearing it keeps old files out of the new package.
    QFuture<void> clearing = InstallerFiles::removePathInBackground(staging);
    co_await clearing;
    QDir().mkpath(staging);
    m_extractionTicker.start();
    appendLog(QStringLiteral("Executing: tar -xzf ... -C ") + folder);
    // Holds the guarded pointer instead of this, so output that arrives after the installer is
    // destroyed is dropped.
    const std::function<void(const QString &)> logOutput = [self](const QString &text) {
        if (self)
            self->appendLog(text);
    };
    const auto extracted = co_await TarArchive::extract(archive, staging, 0, logOutput);
    // fail would write to a destroyed object here, so a bare error is returned instead.
    if (!self)
        co_return std::unexpected(OrvaneInstallationError::installFailed({}));
    // Stopped before the result is examined, so the ticker is not running when either the failure
    // or the next fixed progress value is published.
    m_extractionTicker.stop();
    // The installed package has not been touched yet, so removing the staging folder is enough to
    // back out.
    if (!extracted) {
        QFuture<void> removing = InstallerFiles::removePathInBackground(staging);
        co_await removing;
        co_return fail(OrvaneInstallationError::installFailed(extracted.error()));
    }
    appendLog(QStringLiteral("Extraction complete."));
    setProgress(0.75);

    const auto swapped = co_await swapPackageIn(staging);
    if (!self)
        co_return swapped;
    if (!swapped)
        co_return fail(swapped.error());

    setStatus(installerStatusText("install.orvane.status.settingUpBinary"));
    setProgress(0.8);
    // Has to follow the swap, because it changes the permissions of the entry script at its final
    // location.
    if (const auto linked = linkBinary(); !linked)
        co_return fail(linked.error());

    const auto verified = co_await verifyInstallation();
    if (!self)
        co_return verified;
    if (!verified)
        co_return fail(verified.error());

    // Returns no result: trouble with the shell profile is only logged, and the installation still
    // counts as successful.
    co_await ensureBinInPath();
    if (!self)
        co_return {};
    setProgress(1.0);
    setInstalling(false);
    setStatus(installerStatusText("install.orvane.status.complete"));
    co_return {};
}

// Moves the old package aside, moves the new one in and deletes the old one last, so the old
// package is still available for restoring if the second move fails. The staging path is taken by
// value, which keeps it alive in the coroutine across suspensions.
QCoro::Task<OrvaneInstaller::Result> OrvaneInstaller::swapPackageIn(QString staging)
{
    const QString stagedPackage = staging + QStringLiteral("/lib/node_modules/orvane");
    // Checked before the live package is moved, so a bundle with the wrong layout leaves the
    // installed core as it was.
    if (!QFileInfo(stagedPackage + QStringLiteral("/orvane.mjs")).isFile()) {
        QFuture<void> removing = InstallerFiles::removePathInBackground(staging);
        co_await removing;
        co_return std::unexpected(OrvaneInstallationError::installFailed(QStringLiteral("The bundle has no lib/node_modules/orvane/orvane.mjs")));
    }
    const QString target = packageFolder();
    // Renaming does not create parent folders, and on a first installation lib/node_modules may
    // not exist yet.
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString previous = target + QStringLiteral(".previous-") + QString::number(QDateTime::currentSecsSinceEpoch());
    // Remembered because the target exists again after the swap; both the rollback and the final
    // cleanup depend on whether there was an old package.
    const bool hadPrevious = QFileInfo::exists(target);
    if (hadPrevious && !QDir().rename(target, previous))
        co_return std::unexpected(OrvaneInstallationError::installFailed(QStringLiteral("Could not move the installed core aside")));
    if (!QDir().rename(stagedPackage, target)) {
        if (hadPrevious)
            QDir().rename(previous, target);
        co_return std::unexpected(OrvaneInstallationError::installFailed(QStringLiteral("Could not move the new core into place")));
    }

    // Other members of the bundle (such as bin/skills) replace what has the same name.
    const QDir stagedBin(staging + QStringLiteral("/bin"));
    QDir().mkpath(installFolder() + QStringLiteral("/bin"));
    // QDir::System also lists symlinks whose target is missing. A relative link into the package
    // is in that state here, because the package has just been moved out of staging.
    for (const QFileInfo &entry : stagedBin.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QString destination = installFolder() + QStringLiteral("/bin/") + entry.fileName();
        QFile::remove(destination);
        QFile::rename(entry.filePath(), destination);
    }
    // Only now can staging go, as the bin entries were still being moved out of it.
    QFuture<void> removingStaging = InstallerFiles::removePathInBackground(staging);
    co_await removingStaging;
    if (hadPrevious) {
        QFuture<void> removingPrevious = InstallerFiles::removePathInBackground(previous);
        co_await removingPrevious;
    }
    co_return {};
}

OrvaneInstaller::Result OrvaneInstaller::linkBinary()
{
    const QString entry = packageFolder() + QStringLiteral("/orvane.mjs");
    // Sets mode 755: full access for the owner, read and execute for everyone else. The script is
    // started directly through the link, so it needs the execute bit, and verifyInstallation
    // checks for it.
    if (!QFile::setPermissions(entry, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther))
        return std::unexpected(OrvaneInstallationError::installFailed(QStringLiteral("Could not make orvane.mjs executable")));
    appendLog(QStringLiteral("Set execute permission on orvane.mjs"));

    const QString binFolder = installFolder() + QStringLiteral("/bin");
    if (!QDir().mkpath(binFolder))
        return std::unexpected(OrvaneInstallationError::installFailed(QStringLiteral("Could not create ") + binFolder));
    const QString link = binFolder + QStringLiteral("/orvane");
    // QFile::link does not replace an existing file. The result is ignored because a first
    // installation may have nothing to remove, and a link that could not be removed makes the next
    // call fail.
    QFile::remove(link);
    if (!QFile::link(entryLinkTarget, link))
        return std::unexpected(OrvaneInstallationError::installFailed(QStringLiteral("Could not create ") + link));
    appendLog(QStringLiteral("Created bin symlink: ") + link);
    return {};
}

// The file checks alone decide success; running the CLI afterwards only determines which version
// text is shown.
QCoro::Task<OrvaneInstaller::Result> OrvaneInstaller::verifyInstallation()
{
    QPointer<OrvaneInstaller> self(this);
    setStatus(installerStatusText("install.orvane.status.verifying"));
    appendLog(QStringLiteral("Verifying Orvane installation..."));
    // Awaiting a timer suspends the coroutine without blocking the event loop, so the interface
    // stays responsive during the pause.
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(m_verificationPause);
    co_await pause;
    if (!self)
        co_return std::unexpected(OrvaneInstallationError::verificationFailed());

    // Only the CLI installed here counts, never some other orvane on the machine.
    const QString link = installFolder() + QStringLiteral("/bin/orvane");
    const QFileInfo entry(packageFolder() + QStringLiteral("/orvane.mjs"));
    // canonicalFilePath resolves symlinks and returns an empty string for a missing file. Two
    // missing files would therefore compare equal, which is why the entry must also pass isFile
    // below.
    const bool linkIsOurs = QFileInfo(link).canonicalFilePath() == entry.canonicalFilePath();
    if (!entry.isFile() || !entry.isExecutable() || !linkIsOurs) {
        appendLog(QStringLiteral("Could not find orvane command in PATH or common locations"));
        co_return std::unexpected(OrvaneInstallationError::verificationFailed());
    }
    // Stored before the version query, so ensureBinInPath can still do its work when that query
    // fails.
    m_verifiedOrvanePath = link;
    appendLog(QStringLiteral("orvane found at: ") + link);

    ProcessRequest request;
    request.program = link;
    request.arguments = {QStringLiteral("--version")};
    request.environment = environmentWithDedicatedNode();
    request.timeout = probeTimeout;
    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    if (!self)
        co_return std::unexpected(OrvaneInstallationError::verificationFailed());
    // The CLI is in place; a version it cannot tell does not undo the install.
    if (!outcome.succeeded()) {
        setStatus(installerStatusText("install.orvane.status.installedAt", {link}));
        appendLog(QStringLiteral("✓ Orvane installed at ") + link + QStringLiteral(" (version check skipped)"));
        co_return {};
    }
    QString version = CoreCliHelpers::lastOutputLine(QString::fromUtf8(outcome.standardOutput));
    // A CLI that exits successfully but prints nothing is still reported as installed.
    if (version.isEmpty())
        version = QStringLiteral("unknown");
    setStatus(installerStatusText("install.orvane.status.verifiedAt", {version, link}));
    appendLog(QStringLiteral("✓ Orvane ") + version + QStringLiteral(" installed at ") + link);
    co_return {};
}

// Adds the folders missing from the login shell's PATH to the user's shell profile. Each failure
// is logged and ends the method early.
QCoro::Task<void> OrvaneInstaller::ensureBinInPath()
{
    QPointer<OrvaneInstaller> self(this);
    if (!m_verifiedOrvanePath) {
        appendLog(QStringLiteral("No verified orvane path, skipping PATH configuration"));
        co_return;
    }
    const QString cliFolder = QFileInfo(*m_verifiedOrvanePath).absolutePath();
    appendLog(QStringLiteral("orvane bin directory: ") + cliFolder);

    ProcessRequest request;
    request.program = QStringLiteral("/bin/bash");
    // A login shell reads the user's startup files, so this shows the PATH they set up, which can
    // differ from the one the app inherited.
    request.arguments = {QStringLiteral("-l"), QStringLiteral("-c"), QStringLiteral("echo $PATH")};
    request.timeout = probeTimeout;
    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    if (!self)
        co_return;
    // A failed query leaves this empty; the folders then count as missing and are added to the
    // profile.
    const QString loginPath = outcome.succeeded() ? QString::fromUtf8(outcome.standardOutput).trimmed() : QString();

    const QStringList systemFolders{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/opt/homebrew/bin")};
    const bool cliNeeded = !systemFolders.contains(cliFolder) && !loginPath.contains(cliFolder);
    const bool nodePresent = loginPath.contains(dedicatedNodeFolder());
    if (!cliNeeded && nodePresent) {
        appendLog(QStringLiteral("Both bin directories already in PATH"));
        co_return;
    }
    // The Node.js folder goes first so that it is searched first. $HOME stays literal for the
    // shell to expand; with both missing, the joined value is
    // "$HOME/.orvane/node/bin:$HOME/.npm-global/bin".
    QStringList entries;
    if (!nodePresent)
        entries.append(QStringLiteral("$HOME/.orvane/node/bin"));
    if (cliNeeded)
        entries.append(QStringLiteral("$HOME/.npm-global/bin"));

    const QString profilePath = ShellProfile::profileForShell(qEnvironmentVariable("SHELL"));
    const QString profileName = QFileInfo(profilePath).fileName();
    appendLog(QStringLiteral("Adding to PATH in ") + profileName + QStringLiteral(": ") + entries.join(QLatin1Char(':')));
    const auto text = ShellProfile::readText(profilePath);
    // Stops before any write, since a profile rebuilt without its current text would lose the
    // user's own settings.
    if (!text) {
        appendLog(QStringLiteral("Could not read ") + profileName + QStringLiteral(" (") + text.error()
                  + QStringLiteral("), leaving it unchanged; PATH not configured."));
        co_return;
    }
    // No returned text means there is nothing to write, and the method goes on to the closing log
    // line.
    if (const auto updated = ShellProfile::withPathBlock(*text, entries.join(QLatin1Char(':')))) {
        if (const auto written = ShellProfile::writeText(profilePath, *updated); !written) {
            appendLog(QStringLiteral("Could not write ") + profileName + QStringLiteral(": ") + written.error());
            co_return;
        }
    }
    appendLog(QStringLiteral("PATH configured in shell profile."));
}

void OrvaneInstaller::showFixture(const QStringList &logLines, double progress, const QString &status, bool installing,
                                  const std::optional<OrvaneInstallationError> &error)
{
    // Comes first because it clears the published state and the error that the following calls
    // fill in.
    reset();
    for (const QString &line : logLines)
        appendLog(line);
    setProgress(progress);
    setStatus(status);
    // A fixture with an error is never shown as running, even when the caller passes true for
    // installing.
    setInstalling(installing && !error);
    setError(error);
}
