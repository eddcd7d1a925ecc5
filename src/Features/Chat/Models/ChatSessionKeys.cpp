/*
 * Builds the key of a chat session, flattens local messages into user and assistant turns, and
 * strips diagnostic lines from agent output. The three functions share no state. Filtering depends
 * on its order: terminal escapes are removed first, because isCoreDiagnostic mostly tests how a
 * line begins and an escape in front would hide the prefix.
 */
#include "Features/Chat/Models/ChatSessionKeys.h"

#include "Platform/TerminalEscapes.h"
#include "Platform/TextBoundaries.h"

#include <QStringList>

namespace {

// Expects a line already trimmed of spaces and tabs; matching is case-sensitive.
bool isCoreDiagnostic(const QString &probe)
{
    static const QStringList droppedPrefixes = {
        QStringLiteral("[agent-scope]"),        QStringLiteral("[plugins]"),       QStringLiteral("[agent/embedded]"),
        QStringLiteral("Gateway agent failed"), QStringLiteral("Gateway target:"), QStringLiteral("Source: local"),
        QStringLiteral("Bind: loopback"),       QStringLiteral("Config warnings:"), QStringLiteral("Config overwrite:"),
        QStringLiteral("- plugins."),
    };
    for (const QString &prefix : droppedPrefixes) {
        if (probe.startsWith(prefix))
            return true;
    }
    // These openings are common in ordinary text, so a further word is required before the line is
    // dropped: "- first item" stays.
    if (probe.startsWith(QLatin1String("Config:")) && probe.contains(QLatin1String("orvane.json")))
        return true;
    if (probe.startsWith(QLatin1String("- ")) && probe.contains(QLatin1String("plugin"))
        && probe.contains(QLatin1String("detected")))
        return true;
    return probe.contains(QLatin1String("plugins.allow is empty"))
        || probe.contains(QLatin1String("Multiple agents marked default"));
}

} // namespace

namespace ChatSessionKeys {

QString sessionKey(const QString &agentId, const std::optional<QString> &projectId, const QUuid &sessionId)
{
    QString key = QStringLiteral("agent:") + agentId;
    if (projectId)
        key += QStringLiteral(":project:") + *projectId;
    key += u':' + sessionId.toString(QUuid::WithoutBraces);
    // Lower-casing covers the whole key: agent A1 with project P2 gives "agent:a1:project:p2:" and
    // the session id, so ids that differ just in case share a key.
    return key.toLower();
}

QList<ChatTranscriptTurn> transcriptLocalTurns(const QList<ChatMessage> &messages)
{
    QList<ChatTranscriptTurn> turns;
    for (const ChatMessage &message : messages) {
        if (message.content.trimmed().isEmpty())
            continue;
        // A role other than user counts as assistant.
        const bool isUser = message.role == ChatMessage::ChatRole::user;
        turns.append({isUser ? QStringLiteral("user") : QStringLiteral("assistant"), message.content,
                      message.idempotencyKey, message.timestamp});
    }
    return turns;
}

std::optional<QString> filterAgentOutput(const std::optional<QString> &output)
{
    if (!output)
        return std::nullopt;
    const QString text = TerminalEscapes::removed(*output);
    QStringList kept;
    for (const QString &line : text.split(u'\n')) {
        const QString probe = trimmedOfSpacesAndTabs(line);
        // The probe serves the test alone; the line is kept with its indentation, and blank lines
        // stay too.
        if (probe.isEmpty() || !isCoreDiagnostic(probe))
            kept.append(line);
    }
    const QString result = kept.join(u'\n').trimmed();
    // Output of nothing but diagnostics and blank lines becomes nullopt, the same as no output.
    return result.isEmpty() ? std::nullopt : std::optional(result);
}

} // namespace ChatSessionKeys
