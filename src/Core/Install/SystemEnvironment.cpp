/*
 * Probes the machine for Node.js, an installed orvane package and free disk space, and announces
 * changed findings by signals. The constructor reads the system texts once. detectNode() and
 * detectOrvane() are coroutines that ask the command executor for a path, work out a version and
 * store the finding in one step at the end, between raising and lowering the checking flag.
 * checkRequirements() judges the stored disk space text and needs no probe.
 */
#include "SystemEnvironment.h"

#include "Core/Command/CommandExecutor.h"
#include "Localization/I18n.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>
#include <QSysInfo>

namespace {
QString versionTriple(const QString &productVersion)
{
    QStringList parts;
    for (const QString &piece : productVersion.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = piece.toInt(&ok);
        // Reading stops at the first piece that is not a number and short versions are filled up
        // with zeros: "12" becomes "12.0.0", while "rolling" gives an empty string.
        if (!ok)
            break;
        parts.append(QString::number(number));
    }
    if (parts.isEmpty())
        return {};
    while (parts.size() < 3)
        parts.append(QStringLiteral("0"));
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

// The package folder of a CLI path, found by path arithmetic alone.
std::optional<QString> packageFolderOf(const QString &cliPath)
{
    const QFileInfo cli(cliPath);
    // Goes from the CLI's folder up to its prefix: /home/u/.npm-global/bin/orvane gives
    // /home/u/.npm-global/lib/node_modules/orvane. absolutePath() does not resolve links, so a
    // linked bin/orvane still leads to the prefix it lies in. The second candidate covers a CLI
    // that sits in the package folder itself.
    const QString besideBin = QDir(QFileInfo(cli.absolutePath()).absolutePath()).filePath(QStringLiteral("lib/node_modules/orvane"));
    for (const QString &candidate : {besideBin, cli.absolutePath()}) {
        if (QFileInfo::exists(candidate + QStringLiteral("/package.json")))
            return candidate;
    }
    return std::nullopt;
}

// The version the package was installed with. Running the CLI for it would
// load the whole core in node, well over a hundred milliseconds.
std::optional<QString> installedPackageVersion(const QString &packageFolder)
{
    QFile manifest(packageFolder + QStringLiteral("/package.json"));
    if (!manifest.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Broken JSON, a missing key and a value that is not a string all end as an empty text, hence
    // none, and detectOrvane() then asks the CLI instead.
    const QString version =
        QJsonDocument::fromJson(manifest.readAll()).object().value(QStringLiteral("version")).toString().trimmed();
    return version.isEmpty() ? std::nullopt : std::optional(version);
}
}

SystemEnvironment::SystemEnvironment(CommandExecutor *commandExecutor, QObject *parent)
    : QObject(parent)
    , m_commandExecutor(commandExecutor)
{
    // These texts are CONSTANT properties without a change signal, so they must be set before
    // anything can read them.
    detectSystemInfo();
}

void SystemEnvironment::detectSystemInfo()
{
    m_osVersion = versionTriple(QSysInfo::productVersion());
    m_architecture = architectureText(QSysInfo::currentCpuArchitecture());
    const QStorageInfo storage(HomeDirectory::path());
    m_availableDiskSpace = formatDiskSpace(storage.isValid() ? std::optional(storage.bytesAvailable()) : std::nullopt);
}

QString SystemEnvironment::architectureText(const QString &cpuArchitecture)
{
    if (cpuArchitecture == QLatin1String("x86_64"))
        return QStringLiteral("Intel (x86_64)");
    if (cpuArchitecture == QLatin1String("arm64") || cpuArchitecture == QLatin1String("aarch64"))
        return QStringLiteral("ARM (arm64)");
    return cpuArchitecture;
}

QString SystemEnvironment::formatDiskSpace(std::optional<qint64> bytes)
{
    if (!bytes || *bytes < 0)
        return QStringLiteral("Unknown");
    // Decimal gigabytes: 1,500,000,000 bytes read "1.5 GB". requirementsFor() parses this text
    // again, so the number has to stay first, with a space after it.
    return QString::asprintf("%.1f GB", double(*bytes) / 1'000'000'000.0);
}

void SystemEnvironment::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged();
}

void SystemEnvironment::beginCheck()
{
    setChecking(true);
    if (m_checkError) {
        m_checkError.reset();
        emit checkErrorChanged();
    }
}

void SystemEnvironment::setNodeInfo(const std::optional<NodeInfo> &info)
{
    // A probe that finds the same thing again emits nothing, so bindings are not re-evaluated.
    if (m_nodeInfo == info)
        return;
    m_nodeInfo = info;
    emit nodeInfoChanged();
}

void SystemEnvironment::setOrvaneInfo(const std::optional<OrvaneInfo> &info)
{
    if (m_orvaneInfo == info)
        return;
    m_orvaneInfo = info;
    emit orvaneInfoChanged();
}

QCoro::Task<void> SystemEnvironment::detectNode()
{
    // This object may be destroyed while the coroutine is suspended. The pointer is then null, so
    // it is checked after each co_await before any member is touched.
    QPointer<SystemEnvironment> self(this);
    beginCheck();
    std::optional<NodeInfo> found;
    if (m_commandExecutor) {
        const QString command = QStringLiteral("node");
        const QString argument = QStringLiteral("--version");
        const std::optional<QString> path = co_await m_commandExecutor->getCommandPath(command);
        if (!self)
            co_return;
        // The executor can also go away during the wait, so it is tested again before its second
        // use.
        if (path && m_commandExecutor) {
            const std::optional<QString> version = co_await m_commandExecutor->getVersionAt(*path, argument);
            if (!self)
                co_return;
            // A node that does not report a version counts as not found.
            if (version)
                found = NodeInfo{version->trimmed(), *path};
        }
    }
    // Stored even when empty, so that a runtime removed since the last probe disappears. Until
    // this point the earlier finding stays visible.
    setNodeInfo(found);
    setChecking(false);
}

QCoro::Task<void> SystemEnvironment::detectOrvane()
{
    QPointer<SystemEnvironment> self(this);
    beginCheck();
    std::optional<OrvaneInfo> found;
    std::optional<QString> path;
    if (m_commandExecutor) {
        const QString command = QStringLiteral("orvane");
        path = co_await m_commandExecutor->getCommandPath(command);
        if (!self)
            co_return;
    }
    const std::optional<QString> package = path ? packageFolderOf(*path) : std::nullopt;
    const QDir home(HomeDirectory::path());
    // A CLI path alone is not enough: without the package's dist and node_modules folders and
    // ~/.orvane/orvane.json, a half-finished installation would be reported as present.
    const bool complete = package && QFileInfo::exists(*package + QStringLiteral("/dist"))
                          && QFileInfo::exists(*package + QStringLiteral("/node_modules"))
                          && QFileInfo::exists(home.filePath(QStringLiteral(".orvane/orvane.json")));
    if (complete && m_commandExecutor) {
        std::optional<QString> version = installedPackageVersion(*package);
        // The CLI is run only when the manifest has no version. If that fails too, the
        // installation still counts, with the version "unknown".
        if (!version) {
            version = co_await m_commandExecutor->getVersionAt(*path, QStringLiteral("--version"));
            if (!self)
                co_return;
        }
        const QString configPath = home.filePath(QStringLiteral(".orvane/config.json"));
        found = OrvaneInfo{version ? version->trimmed() : QStringLiteral("unknown"), *path,
                           QFileInfo::exists(configPath) ? std::optional(configPath) : std::nullopt};
    }
    setOrvaneInfo(found);
    setChecking(false);
}

SystemEnvironment::Requirements SystemEnvironment::checkRequirements() const
{
    return requirementsFor(m_availableDiskSpace);
}

// Any Linux this app builds on is supported; only the free space is checked.
SystemEnvironment::Requirements SystemEnvironment::requirementsFor(const QString &availableDiskSpace)
{
    Requirements result;
    const QStringList words = availableDiskSpace.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const double gigabytes = words.isEmpty() ? 0 : words.first().toDouble(&ok);
    // Only a readable number below 1 fails: "0.9 GB" adds an issue and "1.0 GB" does not.
    // "Unknown" or an empty text leaves ok false and passes, so an unreadable disk does not block
    // the user.
    result.diskSpaceMet = !(ok && gigabytes < 1);
    if (!result.diskSpaceMet)
        result.issues.append(I18n::t(QStringLiteral("install.requirement.diskSpace")));
    result.passed = result.issues.isEmpty();
    return result;
}
