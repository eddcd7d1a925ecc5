/*
 * Merges the legacy index and the index of each agent's folder into one list with one entry per
 * chat id, then lets the chat files correct it. The legacy index goes first and agents follow in
 * sorted order, and since `put` replaces an entry with the same id, the last source read wins.
 * m_entries and m_positions describe the same list and change together in `put`. A damaged index
 * is moved aside before a new one is written in its place, and where the move fails nothing is
 * written over it.
 */
#include "Features/Sessions/Services/ChatSessionIndexScan.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatFileListing.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/PhaseLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {
const PhaseLog &scanLog()
{
    static const PhaseLog log("ChatSessionStore");
    return log;
}
}

ChatSessionIndexScan::ChatSessionIndexScan(QString legacyBaseDir, QString orvaneBaseDir)
    : m_legacyBaseDir(std::move(legacyBaseDir))
    , m_orvaneBaseDir(std::move(orvaneBaseDir))
{
}

void ChatSessionIndexScan::run(ChatsListed chatsListed)
{
    m_entries.clear();
    m_positions.clear();
    m_corruptFiles.clear();
    // Stored before the first index is read, since the legacy index alone can already list a chat
    // and trigger the call.
    m_chatsListed = std::move(chatsListed);
    readLegacyIndex();
    tellIfChatsListed();
    // Asked for only after the legacy index is read, because its entries name agents too. An agent
    // without a sessions directory is skipped.
    for (const QString &agentId : agentIds()) {
        if (const auto folder = ChatSessionDisk::sessionsDirectory(m_orvaneBaseDir, agentId))
            reconcileAgentFolder(agentId, *folder);
    }
    // Worked out last, as adopting or refreshing a chat in any folder can still change the orders.
    m_views = ChatSessionIndexViews::of(m_entries);
}

bool ChatSessionIndexScan::holdsChatWithMessages() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [](const ChatSessionMetadata &entry) { return entry.messageCount > 0; });
}

void ChatSessionIndexScan::tellIfChatsListed()
{
    // With nothing listed yet the callback is kept for the next folder; if no later check finds an
    // entry either, it is not called in this run.
    if (!m_chatsListed || m_entries.isEmpty())
        return;
    // The member is emptied before the call, so later folders find no callback and it cannot run
    // twice.
    std::exchange(m_chatsListed, {})(holdsChatWithMessages());
}

void ChatSessionIndexScan::put(const ChatSessionMetadata &entry)
{
    if (auto found = m_positions.constFind(entry.id); found != m_positions.cend()) {
        // Overwritten in its own slot, so the stored positions of the other entries stay right:
        // with three chats, putting the second again changes slot 1 and the list stays at three.
        m_entries[*found] = entry;
        return;
    }
    // The size before the append is the index the new entry is about to get, so this line has to
    // come first.
    m_positions.insert(entry.id, m_entries.size());
    m_entries.append(entry);
}

QStringList ChatSessionIndexScan::agentIds() const
{
    QSet<QString> ids;
    for (const ChatSessionMetadata &entry : m_entries)
        ids.insert(entry.agentId);
    const QString prefix = QStringLiteral("workspace-");
    // "workspace" stands for the agent "main", "workspace-abc" gives "abc", and a bare
    // "workspace-" is passed over because no id would remain.
    const QStringList names = QDir(m_orvaneBaseDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name == QLatin1String("workspace"))
            ids.insert(QStringLiteral("main"));
        else if (name.startsWith(prefix) && name.size() > prefix.size())
            ids.insert(name.mid(prefix.size()));
    }
    // A set has no fixed order; sorting makes the folders, and so the winner among duplicate ids,
    // the same on each run.
    QStringList ordered(ids.cbegin(), ids.cend());
    ordered.sort();
    return ordered;
}

