/*
 * Prepares the state under a home directory for a core swap and supplies small helpers for the
 * gate around it. migrateLegacyState drives the work: it backs up the configuration, moves the
 * update-check record aside, lets migrateOrvaneJSON deal with the plugins and then renames a
 * mismatched npm launcher, while the steps append to one shared report. They also share one
 * quarantine folder named from the given time, except for the launcher, which is renamed where it
 * stands. Code that edits the configuration stops before writing when readConfig returns none.
 */
#include "OrvaneUpgradeReadiness.h"

#include "UpgradeFiles.h"

#include "Core/Command/CoreCliHelpers.h"
#include "Platform/AtomicJsonFile.h"
#include "Shared/Models/DingTalkChannelConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace OrvaneUpgradeReadiness {

namespace {

QString configPath(const QString &homeDir)
{
    return QDir(homeDir).filePath(QStringLiteral(".orvane/orvane.json"));
}

// Keeps the earliest copy: a second call with the same quarantine and name leaves the existing
// file alone. The result of the copy is not passed on.
void copyIntoQuarantineOnce(const QString &source, const QString &quarantine, const QString &name)
{
    UpgradeFiles::makeFolder(quarantine);
    const QString copy = QDir(quarantine).filePath(name);
    if (!UpgradeFiles::itemExistsIncludingSymlink(copy))
        QFile::copy(source, copy);
}

void isolateUpdateCheckRecord(const QString &homeDir, const QString &quarantine, OrvaneUpgradeMigrationReport &report)
{
    const QDir home(homeDir);
    const QString record = home.filePath(QStringLiteral(".orvane/update-check.json"));
    if (!UpgradeFiles::itemExists(record))
        return;
    copyIntoQuarantineOnce(record, quarantine, QStringLiteral("update-check.json"));
    // The record is moved away only when the SQLite state exists. Otherwise the copy made above is
    // all that happens and no action is reported.
    if (!UpgradeFiles::itemExists(home.filePath(QStringLiteral(".orvane/state/orvane.sqlite"))))
        return;
    // The copy made above holds this name, so it is removed first to let the record itself take
    // its place.
    const QString quarantined = QDir(quarantine).filePath(QStringLiteral("update-check.json"));
    (void)UpgradeFiles::removeItem(quarantined);
    (void)UpgradeFiles::moveItem(record, quarantined);
    report.actions.append(QStringLiteral("Quarantined update-check.json because shared SQLite state is present"));
}

} // namespace

std::optional<QJsonObject> readConfig(const QString &homeDir)
{
    const AtomicJsonFile::ReadResult result = AtomicJsonFile::read(configPath(homeDir));
    if (!result.ok() || !result.document.isObject())
        return std::nullopt;
    return result.object();
}

bool writeJSON(const QJsonObject &object, const QString &path)
{
    return AtomicJsonFile::write(path, object, AtomicJsonFile::Mode::FollowLinks).has_value();
}

OrvaneUpgradeMigrationReport migrateLegacyState(const QString &homeDir, const QDateTime &now)
{
    OrvaneUpgradeMigrationReport report;
    const QString quarantine =
        QDir(homeDir).filePath(QStringLiteral(".orvane/upgrade-quarantine/") + UpgradeFiles::fileStamp(now));
    // Must come before migrateOrvaneJSON, which can rewrite the file; the quarantine then holds
    // the configuration as it was.
    if (UpgradeFiles::itemExists(configPath(homeDir)))
        copyIntoQuarantineOnce(configPath(homeDir), quarantine, QStringLiteral("orvane.json"));
    isolateUpdateCheckRecord(homeDir, quarantine, report);
    if (migrateOrvaneJSON(homeDir, quarantine, report))
        report.actions.append(QStringLiteral("Wrote migrated orvane.json"));
    isolateMismatchedLegacyBin(homeDir, now, report);
    // The backup copy does not count as an action, so a run that only made the backup names no
    // quarantine folder.
    if (!report.actions.isEmpty())
        report.quarantineDir = quarantine;
    return report;
}

void isolateMismatchedLegacyBin(const QString &homeDir, const QDateTime &now, OrvaneUpgradeMigrationReport &report)
{
    const QString link = homeDir + QStringLiteral("/.npm-global/bin/orvane");
    if (!UpgradeFiles::itemExists(link))
        return;
    // A launcher that is a plain file has an empty target, so the package check below decides
    // about it.
    const QString target = QFileInfo(link).isSymLink() ? QFileInfo(link).symLinkTarget() : QString();
    if (target.contains(QStringLiteral("lib/node_modules/orvane/orvane.mjs")))
        return;
    if (UpgradeFiles::itemExists(QDir(homeDir).filePath(QStringLiteral(".npm-global/lib/node_modules/orvane/orvane.mjs"))))
        return;
    // The epoch second goes into the name: at 1700000000 the launcher becomes
    // orvane.disabled-1700000000 in the same folder.
    const QString renamed = link + QStringLiteral(".disabled-") + QString::number(now.toSecsSinceEpoch());
    (void)UpgradeFiles::moveItem(link, renamed);
    // The move's own result is ignored; the action is reported only if nothing, not even a link,
    // is left under the old name.
    if (!UpgradeFiles::itemExistsIncludingSymlink(link))
        report.actions.append(QStringLiteral("Renamed mismatched ~/.npm-global/bin/orvane to ")
                              + QFileInfo(renamed).fileName());
}

std::optional<QString> preferredOrvaneInvocationPath(const QString &homeDir)
{
    return CoreCliHelpers::preferredOrvaneInvocationPath(homeDir);
}

// False covers three cases: no readable configuration, nothing to strip, or a failed write.
bool stripDingTalkRejectedKeysFromLiveConfig(const QString &homeDir)
{
    std::optional<QJsonObject> config = readConfig(homeDir);
    if (!config || !DingTalkChannelConfig::stripRejectedKeys(*config))
        return false;
    return writeJSON(*config, configPath(homeDir));
}

const QStringList &blockingPhrases()
{
    static const QStringList phrases{
        QStringLiteral("refusing to report the gateway ready"), QStringLiteral("startup migrations did not complete"),
        QStringLiteral("failed post-core payload smoke check"), QStringLiteral("config is invalid"),
        QStringLiteral("must not have additional properties"),
    };
    return phrases;
}

// The phrase must already be lower case, as those in blockingPhrases are, because only the line is
// lowered. The line comes back trimmed but in its own case: "config is invalid" finds and returns
// "Error: Config is invalid".
std::optional<QString> lineMatching(const QString &phrase, const QString &text)
{
    for (const QString &piece : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = piece.trimmed();
        if (line.toLower().contains(phrase))
            return line;
    }
    return std::nullopt;
}

bool writeConfigForStagedGate(const QString &homeDir, const QString &destination)
{
    std::optional<QJsonObject> config = readConfig(homeDir);
    if (!config)
        return false;
    // The result is ignored because the destination is written whether or not a key was stripped;
    // the live configuration stays as it is.
    DingTalkChannelConfig::stripRejectedKeys(*config);
    // writeJSON follows links, so an item left at the destination is removed first rather than
    // written through.
    UpgradeFiles::makeFolder(QFileInfo(destination).path());
    (void)UpgradeFiles::removeItem(destination);
    return writeJSON(*config, destination);
}

} // namespace OrvaneUpgradeReadiness
