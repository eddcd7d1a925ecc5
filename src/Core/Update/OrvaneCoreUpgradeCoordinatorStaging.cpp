/*
 * Prepares the new core beside the installed one and tries it out before a swap. The dedicated
 * Node is first brought into the range the core requires. The shipped archive is then located and
 * unpacked into an emptied staging folder, and the prefix this returns is the input of the two
 * checks that follow. One compares the version the staged command prints, and the other collects
 * what its configuration and doctor commands say.
 */
#include "OrvaneCoreUpgradeCoordinator.h"

#include "OrvaneUpgradeReadiness.h"
#include "UpgradeFiles.h"

#include "Core/Command/CoreCliHelpers.h"
#include "Core/Install/BundledResources.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneVersionComparator.h"
#include "Core/Install/TarArchive.h"
#include "Platform/ShellQuote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Used only in the log text. The version that counts is read from the installed binary afterwards.
const QString shippedNodeVersion = QStringLiteral("v24.18.0");
// Relative to the bin folder that holds the link, so it still resolves after the tree moves to
// another prefix with the same layout.
const QString stagedCoreLinkTarget = QStringLiteral("../lib/node_modules/orvane/orvane.mjs");

// Fails when linkPath is already taken, so callers clear that name first. The target is not
// checked, and a link to a missing file is created without complaint.
OrvaneCoreUpgradeResult<void> createSymbolicLink(const QString &target, const QString &linkPath)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()) != 0)
        return std::unexpected(OrvaneCoreUpgradeError::external(
            QStringLiteral("Cannot create link \"%1\": %2").arg(linkPath, QString::fromLocal8Bit(std::strerror(errno)))));
    return {};
}

OrvaneCoreUpgradeResult<void> makeFolderOrFail(const QString &path)
{
    if (!UpgradeFiles::makeFolder(path))
        return std::unexpected(OrvaneCoreUpgradeError::external(QStringLiteral("Cannot create folder \"%1\"").arg(path)));
    return {};
}

} // namespace

// A missing binary, a failed run and blank output all give the same empty answer, so the caller
// handles a broken Node like an absent one.
QCoro::Task<std::optional<QString>> OrvaneCoreUpgradeCoordinator::installedDedicatedNodeVersion()
{
    const QString node = dedicatedNodePath();
    if (!CoreCliHelpers::isExecutableFile(node))
        co_return std::nullopt;
    auto task = runShell(shellQuote(node) + QStringLiteral(" --version"));
    const OrvaneCoreUpgradeResult<QString> output = co_await task;
    if (!output || output->trimmed().isEmpty())
        co_return std::nullopt;
    co_return output->trimmed();
}

QCoro::Task<OrvaneCoreUpgradeResult<void>>
OrvaneCoreUpgradeCoordinator::ensureNodeSatisfiesRequirement(std::optional<NodeRuntimeRequirement> requirement)
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    // A core that states no requirement is accepted without starting Node.
    if (!requirement)
        co_return {};
    auto firstProbe = installedDedicatedNodeVersion();
    const std::optional<QString> before = co_await firstProbe;
    // A vanished coordinator ends this method with plain success, while the extraction and
    // verification steps return an error. Callers have to check their own pointer before they go
    // on.
    if (!self)
        co_return {};
    if (requirement->isSatisfied(before)) {
        appendLog(QStringLiteral("Node ") + before.value_or(QStringLiteral("unknown"))
                  + QStringLiteral(" satisfies core requirement ") + requirement->displayText);
        co_return {};
    }
    appendLog(QStringLiteral("Node ") + before.value_or(QStringLiteral("missing")) + QStringLiteral(" is outside core requirement ")
              + requirement->displayText + QStringLiteral("; installing bundled Node ") + shippedNodeVersion);

    // Owned by the coroutine, so the installer stays alive until the awaited installation has
    // ended.
    auto installer = std::make_unique<NodeInstaller>(m_commandExecutor);
    auto installTask = installer->installBundledNode();
    const NodeInstaller::Result<void> installed = co_await installTask;
    if (!self)
        co_return {};
    if (!installed)
        co_return std::unexpected(OrvaneCoreUpgradeError::external(installed.error().localizedDescription()));

    // Asked again because a successful installation does not prove that the shipped version lies
    // in the required range. A mismatch has to stop the upgrade here, while the old core is still
    // in place.
    auto secondProbe = installedDedicatedNodeVersion();
    const std::optional<QString> after = co_await secondProbe;
    if (!self)
        co_return {};
    if (requirement->isSatisfied(after)) {
        appendLog(QStringLiteral("Bundled Node ") + after.value_or(QStringLiteral("unknown"))
                  + QStringLiteral(" installed and satisfies ") + requirement->displayText);
        co_return {};
    }
    const QString message = QStringLiteral("bundled Node ") + after.value_or(QStringLiteral("unknown"))
        + QStringLiteral(" does not satisfy core requirement ") + requirement->displayText
        + QStringLiteral("; refusing to swap in a core that cannot start");
    appendLog(message);
    co_return std::unexpected(OrvaneCoreUpgradeError::nodeRequirementUnsatisfiable(message));
}

