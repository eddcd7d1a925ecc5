/*
 * Sets up the commander agent on disk: its workspace files and its entry in the agent
 * configuration. ensure() runs the whole sequence and stops at once when the configuration cannot
 * be read. The workspace files are rewritten on each run, while the configuration entry is only
 * added if absent. File and folder failures are dropped along the way, so the one result reported
 * is whether registerInConfig() added the entry.
 */
#include "Features/Collab/Commander/CommanderAgent.h"

#include "Features/Agents/Core/AgentConfigFile.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace CommanderAgent {

namespace {

const QString kAgents = QStringLiteral("agents");
const QString kList = QStringLiteral("list");
const QString kId = QStringLiteral("id");

const char identity[] = "# IDENTITY.md - Who Am I?\n\n"
                        "- **Name:** Commander\n"
                        "- **Creature:** AI Task Orchestrator\n"
                        "- **Vibe:** Precise, structured, efficient";

// Adjacent literals are joined without a separator, so each line of the guide needs its own "\n".
// The literals that end in a space continue a line.
const char agentsGuide[] =
    "# Commander AGENTS.md\n\n"
    "## Real-World Team Composition Examples\n\n"
    "Use these scenarios as reference when decomposing tasks and selecting agents.\n\n"
    "### Scenario 1: Building a Startup MVP\n"
    "**Team**: Frontend Developer (React app) + Backend Architect (API/DB) + Growth Hacker (user acquisition) + "
    "Rapid Prototyper (fast iteration) + Reality Checker (quality)\n"
    "**Result**: Ship faster with specialized expertise at every stage.\n\n"
    "### Scenario 2: Marketing Campaign Launch\n"
    "**Team**: Content Creator (campaign content) + Twitter Engager (Twitter strategy) + Instagram Curator (visual "
    "content) + Reddit Community Builder (community engagement) + Analytics Reporter (tracking)\n"
    "**Result**: Multi-channel coordinated campaign with platform-specific expertise.\n\n"
    "### Scenario 3: Enterprise Feature Development\n"
    "**Team**: Senior Project Manager (scope/tasks) + Senior Developer (implementation) + UI Designer (design system) "
    "+ Experiment Tracker (A/B testing) + Evidence Collector (QA) + Reality Checker (production readiness)\n"
    "**Result**: Enterprise-grade delivery with quality gates and documentation.\n\n"
    "### Scenario 4: Paid Media Account Takeover\n"
    "**Team**: Paid Media Auditor (assessment) + Tracking Specialist (conversion tracking) + PPC Campaign Strategist "
    "(account architecture) + Search Query Analyst (waste elimination) + Ad Creative Strategist (copy refresh) + "
    "Analytics Reporter (dashboards)\n"
    "**Result**: Systematic account takeover within 30 days.\n\n"
    "### Scenario 5: Full Agency Product Discovery\n"
    "**Team**: All divisions working in parallel \u2014 Product Trend Researcher + Backend Architect + Brand Guardian "
    "+ Growth Hacker + Support Responder + UX Researcher + Project Shepherd + XR Interface Architect\n"
    "**Result**: Comprehensive cross-functional product blueprint in a single session.\n\n"
    "## Three-Tier Agent Matching\n\n"
    "1. **Installed Agents** (Available Agents): Already recruited, use directly\n"
    "2. **Marketplace Agents** (needs_recruit=true): System auto-recruits before execution\n"
    "3. **Generic Fallback** (agent=null + role): Main agent with role injection";

// Expects the workspace folder to have been made by the caller. The result of the write is
// dropped, so a failure leaves the rest of the setup running.
void writeWorkspaceFile(const QString &name, const QByteArray &content)
{
    (void)AtomicJsonFile::writeBytes(QDir(workspacePath()).filePath(name), content, AtomicJsonFile::Mode::FollowLinks);
}

// The paths are built from baseDir, not from workspacePath() and agentFolderPath(), so the entry
// can be made for another base folder. The folder names are spelled out in both places and must be
// changed together.
QJsonObject commanderEntry(const QString &baseDir)
{
    const QDir home(baseDir);
    return {
        {kId, QString::fromLatin1(agentId)},
        {QStringLiteral("name"), QString::fromLatin1(agentId)},
        {QStringLiteral("default"), false},
        {QStringLiteral("identity"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Commander")}, {QStringLiteral("emoji"), QStringLiteral("🎯")}}},
        {QStringLiteral("agentDir"), home.filePath(QStringLiteral("agents/commander/agent"))},
        {QStringLiteral("workspace"), home.filePath(QStringLiteral("workspace-commander"))},
    };
}

// The configuration with the commander appended; nothing when it is there
// already, or when "agents" is no object or its list holds anything but
// objects: a file of a shape we do not know is left as it is.
std::optional<QJsonObject> withCommander(QJsonObject config, const QString &baseDir)
{
    // A missing "agents" is fine and becomes a new object below; one that is present with another
    // type, even null, is refused.
    if (config.contains(kAgents) && !config.value(kAgents).isObject())
        return std::nullopt;
    QJsonObject agents = config.value(kAgents).toObject();
    const bool hadList = agents.contains(kList);
    // A missing list must be told apart from an unusable one: the first is created, the second
    // stops the change.
    if (hadList && !AgentConfigFile::agentList(config))
        return std::nullopt;
    QJsonArray list = agents.value(kList).toArray();
    for (const QJsonValue &entry : std::as_const(list)) {
        // An entry with this id is kept as it stands, including values a user has changed in it.
        if (entry.toObject().value(kId) == QJsonValue(QString::fromLatin1(agentId)))
            return std::nullopt;
    }
    // An empty configuration ends up with "main" as default, followed by the commander with
    // "default" false. An existing list gets only the commander appended, so its own entries and
    // their order stay untouched.
    if (!hadList)
        list.append(QJsonObject{{kId, QStringLiteral("main")}, {QStringLiteral("default"), true}});
    // Only the list is replaced within "agents", and only "agents" within the configuration, so
    // other keys survive.
    list.append(commanderEntry(baseDir));
    agents.insert(kList, list);
    config.insert(kAgents, agents);
    return config;
}

} // namespace

QString workspacePath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("workspace-commander"));
}

