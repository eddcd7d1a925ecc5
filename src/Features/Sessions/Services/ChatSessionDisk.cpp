/*
 * Reads and writes the chat files and index of an agent's folder. A read takes in the whole file
 * and tries the direct byte reader first; what that declines is parsed again through
 * QJsonDocument, which either accepts it or supplies the error text. Writes take ready bytes or a
 * splice and go through AtomicJsonFile in owner-only mode. Failures come back in the returned
 * value, so a caller has to look at `failure`, `damaged` or the expected's error.
 */
#include "Features/Sessions/Services/ChatSessionDisk.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionFileReader.h"
#include "Features/Sessions/Services/ChatSessionIndexReader.h"
#include "Features/Sessions/Services/ChatSessionIndexWriter.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/PhaseLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>

#include <unistd.h>

namespace ChatSessionDisk {

namespace {

bool writeAll(int descriptor, QByteArrayView bytes)
{
    return AtomicFileWriter::writeAll(descriptor, bytes).has_value();
}

// `length` bytes of `source` from `from` on, appended to `target`: in the
// kernel where the file system can, else through a small buffer.
bool copyRange(int source, qint64 from, int target, qint64 length)
{
    off_t offset = from;
    while (length > 0) {
        // The call advances `offset` itself and leaves the source's own position alone; the null
        // offset makes it write at the target's current position and move that on.
        const ssize_t copied = ::copy_file_range(source, &offset, target, nullptr, size_t(length), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied == 0)
            return false; // the file is shorter than it was
        // Any other error leaves the rest to the buffer loop. `offset` and `length` already count
        // what was copied: if 1 MiB of 3 went over before the error, the loop carries on with the
        // remaining 2.
        if (copied < 0)
            break;
        length -= copied;
    }
    QByteArray buffer(qMin<qint64>(length, 1 << 20), Qt::Uninitialized);
    while (length > 0) {
        const ssize_t read = ::pread(source, buffer.data(), size_t(qMin<qint64>(length, buffer.size())), offset);
        if (read < 0 && errno == EINTR)
            continue;
        // Reading 0 bytes means the source ended before the kept range did, so the copy fails
        // instead of leaving the new file short.
        if (read <= 0 || !writeAll(target, QByteArrayView(buffer.constData(), read)))
            return false;
        offset += read;
        length -= read;
    }
    return true;
}
}

QString sessionFileName(const QUuid &id)
{
    return ChatSessionCoding::uuidText(id) + QStringLiteral(".json");
}

// The size limit counts UTF-8 bytes, not characters: the 10 of "workspace-" and 245 of the id make
// 255, the usual longest file name on Linux. The id "main" gives "workspace/.sessions", an id "a1"
// gives "workspace-a1/.sessions".
std::optional<QString> sessionsDirectory(const QString &orvaneBaseDir, const QString &agentId)
{
    if (agentId.isEmpty() || agentId == QLatin1String(".") || agentId == QLatin1String(".."))
        return std::nullopt;
    // "workspace-" plus the id must stay one file name.
    if (agentId.toUtf8().size() > 245)
        return std::nullopt;
    const bool leavesFolder = std::any_of(agentId.cbegin(), agentId.cend(), [](QChar ch) {
        return ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20 || ch.unicode() == 0x7f;
    });
    if (leavesFolder)
        return std::nullopt;
    const QString workspace = agentId == QLatin1String("main") ? QStringLiteral("workspace")
                                                                : QStringLiteral("workspace-") + agentId;
    return QDir(orvaneBaseDir).filePath(workspace + QStringLiteral("/.sessions"));
}

SessionRead readSession(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, ReadFailure::Unreadable, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (auto session = ChatSessionFileReader::read(bytes))
        return {std::move(*session), std::nullopt, {}};
    // The direct reader gives no reason when it declines, and declining does not mean the file is
    // bad, so the same bytes get a full parse before the chat counts as undecodable.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, ReadFailure::Undecodable, parseError.errorString()};
    auto session = ChatSession::fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
    if (!session)
        return {std::nullopt, ReadFailure::Undecodable, session.error()};
    return {std::move(*session), std::nullopt, {}};
}

IndexRead readIndex(const QString &path)
{
    static const PhaseLog log("ChatSessionStore");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (auto entries = ChatSessionIndexReader::read(bytes))
        return {std::move(*entries), false};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        const QString reason = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                           : QStringLiteral("not an array");
        log.warning(QStringLiteral("index_decode_failed"), {{QStringLiteral("path"), path}, {QStringLiteral("error"), reason}});
        return {{}, true};
    }
    IndexRead read;
    const QJsonArray array = document.array();
    for (qsizetype position = 0; position < array.size(); ++position) {
        auto entry = ChatSessionMetadata::fromJson(array.at(position));
        if (!entry) {
            log.warning(QStringLiteral("index_decode_failed"), {{QStringLiteral("path"), path},
                                                                 {QStringLiteral("entry"), QString::number(position)},
                                                                 {QStringLiteral("error"), entry.error()}});
            // A bad entry is logged and left out while the loop goes on: of three entries with the
            // second one bad, two are returned and `damaged` tells the caller that the list is
            // incomplete.
            read.damaged = true;
            continue;
        }
        read.entries.append(std::move(*entry));
    }
    return read;
}

QByteArray encodeEntries(const QList<ChatSessionMetadata> &entries)
{
    QByteArray bytes;
    // Room for a usual entry each: ten thousand of them fill it without regrowing.
    bytes.reserve(2 + entries.size() * 256);
    bytes.append('[');
    for (const ChatSessionMetadata &entry : entries) {
        if (bytes.size() > 1)
            bytes.append(',');
        // The comma is already written, so exactly one object has to follow. The fallback relies
        // on `appendEntry` having added nothing when it returns false.
        if (!ChatSessionIndexWriter::appendEntry(bytes, entry))
            bytes.append(ChatSessionCoding::encode(entry.toJson()));
    }
    bytes.append(']');
    return bytes;
}

QList<ChatSessionMetadata> agentEntries(const QList<ChatSessionMetadata> &index, const QString &agentId)
{
    QList<ChatSessionMetadata> entries;
    for (const ChatSessionMetadata &entry : index) {
        if (entry.agentId == agentId)
            entries.append(entry);
    }
    return entries;
}

std::expected<void, QString> writePrivateFile(const QString &path, const QByteArray &bytes)
{
    return AtomicJsonFile::writeBytes(path, bytes, AtomicJsonFile::Mode::OwnerOnly);
}

// A private file written like any other, its bytes in three parts.
std::expected<void, QString> writePrivateFile(const QString &path, const ChatSessionHeadSplice::Splice &splice,
                                              QFile &source)
{
    const auto writeParts = [&splice, &source](int target) -> std::expected<void, int> {
        // A source that turns out too short makes `copyRange` fail without setting errno, which is
        // reported as EIO below. Without this reset an error left by some earlier call could be
        // reported instead.
        errno = 0;
        // The order is the layout of the new file: with `keptFrom` 120 and `keptLength` 5000 it
        // holds the head, bytes 120 to 5119 of the source, then the tail. The first part that
        // fails stops the rest.
        if (!writeAll(target, splice.head) || !copyRange(source.handle(), splice.keptFrom, target, splice.keptLength)
            || !writeAll(target, splice.tail))
            return std::unexpected(errno != 0 ? errno : EIO);
        return {};
    };
    return AtomicJsonFile::writeThrough(path, AtomicJsonFile::Mode::OwnerOnly, writeParts);
}

} // namespace ChatSessionDisk
