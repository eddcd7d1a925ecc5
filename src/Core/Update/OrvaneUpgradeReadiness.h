#pragma once

#include "OrvaneUpgradeMigrationReport.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The static steps before and around a core swap: moving aside state left
// by older cores, the checks that block a swap, and the configuration
// repairs. None of them fails: a step that cannot be done is skipped.
namespace OrvaneUpgradeReadiness {

struct InstallRecordFilterResult
{
    QJsonObject records;
    QStringList dropped; // sorted
};

// Migration.
OrvaneUpgradeMigrationReport migrateLegacyState(const QString &homeDir, const QDateTime &now);
std::optional<QString> preferredOrvaneInvocationPath(const QString &homeDir);
QStringList resolvePluginDirs(const QString &id, const QString &homeDir);
QStringList uniquePluginDirs(const QStringList &folders);
bool hasCompiledRuntime(const QString &folder);
bool hasTypeScriptOnlyEntry(const QString &folder);
bool pluginNeedsDisable(const QString &id, const QString &homeDir);
bool migrateOrvaneJSON(const QString &homeDir, const QString &quarantine, OrvaneUpgradeMigrationReport &report);
bool isolateDuplicatePluginPackages(const QString &homeDir, const QString &quarantine,
                                    OrvaneUpgradeMigrationReport &report);
void isolateMismatchedLegacyBin(const QString &homeDir, const QDateTime &now, OrvaneUpgradeMigrationReport &report);
// Pretty-printed, sorted keys, written atomically, 0600.
bool writeJSON(const QJsonObject &object, const QString &path);
std::optional<QJsonObject> readConfig(const QString &homeDir);

// The core's SQLite state.
std::optional<QString> sqliteOutput(const QString &database, const QString &sql);
std::optional<QString> sqliteText(const QString &database, const QString &sql);
InstallRecordFilterResult dropMissingInstallRecords(const QJsonObject &records,
                                                    const std::function<bool(const QString &)> &pathExists);
QStringList dropMissingPluginInstallRecords(const QString &homeDir);
bool stripDingTalkRejectedKeysFromLiveConfig(const QString &homeDir);

// Blockers and the staged gate.
const QStringList &blockingPhrases();
std::optional<QString> lineMatching(const QString &phrase, const QString &text);
QStringList remainingBlockersOnDisk(const QString &homeDir);
bool writeConfigForStagedGate(const QString &homeDir, const QString &destination);

} // namespace OrvaneUpgradeReadiness