OrvaneCoreUpgradeResult<QString> OrvaneCoreUpgradeCoordinator::bundledCoreBundleURL(const QString &name) const
{
    // A missing resource folder and a missing file give the same error, which carries the bundle's
    // name. A folder with that name is refused as well.
    const QString folder = BundledResources::directory();
    if (folder.isEmpty())
        return std::unexpected(OrvaneCoreUpgradeError::bundleNotFound(name));
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo(path).isFile())
        return std::unexpected(OrvaneCoreUpgradeError::bundleNotFound(name));
    return path;
}

// Removes whatever holds the name, even a link that points nowhere, so that files from an earlier
// attempt cannot mix with the new ones.
OrvaneCoreUpgradeResult<void> OrvaneCoreUpgradeCoordinator::prepareEmptyDirectory(const QString &folder)
{
    if (UpgradeFiles::itemExistsIncludingSymlink(folder)) {
        if (const auto removed = UpgradeFiles::removeItem(folder); !removed)
            return std::unexpected(OrvaneCoreUpgradeError::external(removed.error()));
    }
    return makeFolderOrFail(folder);
}

QCoro::Task<OrvaneCoreUpgradeResult<QString>> OrvaneCoreUpgradeCoordinator::extractBundleToStaging(QString bundlePath)
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    appendLog(QStringLiteral("Extracting bundled core to staging"));
    const QString prefix = stagingDirectory() + QStringLiteral("/npm-global");
    // Empties the whole staging folder and not just the prefix inside it, so a gate configuration
    // left by an earlier run goes too.
    if (const auto prepared = prepareEmptyDirectory(stagingDirectory()); !prepared)
        co_return std::unexpected(prepared.error());
    if (const auto made = makeFolderOrFail(prefix); !made)
        co_return std::unexpected(made.error());

    // Shared with the callback, which keeps its own reference, so the text stays valid for as long
    // as the extraction can still report.
    auto output = std::make_shared<QString>();
    auto extractTask = TarArchive::extract(bundlePath, prefix, 0, [output](const QString &text) { output->append(text); });
    const std::expected<void, QString> extracted = co_await extractTask;
    if (!self)
        co_return std::unexpected(OrvaneCoreUpgradeError::external(QStringLiteral("upgrade ended")));
    if (!extracted)
        co_return std::unexpected(OrvaneCoreUpgradeError::external(extracted.error()));
    if (!output->trimmed().isEmpty())
        appendLog(*output);

    const QString entryScript = prefix + QStringLiteral("/lib/node_modules/orvane/orvane.mjs");
    // A missing script is not an error yet. The link made below then points at nothing, and
    // verifyStagedCore refuses it.
    if (QFileInfo::exists(entryScript)) {
        // These flags add up to mode 0755. The script needs the execute bits because the bin link
        // starts it directly.
        const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (!QFile::setPermissions(entryScript, executable))
            co_return std::unexpected(
                OrvaneCoreUpgradeError::external(QStringLiteral("Cannot make \"%1\" executable").arg(entryScript)));
    }
    if (const auto made = makeFolderOrFail(prefix + QStringLiteral("/bin")); !made)
        co_return std::unexpected(made.error());
    // The archive may bring its own entry of this name, and creating a link over an existing entry
    // fails. Usually there is nothing to remove, so the result is ignored.
    const QString link = prefix + QStringLiteral("/bin/orvane");
    (void)UpgradeFiles::removeItem(link);
    if (const auto linked = createSymbolicLink(stagedCoreLinkTarget, link); !linked)
        co_return std::unexpected(linked.error());
    co_return prefix;
}