// The legacy folder is never written by saves, so only a damaged index needs
// repair there: it is completed from the chat files beside it.
void ChatSessionIndexScan::readLegacyIndex()
{
    const QString path = QDir(m_legacyBaseDir).filePath(ChatSessionDisk::indexFileName);
    ChatSessionDisk::IndexRead read = ChatSessionDisk::readIndex(path);
    for (const ChatSessionMetadata &entry : std::as_const(read.entries))
        put(entry);
    // An index that reads well ends the work here. One that cannot be moved aside is not repaired
    // on disk either, because writing would destroy its bytes.
    if (!read.damaged || !setDamagedIndexAside(path))
        return;
    const QStringList files = QDir(m_legacyBaseDir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QList<ChatSessionMetadata> repaired = read.entries;
    for (const QString &name : files) {
        const auto id = ChatSessionCoding::uuidFromText(QFileInfo(name).completeBaseName());
        // An entry that could still be read from the damaged index is preferred to its chat file,
        // which is then not opened.
        if (!id || knows(*id))
            continue;
        const auto session = ChatSessionDisk::readSession(QDir(m_legacyBaseDir).filePath(name)).session;
        if (!session || session->id != *id)
            continue;
        put(ChatSessionMetadata::from(*session));
        repaired.append(ChatSessionMetadata::from(*session));
    }
    // A failed write is only logged: the repaired entries are already in m_entries, so this run
    // still lists the chats.
    if (auto written = ChatSessionDisk::writePrivateFile(path, ChatSessionDisk::encodeEntries(repaired)); !written)
        scanLog().warning(QStringLiteral("index_write_failed"), {{QStringLiteral("path"), path},
                                                                 {QStringLiteral("error"), written.error()}});
}

void ChatSessionIndexScan::reconcileAgentFolder(const QString &agentId, const QString &folder)
{
    const QString indexPath = QDir(folder).filePath(ChatSessionDisk::indexFileName);
    // Taken before the index is read. If the index is replaced in between, the time is older than
    // the content, which opens some files needlessly but skips none.
    const std::optional<qint64> indexTime = ChatFileListing::modifiedNanoseconds(indexPath);
    ChatFileListing listing(folder);
    ChatSessionDisk::IndexRead read = ChatSessionDisk::readIndex(indexPath);
    QSet<QUuid> listedHere;
    listedHere.reserve(read.entries.size());
    m_entries.reserve(m_entries.size() + read.entries.size());
    m_positions.reserve(m_entries.size() + read.entries.size());
    for (const ChatSessionMetadata &entry : std::as_const(read.entries)) {
        put(entry);
        listedHere.insert(entry.id);
    }
    tellIfChatsListed();

    // A shared copy that costs nothing until a chat file changes the list. It is taken after the
    // index entries are in, so the comparison at the end sees only what the chat files changed.
    const QList<ChatSessionMetadata> before = m_entries;
    QList<ChatFileListing::File> toOpen = listing.take();
    // Written in the same tick as the index counts as newer: the clock may be coarser than two writes.
    toOpen.removeIf([&](const ChatFileListing::File &file) {
        // With the index at 1000, a listed file at 999 is skipped while one at 1000 or 1001 is
        // opened. Unlisted files are opened whatever their time, and without an index time all
        // are.
        return listedHere.contains(file.id) && indexTime && file.modifiedNanoseconds < *indexTime;
    });
    // Moved aside only once the folder is listed, which no change may disturb.
    const bool rewrite = read.damaged && setDamagedIndexAside(indexPath);
    // Opened in name order, as a listing sorted by name gives them.
    std::sort(toOpen.begin(), toOpen.end(),
              [](const ChatFileListing::File &a, const ChatFileListing::File &b) { return a.name < b.name; });
    for (const ChatFileListing::File &file : std::as_const(toOpen))
        adoptOrRefresh(folder, QDir(folder).filePath(QFile::decodeName(file.name)), file.id);
    // Comes after the chat files are read, so the new index holds the adopted and refreshed chats.
    // An index that was not damaged is left as it is, even when chats were adopted.
    if (rewrite)
        rewriteIndex(indexPath, agentId);
    if (m_entries != before)
        scanLog().info(QStringLiteral("index_reconciled"), {{QStringLiteral("agent"), agentId}});
}

bool ChatSessionIndexScan::setDamagedIndexAside(const QString &path)
{
    if (auto moved = AtomicJsonFile::moveAside(path); !moved) {
        scanLog().warning(QStringLiteral("index_move_aside_failed"), {{QStringLiteral("path"), path},
                                                                      {QStringLiteral("error"), moved.error()}});
        // Reported as corrupt so the store knows the bytes are still there, and false keeps the
        // callers from writing over them.
        m_corruptFiles.append(path);
        return false;
    }
    return true;
}

void ChatSessionIndexScan::adoptOrRefresh(const QString &folder, const QString &path, const QUuid &id)
{
    const ChatSessionDisk::SessionRead read = ChatSessionDisk::readSession(path);
    if (read.failure == ChatSessionDisk::ReadFailure::Undecodable) {
        scanLog().warning(QStringLiteral("session_decode_failed"), {{QStringLiteral("path"), path},
                                                                    {QStringLiteral("error"), read.error}});
        // A listed chat keeps its file until a save replaces it; an unlisted one is
        // moved aside at once, where its bytes stay and no start opens it again.
        if (knows(id) || !AtomicJsonFile::moveAside(path))
            m_corruptFiles.append(path);
        return;
    }
    // Other read failures end here without a log. A file whose inner id differs from the one in
    // its name is ignored, as its entry would lead to another file name.
    if (!read.session || read.session->id != id)
        return;
    // The file must be where the store looks for it.
    if (ChatSessionDisk::sessionsDirectory(m_orvaneBaseDir, read.session->agentId) != folder)
        return;
    put(ChatSessionMetadata::from(*read.session));
}

void ChatSessionIndexScan::rewriteIndex(const QString &path, const QString &agentId)
{
    // Made from the merged list rather than from what the old index held, or the chats just
    // adopted would be missing.
    const QByteArray bytes = ChatSessionDisk::encodeEntries(ChatSessionDisk::agentEntries(m_entries, agentId));
    if (auto written = ChatSessionDisk::writePrivateFile(path, bytes); !written)
        scanLog().warning(QStringLiteral("index_write_failed"), {{QStringLiteral("path"), path},
                                                                 {QStringLiteral("error"), written.error()}});
}
