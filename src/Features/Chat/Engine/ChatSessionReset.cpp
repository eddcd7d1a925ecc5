/*
 * Empties the selected agent's message list, then finds the chat's session id in the agent's
 * sessions.json, renames the transcript that id names and removes the key from the index. The
 * lookup comes first because both file steps depend on it: without a usable id neither file is
 * touched.
 */
#include "Features/Chat/Engine/ChatSessionReset.h"

#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

const QLoggingCategory &resetLog()
{
    return PhaseLog::categoryFor("Chat");
}

// A single path segment: ids from the index or the navigation never walk out of the sessions folder.
bool isSafePathSegment(const QString &segment)
{
    // Only the whole segments "." and ".." are refused, so an id such as "a..b" still passes while
    // "a/b" does not. The null character is refused because system calls would end the path there.
    return !segment.isEmpty() && segment != u"." && segment != u".." && !segment.contains(u'/')
        && !segment.contains(u'\\') && !segment.contains(QChar(0));
}

// A file that can't be opened, broken JSON and a root that is not an object all give nullopt, so
// callers treat them alike as no index.
std::optional<QJsonObject> readIndex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

// Expects lowerKey in lower case already, since only the index side is lowered here. The member
// comes back in its own spelling, because removing it from the object needs the exact key:
// "agent:main" finds "Agent:Main" and returns the latter.
std::optional<QString> memberNamed(const QJsonObject &index, const QString &lowerKey)
{
    for (auto it = index.begin(); it != index.end(); ++it) {
        if (it.key().toLower() == lowerKey)
            return it.key();
    }
    return std::nullopt;
}

// The core's session id the index names for the key, when it is a safe file name.
std::optional<QString> coreSessionId(const QString &indexPath, const QString &key)
{
    const auto index = readIndex(indexPath);
    const auto member = index ? memberNamed(*index, key) : std::nullopt;
    if (!member)
        return std::nullopt;
    const QJsonValue sessionId = index->value(*member).toObject().value(QStringLiteral("sessionId"));
    if (!index->value(*member).isObject() || !sessionId.isString() || !isSafePathSegment(sessionId.toString()))
        return std::nullopt;
    return sessionId.toString();
}

// A free name for the moved transcript; a second reset within the same second gets a numbered name.
QString freeResetPath(const QString &base)
{
    QString candidate = base;
    // With the base name taken the tries go on to base-1, base-2 and so on, so an earlier moved
    // transcript is not in the way of the rename.
    for (int n = 1; QFile::exists(candidate); ++n)
        candidate = base + u'-' + QString::number(n);
    return candidate;
}

} // namespace

ChatSessionReset::ChatSessionReset(ChatViewModel &chat)
    : QObject(&chat)
    , m_chat(chat)
{
}

void ChatSessionReset::clearChat()
{
    const QString agentId = m_chat.selectedAgentId();
    m_chat.runtimeState()->setMessages(agentId, {});
    if (const auto sessionId = m_chat.navigation()->selectedSessionId(agentId))
        resetAgentSession(agentId, *sessionId);
}

void ChatSessionReset::resetAgentSession(const QString &agentId, const QUuid &sessionId)
{
    const auto noSession = [&] {
        qCInfo(resetLog()).noquote() << QStringLiteral("[Chat] resetAgentSession: no active session found for %1")
                                            .arg(agentId);
    };
    // The agent id becomes part of the folder path below, so it is checked before that path is
    // built.
    if (!isSafePathSegment(agentId))
        return noSession();
    const QString folder = HomeDirectory::orvaneFilePath(QStringLiteral("agents/%1/sessions").arg(agentId));
    const QString indexPath = folder + QStringLiteral("/sessions.json");
    const QString key = m_chat.sessionKeyForAgent(agentId, sessionId).toLower();
    const auto coreSession = coreSessionId(indexPath, key);
    if (!coreSession)
        return noSession();
    moveTranscriptAside(folder + u'/' + *coreSession + QStringLiteral(".jsonl"));
    dropIndexKey(indexPath, key);
}

void ChatSessionReset::moveTranscriptAside(const QString &transcript) const
{
    // A chat without a transcript file is no failure; the caller still drops its key.
    if (!QFile::exists(transcript))
        return;
    // Colons are not allowed in Windows file names, so 10:20:30Z becomes 10-20-30Z.
    const QString stamp = m_chat.now().toUTC().toString(Qt::ISODate).replace(u':', u'-');
    const QString moved = freeResetPath(transcript + QStringLiteral(".reset.") + stamp);
    if (QFile::rename(transcript, moved))
        qCInfo(resetLog()).noquote() << QStringLiteral("[Chat] resetAgentSession: renamed %1 -> %2").arg(transcript, moved);
}

void ChatSessionReset::dropIndexKey(const QString &indexPath, const QString &key)
{
    auto fresh = readIndex(indexPath);
    if (!fresh)
        return;
    const auto freshMember = memberNamed(*fresh, key);
    if (!freshMember)
        return;
    // Everything else read from the index a moment ago is written back with it.
    fresh->remove(*freshMember);
    if (const auto written = AtomicJsonFile::writeBytes(indexPath, QJsonDocument(*fresh).toJson(QJsonDocument::Indented),
                                                        AtomicJsonFile::Mode::FollowLinks, AtomicJsonFile::Folder::MustExist);
        !written) {
        qCWarning(resetLog()).noquote() << QStringLiteral("[Chat] resetAgentSession: %1").arg(written.error());
        return;
    }
    qCInfo(resetLog()).noquote() << QStringLiteral("[Chat] resetAgentSession: removed session key %1 from sessions.json")
                                        .arg(*freshMember);
}