// Starts the staged command for real, so a core that unpacked well but cannot run is caught before
// the swap. Each mismatch is an error that carries the expected version.
QCoro::Task<OrvaneCoreUpgradeResult<void>> OrvaneCoreUpgradeCoordinator::verifyStagedCore(QString stagedPrefix,
                                                                                          QString expectedVersion)
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    const QString cli = stagedPrefix + QStringLiteral("/bin/orvane");
    if (!CoreCliHelpers::isExecutableFile(cli))
        co_return std::unexpected(OrvaneCoreUpgradeError::stagedCoreVerificationFailed(expectedVersion, std::nullopt));
    // PATH is our folder list alone here: the staged core must start from it.
    auto task = runLoginShellLine(shellQuote(cli) + QStringLiteral(" --version 2>&1"), shellPathPrefix(),
                                  m_timings.commandTimeout);
    const OrvaneCoreUpgradeResult<QString> output = co_await task;
    if (!self)
        co_return std::unexpected(OrvaneCoreUpgradeError::external(QStringLiteral("upgrade ended")));
    if (!output)
        co_return std::unexpected(output.error());
    // Warnings and profile output may come before the version, since standard error is merged in,
    // so only the last line is read. The same line goes into the error when the versions differ.
    const QString lastLine = CoreCliHelpers::lastOutputLine(*output);
    const QString version = OrvaneVersionComparator::extractVersionString(lastLine);
    if (OrvaneVersionComparator::compare(version, expectedVersion) == 0) {
        appendLog(QStringLiteral("Verified staged Orvane core ") + version);
        co_return {};
    }
    co_return std::unexpected(OrvaneCoreUpgradeError::stagedCoreVerificationFailed(expectedVersion, lastLine));
}

QCoro::Task<OrvaneCoreUpgradeCoordinator::StagedGateResult>
OrvaneCoreUpgradeCoordinator::stagedCorePrecheck(QString stagedPrefix)
{
    const QString cli = stagedPrefix + QStringLiteral("/bin/orvane");
    // An entry that exists without being executable is still tried, because Node can run the
    // script when given its path. Only when nothing is there does the gate report that it did not
    // run.
    if (!CoreCliHelpers::isExecutableFile(cli) && !UpgradeFiles::itemExistsIncludingSymlink(cli))
        co_return StagedGateResult{};
    QString invocation = shellQuote(cli);
    // Names the dedicated Node outright, so the checks do not depend on which Node the script's
    // first line would find through PATH.
    if (CoreCliHelpers::isExecutableFile(dedicatedNodePath()))
        invocation = shellQuote(dedicatedNodePath()) + QLatin1Char(' ') + invocation;
    const QString gateCopy = stagingDirectory() + QStringLiteral("/orvane.gate.json");
    QString environment;
    // Points the staged core at the copy instead of the live configuration. If the copy cannot be
    // written, the variable is left out and the commands still run.
    if (OrvaneUpgradeReadiness::writeConfigForStagedGate(homePath(), gateCopy))
        environment = QStringLiteral("ORVANE_CONFIG_PATH=") + shellQuote(gateCopy) + QLatin1Char(' ');
    // The assignment holds for one command only, so it is repeated before the doctor call. Each
    // "|| true" hides a non-zero exit, for which runShell would return an error and drop the
    // printed findings. Doctor therefore runs even when validation fails, and both outputs arrive
    // as one text.
    const QString line = environment + invocation + QStringLiteral(" config validate 2>&1 || true; ") + environment
        + invocation + QStringLiteral(" doctor --non-interactive 2>&1 || true");
    auto task = runShell(line);
    const OrvaneCoreUpgradeResult<QString> output = co_await task;
    // Since both commands end with success, an error here points to the shell itself, such as a
    // failed launch or a time-out. It is reported as a gate that did not run, not as findings
    // against the core.
    if (!output)
        co_return StagedGateResult{};
    co_return StagedGateResult{*output, true};
}
