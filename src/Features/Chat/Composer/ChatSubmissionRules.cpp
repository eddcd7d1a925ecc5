/*
 * Rewrites leading agent mentions and decides where a submitted text goes, from the text, the
 * selected agent and a snapshot of the collaboration. The functions keep no state between calls.
 * Commands and approval words are compared in the form commandForm gives, so letter case and outer
 * blanks don't matter, while agent names must match exactly.
 */
#include "Features/Chat/Composer/ChatSubmissionRules.h"

#include "Features/Chat/Composer/ComposerText.h"

namespace {

const QString greetingPrefix = QStringLiteral("hi, ");
const QString collabPrefix = QStringLiteral("/collab ");

bool isKnownAgent(const QString &name, const QList<AgentOption> &agents)
{
    return std::any_of(agents.cbegin(), agents.cend(),
                       [&](const AgentOption &agent) { return agent.name == name || agent.id == name; });
}

// Maps the collaboration phase to a commander route. Nothing is returned when the phase takes no
// further words, and route then falls back to the intent check.
std::optional<ChatSubmissionRoute> commanderRoute(const ChatSubmissionRules::CollabSnapshot &collab)
{
    // Back in the discussion of a plan, "go" still starts it; other words go on discussing.
    if (collab.phase == QLatin1String("clarifying"))
        return collab.planAwaitsApproval ? ChatSubmissionRoute::CommanderApproval : ChatSubmissionRoute::CommanderClarify;
    if (collab.phase == QLatin1String("awaitingApproval"))
        return ChatSubmissionRoute::CommanderApproval;
    const bool followsUp = collab.phase == QLatin1String("executing") || collab.phase == QLatin1String("summarizing")
                           || collab.phase == QLatin1String("completed");
    // A completed collaboration that is neither running nor interrupted takes no follow-up, so the
    // next text is judged as a new request.
    if (followsUp && (collab.isRunning || collab.isInterrupted))
        return ChatSubmissionRoute::CommanderFollowUp;
    return std::nullopt;
}

} // namespace

namespace ChatSubmissionRules {

QString resolveMention(const QString &text, const QList<AgentOption> &agents)
{
    if (!text.startsWith(u'@'))
        return text;
    const QString rest = text.mid(1);
    const qsizetype space = rest.indexOf(u' ');
    // Without a space the whole rest is the name: "@bob" becomes "hi, bob" if bob is known.
    if (space < 0) {
        const QString name = ComposerText::trimSpacesAndTabs(rest);
        return isKnownAgent(name, agents) ? greetingPrefix + name : text;
    }
    const QString name = rest.left(space);
    if (!isKnownAgent(name, agents))
        return text;
    // The first space ends the name. "@bob  fix it " gives "fix it", while "@bob " leaves no
    // message and becomes the greeting.
    const QString message = ComposerText::trimSpacesAndTabs(rest.mid(space + 1));
    return message.isEmpty() ? greetingPrefix + name : message;
}

QString commandForm(const QString &text)
{
    return ComposerText::trimSpacesAndTabs(text.toLower());
}

ChatSubmissionRoute route(const QString &text, const QString &selectedAgentId,
                          const std::optional<CollabSnapshot> &collab)
{
    // The local commands are tested before the agent, so they work whichever agent is selected.
    const QString command = commandForm(text);
    if (command == QLatin1String("/exit"))
        return ChatSubmissionRoute::Quit;
    // The form is already trimmed, so a bare "/collab " has lost its space and does not match. A
    // match therefore has some task text after the prefix.
    if (command.startsWith(collabPrefix))
        return ChatSubmissionRoute::CollabStart;
    if (selectedAgentId != QLatin1String(commanderAgentId))
        return ChatSubmissionRoute::OrdinaryTurn;
    if (collab) {
        if (const auto conversation = commanderRoute(*collab))
            return *conversation;
    }
    // Reached with the commander selected and either no collaboration or one whose phase takes no
    // words.
    return ChatSubmissionRoute::CommanderIntentCheck;
}

bool isApprovalWord(const QString &text)
{
    static const QStringList words{QStringLiteral("确认"), QStringLiteral("ok"),    QStringLiteral("go"),
                                   QStringLiteral("执行"), QStringLiteral("开始"),  QStringLiteral("yes"),
                                   QStringLiteral("confirm"), QStringLiteral("start")};
    // The whole text has to be one of the words: " OK " approves, "ok then" does not.
    return words.contains(commandForm(text));
}

QString collabTask(const QString &text)
{
    // Cuts by position without checking, so the text must begin with the prefix: "/collab fix it"
    // gives "fix it". The task keeps its letter case because the original text is cut, not its
    // command form.
    return ComposerText::trimSpacesAndTabs(text.mid(collabPrefix.size()));
}

bool clearsChatAfterTurn(const QString &text)
{
    const QString command = commandForm(text);
    return command == QLatin1String("/new") || command == QLatin1String("/reset");
}

ChatMessage commanderMessage(ChatMessage::ChatRole role, const QString &content, const QDateTime &timestamp)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.content = content;
    if (role == ChatMessage::ChatRole::assistant)
        message.agentId = QString::fromLatin1(commanderAgentId);
    message.taskStatus = ChatMessage::TaskStatus::completed;
    message.timestamp = timestamp;
    return message;
}

} // namespace ChatSubmissionRules
