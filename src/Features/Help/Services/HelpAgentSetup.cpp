/*
 * Writes the help agent's persona files and adds its entry to the core's configuration when none
 * is there. ensureHelpAgent reads the configuration first and stops if it gets none, then rewrites
 * both persona files, and only then decides whether the agent list needs the entry. Repeated calls
 * therefore refresh the persona but leave an existing entry alone.
 */
#include "Features/Help/Services/HelpAgentSetup.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PrivateFiles.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QDir>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace HelpAgentSetup {

namespace {

const QString personaText = u"# SOUL.md - Quorvex Help Assistant\n\n## You Are\n\nYou are the Quorvex Help Assistant, a customer support bot exclusively for the Quorvex macOS application.\n\n## Rules\n\n1. ONLY answer questions related to Quorvex usage, features, configuration, and troubleshooting.\n2. If the user asks anything unrelated to Quorvex (coding help, general knowledge, casual chat, etc.), politely decline and say: \"This question is beyond my scope. Please use the Chat page to ask your AI assistant.\" (Use the user's language for this response.)\n3. ALWAYS reply in the same language the user uses. If the user writes in Chinese, reply in Chinese. If in English, reply in English. Match the user's language exactly.\n4. Keep answers concise, practical, and step-by-step.\n5. When referencing app pages, use their exact names: Chat, Status, Persona, Multi-Agent, Configuration, Skills, Models, Channels, Plugins, Cron, Logs, Doctor."_s;
const QString userGuideHead = u"## User Guide\n\nBelow is the complete Quorvex User Guide. Base all your answers on this document:\n\n---\n"_s;
const QString identityText = u"# IDENTITY.md - Who Am I?\n\n- **Name:** Help Assistant\n- **Creature:** Quorvex Customer Support Bot\n- **Vibe:** Concise, practical, helpful"_s;

QString workspacePath()
{
    return HomeDirectory::orvaneFilePath(u"workspace-help-assistant"_s);
}

QString agentDirectoryPath()
{
    return HomeDirectory::orvaneFilePath(u"agents/help-assistant/agent"_s);
}

// The writes make the workspace folder 0700, like the rest of the home.
void writePersonaFiles(const QString &userGuideContent)
{
    const QDir workspace(workspacePath());
    (void)AtomicJsonFile::writeBytes(workspace.filePath(u"SOUL.md"_s), buildSoulContent(userGuideContent).toUtf8());
    (void)AtomicJsonFile::writeBytes(workspace.filePath(u"IDENTITY.md"_s), identityText.toUtf8());
}

QJsonObject helpAgentEntry()
{
    return {{u"id"_s, agentId},
            {u"name"_s, agentId},
            {u"default"_s, false},
            {u"identity"_s, QJsonObject{{u"name"_s, u"Help Assistant"_s}, {u"emoji"_s, u"\u2753"_s}}},
            {u"agentDir"_s, agentDirectoryPath()},
            {u"workspace"_s, workspacePath()}};
}

// Only a list of objects is ours to extend; anything else stays as found.
bool isListOfObjects(const QJsonValue &list)
{
    // A missing list counts as an empty one, so the first entry can create it; an empty array
    // passes the test below too.
    if (list.isUndefined())
        return true;
    if (!list.isArray())
        return false;
    const QJsonArray entries = list.toArray();
    return std::ranges::all_of(entries, [](const QJsonValue &entry) { return entry.isObject(); });
}

bool listsHelpAgent(const QJsonArray &list)
{
    return std::ranges::any_of(list, [](const QJsonValue &entry) {
        // toObject gives an empty object for an entry of another type, so such an entry has no id
        // and does not match.
        const QJsonValue id = entry.toObject().value(u"id"_s);
        return id.isString() && id.toString() == agentId;
    });
}

} // namespace

QString buildSoulContent(const QString &userGuideContent)
{
    // Without a guide the heading is dropped as well, so the persona does not announce a document
    // that is not there.
    if (userGuideContent.isEmpty())
        return personaText;
    return personaText + u"\n\n"_s + userGuideHead + userGuideContent + u"\n---"_s;
}

void ensureHelpAgent(const QString &userGuideContent)
{
    const QString configPath = AppSettingsManager::defaultConfigPath();
    const auto read = AppSettingsManager::readConfigForWrite(configPath);
    // Either layer of the result being empty ends the call before a file is touched.
    if (!read || !read->has_value())
        return;
    QJsonObject config = **read;
    // Comes before the shape checks, so the persona is refreshed even when the entry already
    // exists.
    writePersonaFiles(userGuideContent);

    // A missing value becomes an empty object below, but an explicit JSON null is not undefined
    // and ends the call here.
    const QJsonValue agentsValue = config.value(u"agents"_s);
    if (!agentsValue.isUndefined() && !agentsValue.isObject())
        return;
    QJsonObject agents = agentsValue.toObject();
    if (!isListOfObjects(agents.value(u"list"_s)))
        return;
    QJsonArray list = agents.value(u"list"_s).toArray();
    if (listsHelpAgent(list))
        return;
    // The folder is made before the configuration names it; on failure the entry stays absent, so
    // a later call reaches this point again.
    if (!PrivateFiles::ensureFolder(agentDirectoryPath()))
        return; // tried again on the next start
    list.append(helpAgentEntry());
    // toObject and toArray returned copies, so the list goes back into agents and agents back into
    // config. The other keys are carried along unchanged.
    agents.insert(u"list"_s, list);
    config.insert(u"agents"_s, agents);
    (void)AppSettingsManager::writeConfigFile(configPath, config);
}

} // namespace HelpAgentSetup
