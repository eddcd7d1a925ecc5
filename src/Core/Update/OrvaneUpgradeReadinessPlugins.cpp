/*
 * Finds the folders in which a configured plugin may be installed, judges whether they can run,
 * and moves aside those that cannot or are surplus. resolvePluginDirs supplies the candidates, and
 * hasCompiledRuntime and hasTypeScriptOnlyEntry classify them. migrateOrvaneJSON first disables
 * entries and quarantines their source-only folders, then lets isolateDuplicatePluginPackages thin
 * out the loadable ones, and writes the configuration once at the end. remainingBlockersOnDisk
 * applies the same tests without changing anything, so it shows what is still in the way.
 */
#include "OrvaneUpgradeReadiness.h"

#include "UpgradeFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace OrvaneUpgradeReadiness {

namespace {

// Counts visited files and folders together, which bounds the time spent on a package with a large
// tree.
constexpr int compiledRuntimeWalkLimit = 400;

const QStringList &sourceEntries()
{
    static const QStringList entries{QStringLiteral("index.ts"), QStringLiteral("src/index.ts")};
    return entries;
}

const QStringList &compiledEntries()
{
    static const QStringList entries{QStringLiteral("dist/index.js"), QStringLiteral("dist/index.mjs"),
                                     QStringLiteral("dist/index.cjs"), QStringLiteral("index.js"),
                                     QStringLiteral("index.mjs"),      QStringLiteral("index.cjs")};
    return entries;
}

// Looks at direct children only and matches the id anywhere in the name, so `chat` also finds a
// folder called `x-chat-1`. The order is whatever the file system returns.
QStringList matchingEntries(const QString &root, const QString &id)
{
    QStringList found;
    const QDir dir(root);
    if (!dir.exists())
        return found;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::NoSort);
    for (const QString &name : names) {
        if (name.contains(id))
            found.append(dir.filePath(name));
    }
    return found;
}

// Both tests are needed: hasTypeScriptOnlyEntry sees only that a source entry exists and does not
// look for compiled output.
bool isSourceOnly(const QString &folder)
{
    return hasTypeScriptOnlyEntry(folder) && !hasCompiledRuntime(folder);
}

// A missing and an empty entries object both come back as an empty object; `present` tells them
// apart.
QJsonObject pluginEntries(const QJsonObject &config, bool *present)
{
    const QJsonValue plugins = config.value(QStringLiteral("plugins"));
    const QJsonValue entries = plugins.toObject().value(QStringLiteral("entries"));
    *present = plugins.isObject() && entries.isObject();
    return entries.toObject();
}

// Only an explicit false counts as already disabled; a missing or non-boolean value is set to
// false. An entry that is not an object is replaced by one holding just `enabled`. The change is
// made in the caller's copy, which the caller must put back into the configuration.
bool disablePluginEntry(QJsonObject &entries, const QString &id, OrvaneUpgradeMigrationReport &report)
{
    QJsonObject entry = entries.value(id).toObject();
    const QJsonValue enabled = entry.value(QStringLiteral("enabled"));
    if (enabled.isBool() && !enabled.toBool())
        return false;
    entry.insert(QStringLiteral("enabled"), false);
    entries.insert(id, entry);
    report.actions.append(QStringLiteral("Disabled plugin ") + id
                          + QStringLiteral(": package has TypeScript entry but no compiled runtime output"));
    return true;
}

bool quarantineSourceOnlyFolders(const QStringList &folders, const QString &id, const QString &quarantine,
                                 OrvaneUpgradeMigrationReport &report)
{
    bool moved = false;
    for (const QString &folder : folders) {
        if (!isSourceOnly(folder))
            continue;
        UpgradeFiles::makeFolder(quarantine);
        if (!UpgradeFiles::itemExists(folder))
            continue;
        // Folders from different roots can share a last component, so the name is passed through
        // freeNameIn. For id `chat`, both .orvane/extensions/chat and
        // .npm-global/lib/node_modules/chat ask for `plugin-chat-chat`.
        const QString name = QStringLiteral("plugin-") + id + QLatin1Char('-') + QFileInfo(folder).fileName();
        (void)UpgradeFiles::moveItem(folder, UpgradeFiles::freeNameIn(quarantine, name));
        // The move is judged by the source being gone, so a folder that could not be moved is
        // neither reported nor counted.
        if (!UpgradeFiles::itemExistsIncludingSymlink(folder)) {
            report.actions.append(QStringLiteral("Quarantined incomplete plugin package ") + folder);
            moved = true;
        }
    }
    return moved;
}

} // namespace

