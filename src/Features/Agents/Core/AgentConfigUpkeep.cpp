/*
 * Fills in missing settings in the configuration file and copies memory files from the folder
 * named after an agent's id into the workspace in use. The settings are repaired by edits handed
 * to AgentConfigFile::update, which return nothing when there is nothing to change, so a
 * configuration already in order is not rewritten. The main agent's entry is repaired before its
 * memory is copied, because the copy goes to the workspace that entry names.
 */
#include "Features/Agents/Core/AgentConfigUpkeep.h"

#include "Features/Agents/Core/AgentConfigFile.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace AgentConfigUpkeep {

namespace {

using AgentConfigFile::expandTilde;

const QString kAgents = QStringLiteral("agents");
const QString kList = QStringLiteral("list");
const QString kDefaults = QStringLiteral("defaults");
const QString kWorkspace = QStringLiteral("workspace");
const QString kMain = QStringLiteral("main");

// The object at `key` of `parent`: an empty one when absent; nothing when it is another type.
std::optional<QJsonObject> objectOrEmpty(const QJsonObject &parent, const QString &key)
{
    // Absent and wrongly typed are told apart so that a caller can create a missing section
    // without replacing a value it doesn't understand. An explicit null counts as wrongly typed.
    if (!parent.contains(key))
        return QJsonObject();
    const QJsonValue value = parent.value(key);
    return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
}

} // namespace

void ensureMainAgentContinuity(const QString &configPath, const QString &baseDir)
{
    const auto repairMain = [](QJsonObject config) -> std::optional<QJsonObject> {
        const auto list = AgentConfigFile::agentList(config);
        if (!list)
            return std::nullopt;
        QJsonArray entries = *list;
        qsizetype mainIndex = -1;
        bool hasDefault = false;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QJsonObject entry = entries.at(i).toObject();
            // The first "main" entry is the one repaired, whereas the default flag is looked for
            // in the whole list. Comparing QJsonValues also compares types, so the text "true" is
            // not a default.
            if (mainIndex < 0 && entry.value(QLatin1String("id")) == QJsonValue(kMain))
                mainIndex = i;
            hasDefault = hasDefault || entry.value(QLatin1String("default")) == QJsonValue(true);
        }
        // A list without "main" is left as it is; no entry gets created here.
        if (mainIndex < 0)
            return std::nullopt;
        QJsonObject main = entries.at(mainIndex).toObject();
        bool changed = false;
        // Another agent already marked as default keeps that role, and "main" then gets no flag.
        if (!hasDefault) {
            main.insert(QStringLiteral("default"), true);
            changed = true;
        }
        const QJsonValue workspace = main.value(kWorkspace);
        if (!workspace.isString() || workspace.toString().trimmed().isEmpty()) {
            main.insert(kWorkspace, AgentWorkspaceLocator::effective(kMain, config));
            changed = true;
        }
        if (!changed)
            return std::nullopt;
        // Qt's JSON containers are values, so each changed copy has to be put back into its
        // parent, from the entry outwards to the configuration. Leaving out one step would lose
        // the change.
        entries.replace(mainIndex, main);
        QJsonObject agents = config.value(kAgents).toObject();
        agents.insert(kList, entries);
        config.insert(kAgents, agents);
        return config;
    };

    if (!AgentConfigFile::read(configPath))
        return;
    // The result is ignored because false can simply mean that nothing needed changing, and the
    // memory copy has to run in that case too.
    AgentConfigFile::update(configPath, repairMain);

    // Read again, since the update may have just written the workspace that is needed below.
    const auto config = AgentConfigFile::read(configPath);
    const auto list = config ? AgentConfigFile::agentList(*config) : std::nullopt;
    if (!list)
        return;
    for (const QJsonValue &entry : *list) {
        const QJsonObject object = entry.toObject();
        if (object.value(QLatin1String("id")) != QJsonValue(kMain))
            continue;
        const QString workspace = object.value(kWorkspace).toString().trimmed();
        // The workspace can still be blank when the update could not write, so the effective one
        // is worked out again.
        const QString live =
            workspace.isEmpty() ? AgentWorkspaceLocator::effective(kMain, *config) : expandTilde(workspace);
        AgentConfigUpkeep::migrateStrandedMemoryIfNeeded(kMain, live, baseDir);
        return;
    }
}

void ensureAgentDefaultsTimeout(const QString &configPath)
{
    AgentConfigFile::update(configPath, [](QJsonObject config) -> std::optional<QJsonObject> {
        auto agents = objectOrEmpty(config, kAgents);
        auto defaults = agents ? objectOrEmpty(*agents, kDefaults) : std::nullopt;
        // A timeout that is present stays whatever its value, even zero or null.
        if (!defaults || defaults->contains(QLatin1String("timeoutSeconds")))
            return std::nullopt;
        defaults->insert(QStringLiteral("timeoutSeconds"), 3600);
        agents->insert(kDefaults, *defaults);
        config.insert(kAgents, *agents);
        return config;
    });
}

void migrateStrandedMemoryIfNeeded(const QString &agentId, const QString &liveWorkspace, const QString &baseDir)
{
    const QString stranded = QDir(baseDir).filePath(QStringLiteral("workspace-") + agentId);
    if (stranded == liveWorkspace)
        return;
    const QDir live(liveWorkspace);
    const QDir old(stranded);
    // The target folder is created only when there is a MEMORY.md to bring over.
    if (!live.exists(QStringLiteral("MEMORY.md")) && old.exists(QStringLiteral("MEMORY.md"))) {
        (void)PrivateFiles::ensureFolder(liveWorkspace);
        QFile::copy(old.filePath(QStringLiteral("MEMORY.md")), live.filePath(QStringLiteral("MEMORY.md")));
    }
    const QFileInfo oldMemory(old.filePath(QStringLiteral("memory")));
    if (!oldMemory.isDir())
        return;
    const QDir liveMemory(live.filePath(QStringLiteral("memory")));
    (void)PrivateFiles::ensureFolder(liveMemory.path());
    // Only files directly in the folder are listed, hidden ones included; subfolders are not
    // entered. The suffix is compared in lower case, so "Notes.MD" is copied too.
    for (const QString &name : QDir(oldMemory.filePath()).entryList(QDir::Files | QDir::Hidden)) {
        if (!name.toLower().endsWith(QLatin1String(".md")) || liveMemory.exists(name))
            continue;
        QFile::copy(QDir(oldMemory.filePath()).filePath(name), liveMemory.filePath(name));
    }
}

} // namespace AgentConfigUpkeep
