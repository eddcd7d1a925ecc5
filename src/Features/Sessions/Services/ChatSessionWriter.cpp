/*
 * Runs chat saves, deletions and index scans as jobs on a one-thread pool; the sets of corrupt and
 * failed paths are shared by those jobs alone. A save goes through writeSession, which reuses
 * message bytes already in the file when it can and otherwise encodes the whole chat, then the
 * index follows if the chat landed. Full chat writes and index writes meet in writeFile, which
 * first moves a file marked corrupt out of the way. Failures travel back as error text.
 */
#include "Features/Sessions/Services/ChatSessionWriter.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Features/Sessions/Services/ChatSessionHeadSplice.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/PhaseLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const PhaseLog &writerLog()
{
    static const PhaseLog log("ChatSessionStore");
    return log;
}
}

ChatSessionWriter::ChatSessionWriter()
{
    // With one thread the pool is a queue: jobs run one at a time in the order they were added, so
    // the two path sets need no lock.
    m_pool.setMaxThreadCount(1);
}

ChatSessionWriter::~ChatSessionWriter()
{
    // Queued jobs hold a bare this pointer, so none may outlive the object.
    m_pool.waitForDone();
}

QFuture<ChatSessionWriter::SaveResult> ChatSessionWriter::save(QString sessionPath, ChatSession session,
                                                               IndexFile index, std::optional<ChatSession> onDisk)
{
    return QtConcurrent::run(&m_pool, [this, sessionPath = std::move(sessionPath), session = std::move(session),
                                       index = std::move(index), onDisk = std::move(onDisk)] {
        // On failure the index is left alone, and the path is remembered so that the next save
        // does not rely on onDisk, which may describe content that never landed.
        if (auto written = writeSession(sessionPath, session, onDisk); !written) {
            m_failedFiles.insert(sessionPath);
            return SaveResult{false, written.error()};
        }
        // The file's content is known again, even if the index write below fails; the result then
        // has chatWritten true together with an error text.
        m_failedFiles.remove(sessionPath);
        const auto indexed = writeIndexFile(index);
        return SaveResult{true, indexed ? QString() : indexed.error()};
    });
}

std::expected<void, QString> ChatSessionWriter::writeSession(const QString &path, const ChatSession &session,
                                                             const std::optional<ChatSession> &onDisk)
{
    // Equal messages mean only other keys differ, such as a new title. A path marked failed or
    // corrupt takes the full write, because its bytes cannot be matched to onDisk.
    if (onDisk && onDisk->messages == session.messages && !m_failedFiles.contains(path) && !m_corruptFiles.contains(path)) {
        // The open file is handed on to the write together with the plan, so it has to live until
        // that call returns.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            if (const auto splice = ChatSessionHeadSplice::plan(file, *onDisk, session)) {
                // A failed splice is left to the full write below, which reports its own failure.
                if (ChatSessionDisk::writePrivateFile(path, *splice, file))
                    return {};
            }
        }
    }
    return writeFile(path, ChatSessionCoding::encode(session.toJson()), QStringLiteral("session_save_failed"),
                     QStringLiteral("session"), ChatSessionCoding::uuidText(session.id));
}

QFuture<void> ChatSessionWriter::remove(QStringList paths, QList<IndexFile> indexes)
{
    return QtConcurrent::run(&m_pool, [this, paths = std::move(paths), indexes = std::move(indexes)] {
        // Failures to delete are ignored: the file was gone already or stays unlisted.
        for (const QString &path : paths) {
            QFile::remove(path);
            // Whatever is written to this path later is a new file and must not be moved aside.
            m_corruptFiles.remove(path);
        }
        for (const IndexFile &index : indexes)
            writeIndexFile(index);
    });
}

QFuture<ChatSessionIndexScan> ChatSessionWriter::scanIndex(QString legacyBaseDir, QString orvaneBaseDir,
                                                         ChatSessionIndexScan::ChatsListed chatsListed)
{
    return QtConcurrent::run(&m_pool, [this, legacyBaseDir = std::move(legacyBaseDir),
                                       orvaneBaseDir = std::move(orvaneBaseDir),
                                       chatsListed = std::move(chatsListed)]() mutable {
        ChatSessionIndexScan scan(legacyBaseDir, orvaneBaseDir);
        scan.run(std::move(chatsListed));
        // Marked within the scan's own job, so a write queued after the scan already finds the
        // marks.
        for (const QString &path : scan.corruptFiles())
            m_corruptFiles.insert(path);
        return scan;
    });
}

void ChatSessionWriter::markCorrupt(QString path)
{
    (void)QtConcurrent::run(&m_pool, [this, path = std::move(path)] { m_corruptFiles.insert(path); });
}

QFuture<void> ChatSessionWriter::drained()
{
    // An empty job is enough: its turn comes only after the jobs queued before it.
    return QtConcurrent::run(&m_pool, [] {});
}

void ChatSessionWriter::waitForDone()
{
    m_pool.waitForDone();
}

std::expected<void, QString> ChatSessionWriter::writeFile(const QString &path, const QByteArray &bytes,
                                                          const QString &failurePhase, const QString &subjectKey,
                                                          const QString &subject)
{
    auto fail = [&](const QString &error) -> std::expected<void, QString> {
        writerLog().warning(failurePhase, {{subjectKey, subject}, {QStringLiteral("error"), error}});
        return std::unexpected(error);
    };
    if (m_corruptFiles.contains(path)) {
        // Stays marked until it is safely aside, so a failed move never lets a later write through.
        if (QFile::exists(path)) {
            if (auto moved = AtomicJsonFile::moveAside(path); !moved)
                return fail(moved.error());
        }
        // The bad file is gone or aside by now, so the mark goes even if the write below fails.
        m_corruptFiles.remove(path);
    }
    if (auto written = ChatSessionDisk::writePrivateFile(path, bytes); !written)
        return fail(written.error());
    return {};
}

std::expected<void, QString> ChatSessionWriter::writeIndexFile(const IndexFile &index)
{
    const bool legacy = index.agentId.isEmpty();
    // Checked up front so that a missing legacy folder ends in a logged error and no write is
    // tried.
    if (legacy && !QFileInfo(index.path).absoluteDir().exists()) {
        const QString error = QStringLiteral("the legacy folder is missing");
        writerLog().warning(QStringLiteral("legacy_index_write_failed"), {{QStringLiteral("error"), error}});
        return std::unexpected(error);
    }
    return writeFile(index.path, ChatSessionDisk::encodeEntries(legacy ? index.entries : ChatSessionDisk::agentEntries(index.entries, index.agentId)),
                     legacy ? QStringLiteral("legacy_index_write_failed") : QStringLiteral("index_write_failed"),
                     QStringLiteral("agent"), index.agentId);
}