// The order of the result matters: isolateDuplicatePluginPackages keeps the first loadable folder,
// so an exact match under .orvane/extensions wins over the npm folders, and those win over the
// matches by name.
QStringList resolvePluginDirs(const QString &id, const QString &homeDir)
{
    const QDir home(homeDir);
    QStringList candidates{
        home.filePath(QStringLiteral(".orvane/extensions/") + id),
        home.filePath(QStringLiteral(".npm-global/lib/node_modules/") + id),
        home.filePath(QStringLiteral(".orvane/npm/node_modules/") + id),
    };
    // This scan finds the exact extensions folder a second time; uniquePluginDirs drops the
    // repeat.
    candidates += matchingEntries(home.filePath(QStringLiteral(".orvane/extensions")), id);
    candidates += matchingEntries(home.filePath(QStringLiteral(".orvane/npm/projects")), id);
    candidates.removeIf([](const QString &candidate) { return !UpgradeFiles::itemExists(candidate); });
    return uniquePluginDirs(candidates);
}

// Compares cleaned paths as text and does not resolve links. `/a//b` and `/a/b/` both become
// `/a/b`, so only the first is kept, in its original spelling and position.
QStringList uniquePluginDirs(const QStringList &folders)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        const QString standardized = QDir::cleanPath(folder);
        if (seen.contains(standardized))
            continue;
        seen.insert(standardized);
        unique.append(folder);
    }
    return unique;
}

bool hasCompiledRuntime(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &entry : compiledEntries()) {
        if (UpgradeFiles::itemExists(dir.filePath(entry)))
            return true;
    }
    // The walk compares bare file names, so here only the entries without a folder part can match:
    // build/index.js counts through `index.js`. Output that lies beyond the entry limit is not
    // seen, and the folder is then taken as having no runtime.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    for (int seen = 0; seen < compiledRuntimeWalkLimit && walk.hasNext(); ++seen) {
        walk.next();
        if (compiledEntries().contains(walk.fileName()))
            return true;
    }
    return false;
}

bool hasTypeScriptOnlyEntry(const QString &folder)
{
    const QDir dir(folder);
    return std::any_of(sourceEntries().cbegin(), sourceEntries().cend(),
                       [&dir](const QString &entry) { return UpgradeFiles::itemExists(dir.filePath(entry)); });
}

// One folder with compiled output is enough to keep the plugin enabled, and a plugin with no
// folder at all is left alone. Past the first check no folder has a runtime, so a single source
// entry settles it.
bool pluginNeedsDisable(const QString &id, const QString &homeDir)
{
    const QStringList folders = resolvePluginDirs(id, homeDir);
    if (folders.isEmpty() || std::any_of(folders.cbegin(), folders.cend(), hasCompiledRuntime))
        return false;
    return std::any_of(folders.cbegin(), folders.cend(), hasTypeScriptOnlyEntry);
}

bool migrateOrvaneJSON(const QString &homeDir, const QString &quarantine, OrvaneUpgradeMigrationReport &report)
{
    std::optional<QJsonObject> config = readConfig(homeDir);
    if (!config)
        return false;
    bool changed = false;
    bool hasEntries = false;
    QJsonObject entries = pluginEntries(*config, &hasEntries);
    if (hasEntries) {
        const QStringList ids = entries.keys();
        for (const QString &id : ids) {
            // Resolved before anything is moved, so the quarantine step below works on the folders
            // as the check saw them.
            const QStringList folders = resolvePluginDirs(id, homeDir);
            if (!pluginNeedsDisable(id, homeDir))
                continue;
            // The calls stand to the left of `||` so that they run even when `changed` is already
            // true.
            changed = disablePluginEntry(entries, id, report) || changed;
            changed = quarantineSourceOnlyFolders(folders, id, quarantine, report) || changed;
        }
        // QJsonObject hands out copies, so the edited entries have to be put back level by level
        // before the write.
        QJsonObject plugins = config->value(QStringLiteral("plugins")).toObject();
        plugins.insert(QStringLiteral("entries"), entries);
        config->insert(QStringLiteral("plugins"), plugins);
    }
    // Runs after the source-only folders are gone. It reads the configuration from disk again,
    // which still lacks the changes made above, but it uses only the ids, and those are the same.
    const bool movedDuplicates = isolateDuplicatePluginPackages(homeDir, quarantine, report);
    if (!changed && !movedDuplicates)
        return false;
    return writeJSON(*config, QDir(homeDir).filePath(QStringLiteral(".orvane/orvane.json")));
}

