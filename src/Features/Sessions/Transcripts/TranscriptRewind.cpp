/*
 * Rewinds a chat by rewriting its transcript with only the lines before a chosen user message.
 * truncate finds the file through the session index, lists the user messages with their line
 * positions, picks one by ordinal and clicked text, writes a backup and only then replaces the
 * file. The returned optional holds an error text, so an empty one means success. messageText
 * supplies the text that the clicked text is compared with.
 */
#include "Features/Sessions/Transcripts/TranscriptRewind.h"

#include "Features/Sessions/Transcripts/CoreSessionIndex.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/TextBoundaries.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>

namespace TranscriptRewind {

namespace {

// lineIndex counts raw lines, blank and unreadable ones included, so it can be used directly to
// cut the list that was passed in.
struct UserEntry
{
    qsizetype lineIndex = 0;
    QString text;
};

QList<UserEntry> userEntries(const QStringList &lines)
{
    QList<UserEntry> entries;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = trimmedOfSpacesAndTabs(lines.at(i));
        if (line.isEmpty())
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line.toUtf8()).object();
        const QJsonObject message = entry.value(QStringLiteral("message")).toObject();
        if (entry.value(QStringLiteral("type")).toString() == u"message"
            && message.value(QStringLiteral("role")).toString() == u"user")
            entries.append({i, messageText(message)});
    }
    return entries;
}

// The zero-based ordinal wins if that message contains the wanted text, or if no text is given.
// Otherwise the nearest message containing the text is taken: for ordinal 5 and matches at 2 and
// 7, the distances are 3 and 2, so 7 is chosen. On a tie the earlier one stays, because the
// comparison is strict.
std::optional<UserEntry> anchor(const QList<UserEntry> &entries, int ordinal, const QString &wanted)
{
    if (ordinal < entries.size() && (wanted.isEmpty() || entries.at(ordinal).text.contains(wanted)))
        return entries.at(ordinal);
    if (wanted.isEmpty())
        return std::nullopt;
    std::optional<qsizetype> nearest;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).text.contains(wanted) && (!nearest || std::abs(i - ordinal) < std::abs(*nearest - ordinal)))
            nearest = i;
    }
    return nearest ? std::optional(entries.at(*nearest)) : std::nullopt;
}

// The transcript named by the chat's index entry, refused unless it resolves
// to a file inside the agent's sessions folder.
std::optional<QString> containedTranscript(const QString &sessionsDir, const QString &sessionId)
{
    if (!CoreSessionIndex::isSafePathComponent(sessionId))
        return std::nullopt;
    const QString path = QDir(sessionsDir).filePath(sessionId + QStringLiteral(".jsonl"));
    if (!CoreSessionIndex::liesInside(sessionsDir, path))
        return std::nullopt;
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// A string "text" wins even when it is empty; "content" is then not looked at.
QString messageText(const QJsonObject &message)
{
    const QJsonValue text = message.value(QStringLiteral("text"));
    if (text.isString())
        return text.toString();
    const QJsonValue content = message.value(QStringLiteral("content"));
    if (content.isString())
        return content.toString();
    QStringList parts;
    // Parts of other types are left out. Content that is neither a string nor an array gives no
    // parts, hence an empty string.
    for (const QJsonValue &part : content.toArray()) {
        const QJsonObject object = part.toObject();
        if (object.value(QStringLiteral("type")).toString() == u"text" && object.value(QStringLiteral("text")).isString())
            parts.append(object.value(QStringLiteral("text")).toString());
    }
    return parts.join(u'\n');
}

std::optional<QString> truncate(const QString &orvaneHome, const QString &agentId, const QString &sessionKey,
                                int userOrdinal, const QString &clickedText)
{
    // The agent id selects the folder, so it is checked before any path is built from it.
    if (!CoreSessionIndex::isSafePathComponent(agentId))
        return QStringLiteral("无法读取 sessions.json");
    const QString sessionsDir = CoreSessionIndex::sessionsDirectory(orvaneHome, agentId);
    const auto index = CoreSessionIndex::readIndex(CoreSessionIndex::indexPath(sessionsDir), false);
    if (!index)
        return QStringLiteral("无法读取 sessions.json");
    const auto key = CoreSessionIndex::matchingKey(*index, {sessionKey});
    const QJsonValue sessionId = key ? index->value(*key).toObject().value(QStringLiteral("sessionId")) : QJsonValue();
    if (!sessionId.isString())
        return QStringLiteral("找不到会话转录（sessions.json 无对应条目）");

    const auto path = containedTranscript(sessionsDir, sessionId.toString());
    if (!path)
        return QStringLiteral("无法读取会话转录文件");
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取会话转录文件");
    // The raw bytes are kept for the backup, which makes it an exact copy whatever the decoding
    // below does.
    const QByteArray original = file.readAll();
    file.close();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(original);
    // Text that did not decode cleanly would be changed when the kept part is encoded again, so
    // nothing is cut.
    if (decoder.hasError())
        return QStringLiteral("无法读取会话转录文件");

    const QStringList lines = text.split(u'\n');
    const QList<UserEntry> entries = userEntries(lines);
    const auto cut = anchor(entries, userOrdinal, clickedText.trimmed());
    if (!cut)
        return QStringLiteral("无法定位回滚锚点：本地用户消息#%1/转录%2条").arg(userOrdinal).arg(entries.size());

    // Without a whole copy the cut could not be undone: no backup, no cut.
    const QString backup = *path + QStringLiteral(".rewind.") + CoreSessionIndex::stamp(QDateTime::currentDateTimeUtc());
    // An earlier backup with the same stamp is not overwritten; the rewind is refused instead.
    if (QFileInfo::exists(backup))
        return QStringLiteral("无法备份会话转录，未回滚：") + QFileInfo(backup).fileName();
    if (const auto saved = AtomicJsonFile::writeBytes(backup, original); !saved)
        return QStringLiteral("无法备份会话转录，未回滚：") + saved.error();

    // The chosen message's own line goes too. With lines A, B, C and lineIndex 2 the file becomes
    // "A\nB\n"; the final line feed keeps the next appended entry on its own line. A lineIndex of
    // 0 leaves an empty file.
    QString kept = lines.first(cut->lineIndex).join(u'\n');
    if (!kept.isEmpty())
        kept += u'\n';
    if (const auto written = AtomicJsonFile::writeBytes(*path, kept.toUtf8()); !written)
        return QStringLiteral("写入截断后的转录失败：") + written.error();
    return std::nullopt;
}

// Values, not references, because the caller's strings may be gone before the pool thread is done.
QCoro::Task<std::optional<QString>> truncateAsync(QString orvaneHome, QString agentId, QString sessionKey,
                                                  int userOrdinal, QString clickedText)
{
    co_return co_await QtConcurrent::run(truncate, orvaneHome, agentId, sessionKey, userOrdinal, clickedText);
}

} // namespace TranscriptRewind