QString agentFolderPath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("agents/commander/agent"));
}

// The path starting with ":/" names a Qt resource built into the program. An empty result passes
// through syncPersona() without overwriting the existing SOUL.md.
QString loadPersona()
{
    QFile resource(QStringLiteral(":/commander-persona.md"));
    if (!resource.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(resource.readAll());
}

void syncPersona(const QString &persona)
{
    if (persona.isEmpty())
        return;
    (void)PrivateFiles::ensureFolder(workspacePath());
    writeWorkspaceFile(QStringLiteral("SOUL.md"), persona.toUtf8());
}

QByteArray identityText()
{
    return QByteArray(identity);
}

QByteArray agentsGuideText()
{
    return QByteArray(agentsGuide);
}

// The answer is false both when the commander is already there and when the file cannot be used,
// so a caller cannot tell these apart.
bool registerInConfig(const QString &configPath, const QString &baseDir)
{
    const auto config = AgentConfigFile::read(configPath);
    // A trial run whose result is thrown away: it keeps folders from being created when there is
    // nothing to add.
    if (!config || !withCommander(*config, baseDir))
        return false;
    const QDir home(baseDir);
    const QString workspace = home.filePath(QStringLiteral("workspace-commander"));
    (void)PrivateFiles::ensureFolder(home.filePath(QStringLiteral("agents/commander/agent")));
    (void)PrivateFiles::ensureFolder(workspace);
    (void)AtomicJsonFile::writeBytes(QDir(workspace).filePath(QStringLiteral("IDENTITY.md")), identityText(),
                                     AtomicJsonFile::Mode::FollowLinks);
    // The entry comes last, after its folders and identity card. withCommander() decides again on
    // the latest configuration, so an entry added since the trial run is not doubled.
    return AgentConfigFile::update(configPath,
                                   [&baseDir](QJsonObject latest) { return withCommander(std::move(latest), baseDir); });
}

void ensure(const QString &persona)
{
    const QString configPath = HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"));
    // Comes before any folder is made, so an unreadable configuration leaves the disk as it was.
    if (!AgentConfigFile::read(configPath))
        return;
    (void)PrivateFiles::ensureFolder(workspacePath());
    // The folder is ensured above as well as in syncPersona(), because an empty persona returns
    // from there early and the two files below still need it.
    syncPersona(persona);
    writeWorkspaceFile(QStringLiteral("IDENTITY.md"), identityText());
    writeWorkspaceFile(QStringLiteral("AGENTS.md"), agentsGuideText());
    // The result is ignored because false is the normal answer on every run after the first.
    registerInConfig(configPath, HomeDirectory::orvaneDirectory());
}

} // namespace CommanderAgent