bool isolateDuplicatePluginPackages(const QString &homeDir, const QString &quarantine,
                                    OrvaneUpgradeMigrationReport &report)
{
    const std::optional<QJsonObject> config = readConfig(homeDir);
    if (!config)
        return false;
    bool hasEntries = false;
    const QJsonObject entries = pluginEntries(*config, &hasEntries);
    if (!hasEntries)
        return false;
    UpgradeFiles::makeFolder(quarantine);
    bool moved = false;
    for (const QString &id : entries.keys()) {
        // Resolved afresh for each id, so a folder already moved for an earlier id is not listed
        // again.
        QStringList loadable = resolvePluginDirs(id, homeDir);
        loadable.removeIf([](const QString &folder) { return !hasCompiledRuntime(folder); });
        // Index 0 is the copy that stays. With three loadable folders, those at 1 and 2 are moved.
        for (qsizetype i = 1; i < loadable.size(); ++i) {
            const QString &folder = loadable.at(i);
            const QString name = QStringLiteral("duplicate-") + id + QLatin1Char('-') + QFileInfo(folder).fileName();
            (void)UpgradeFiles::moveItem(folder, UpgradeFiles::freeNameIn(quarantine, name));
            if (!UpgradeFiles::itemExistsIncludingSymlink(folder)) {
                report.actions.append(QStringLiteral("Quarantined duplicate plugin ") + id + QStringLiteral(" at ")
                                      + folder);
                moved = true;
            }
        }
    }
    return moved;
}

// An empty list means that none of these checks found a blocker. The checks only read, so this can
// be called at any time.
QStringList remainingBlockersOnDisk(const QString &homeDir)
{
    const QDir home(homeDir);
    QStringList blockers;
    QSet<QString> findings;
    auto add = [&](const QString &key, const QString &line) {
        if (findings.contains(key))
            return;
        findings.insert(key);
        blockers.append(line);
    };
    if (UpgradeFiles::itemExists(home.filePath(QStringLiteral(".orvane/update-check.json")))
        && UpgradeFiles::itemExists(home.filePath(QStringLiteral(".orvane/state/orvane.sqlite"))))
        blockers.append(QStringLiteral("update-check.json still present alongside shared SQLite state"));

    bool hasEntries = false;
    // An unreadable configuration counts as one without plugins: the checks by id are skipped,
    // while the scan of the extensions folder still runs.
    const QJsonObject entries = pluginEntries(readConfig(homeDir).value_or(QJsonObject()), &hasEntries);
    const QStringList ids = hasEntries ? entries.keys() : QStringList();
    for (const QString &id : ids) {
        if (pluginNeedsDisable(id, homeDir))
            add(QStringLiteral("plugin:") + id, QStringLiteral("incomplete TypeScript-only plugin still on disk: ") + id);
    }
    // Covers folders that the configuration does not mention, which the loop over the ids cannot
    // reach.
    const QString extensions = home.filePath(QStringLiteral(".orvane/extensions"));
    const QStringList names = QDir(extensions).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                         | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString folder = QDir(extensions).filePath(name);
        if (UpgradeFiles::itemExists(folder) && isSourceOnly(folder))
            add(folder, QStringLiteral("incomplete TypeScript-only plugin still on disk: ") + name);
    }
    for (const QString &id : ids) {
        QStringList loadable = resolvePluginDirs(id, homeDir);
        loadable.removeIf([](const QString &folder) { return !hasCompiledRuntime(folder); });
        // The same condition under which isolateDuplicatePluginPackages would move something, so
        // this reports copies that could not be moved.
        if (loadable.size() > 1)
            add(QStringLiteral("duplicate:") + id, QStringLiteral("duplicate loadable plugin still on disk: ") + id);
    }
    return blockers;
}

} // namespace OrvaneUpgradeReadiness
