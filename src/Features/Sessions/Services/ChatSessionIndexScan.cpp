#include "Features/Sessions/Services/ChatSessionIndexScan.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/PhaseLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
qint64 modificationNanoseconds(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// A plain stat: QFileInfo's local-time dates are slower.
std::optional<qint64> modifiedNanoseconds(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return modificationNanoseconds(status);
}

struct ScannedChatFile
{
    QByteArray name;
    QUuid id;
};

// The id a "*.json" file name gives. Only an ASCII name can hold one, so its
// bytes are the name's text, and they sort as it does.
std::optional<QUuid> chatFileId(QByteArrayView name)
{
    const QByteArrayView stem = name.chopped(5);
    if (std::any_of(stem.cbegin(), stem.cend(), [](char ch) { return uchar(ch) >= 0x80; }))
        return std::nullopt;
    return ChatSessionCoding::uuidFromText(QString::fromLatin1(stem));
}

// The chat files of a folder, as QDir lists "*.json" files (any case, no
// hidden ones, links followed, broken ones left out), that `isUpToDate` does
// not take as they are: one pass with a stat relative to the folder per file,
// so ten thousand chats build no path and no QFileInfo.
template <typename UpToDate>
QList<ScannedChatFile> chatFilesToOpen(const QString &folder, const UpToDate &isUpToDate)
{
    QList<ScannedChatFile> files;
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return files;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArrayView name(entry->d_name);
        if (name.startsWith('.') || name.size() < 5 || qstrnicmp(name.data() + name.size() - 5, ".json", 5) != 0)
            continue;
        const auto id = chatFileId(name);
        if (!id)
            continue;
        struct stat status;
        if (::fstatat(::dirfd(directory), entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (!isUpToDate(*id, modificationNanoseconds(status)))
            files.append({name.toByteArray(), *id});
    }
    ::closedir(directory);
    return files;
}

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
    m_chatsListed = std::move(chatsListed);
    readLegacyIndex();
    tellIfChatsListed();
    for (const QString &agentId : agentIds()) {
        if (const auto folder = ChatSessionDisk::sessionsDirectory(m_orvaneBaseDir, agentId))
            reconcileAgentFolder(agentId, *folder);
    }
    m_views = ChatSessionIndexViews::of(m_entries);
}

bool ChatSessionIndexScan::holdsChatWithMessages() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [](const ChatSessionMetadata &entry) { return entry.messageCount > 0; });
}

void ChatSessionIndexScan::tellIfChatsListed()
{
    if (!m_chatsListed || m_entries.isEmpty())
        return;
    std::exchange(m_chatsListed, {})(holdsChatWithMessages());
}

void ChatSessionIndexScan::put(const ChatSessionMetadata &entry)
{
    if (auto found = m_positions.constFind(entry.id); found != m_positions.cend()) {
        m_entries[*found] = entry;
        return;
    }
    m_positions.insert(entry.id, m_entries.size());
    m_entries.append(entry);
}

QStringList ChatSessionIndexScan::agentIds() const
{
    QSet<QString> ids;
    for (const ChatSessionMetadata &entry : m_entries)
        ids.insert(entry.agentId);
    const QString prefix = QStringLiteral("workspace-");
    const QStringList names = QDir(m_orvaneBaseDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name == QLatin1String("workspace"))
            ids.insert(QStringLiteral("main"));
        else if (name.startsWith(prefix) && name.size() > prefix.size())
            ids.insert(name.mid(prefix.size()));
    }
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
    if (!read.damaged || !setDamagedIndexAside(path))
        return;
    const QStringList files = QDir(m_legacyBaseDir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    QList<ChatSessionMetadata> repaired = read.entries;
    for (const QString &name : files) {
        const auto id = ChatSessionCoding::uuidFromText(QFileInfo(name).completeBaseName());
        if (!id || knows(*id))
            continue;
        const auto session = ChatSessionDisk::readSession(QDir(m_legacyBaseDir).filePath(name)).session;
        if (!session || session->id != *id)
            continue;
        put(ChatSessionMetadata::from(*session));
        repaired.append(ChatSessionMetadata::from(*session));
    }
    if (auto written = ChatSessionDisk::writePrivateFile(path, ChatSessionDisk::encodeEntries(repaired)); !written)
        scanLog().warning(QStringLiteral("index_write_failed"), {{QStringLiteral("path"), path},
                                                                 {QStringLiteral("error"), written.error()}});
}

void ChatSessionIndexScan::reconcileAgentFolder(const QString &agentId, const QString &folder)
{
    const QString indexPath = QDir(folder).filePath(ChatSessionDisk::indexFileName);
    const std::optional<qint64> indexTime = modifiedNanoseconds(indexPath);
    ChatSessionDisk::IndexRead read = ChatSessionDisk::readIndex(indexPath);
    const bool rewrite = read.damaged && setDamagedIndexAside(indexPath);
    QSet<QUuid> listedHere;
    listedHere.reserve(read.entries.size());
    m_entries.reserve(m_entries.size() + read.entries.size());
    m_positions.reserve(m_entries.size() + read.entries.size());
    for (const ChatSessionMetadata &entry : std::as_const(read.entries)) {
        put(entry);
        listedHere.insert(entry.id);
    }
    tellIfChatsListed();

    const QList<ChatSessionMetadata> before = m_entries;
    // Written in the same tick as the index counts as newer: the clock may be coarser than two writes.
    QList<ScannedChatFile> toOpen = chatFilesToOpen(folder, [&](const QUuid &id, qint64 modified) {
        return listedHere.contains(id) && indexTime && modified < *indexTime;
    });
    // Opened in name order, as a listing sorted by name gives them.
    std::sort(toOpen.begin(), toOpen.end(),
              [](const ScannedChatFile &a, const ScannedChatFile &b) { return a.name < b.name; });
    for (const ScannedChatFile &file : std::as_const(toOpen))
        adoptOrRefresh(folder, QDir(folder).filePath(QFile::decodeName(file.name)), file.id);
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
    if (!read.session || read.session->id != id)
        return;
    // The file must be where the store looks for it.
    if (ChatSessionDisk::sessionsDirectory(m_orvaneBaseDir, read.session->agentId) != folder)
        return;
    put(ChatSessionMetadata::from(*read.session));
}

void ChatSessionIndexScan::rewriteIndex(const QString &path, const QString &agentId)
{
    const QByteArray bytes = ChatSessionDisk::encodeEntries(ChatSessionDisk::agentEntries(m_entries, agentId));
    if (auto written = ChatSessionDisk::writePrivateFile(path, bytes); !written)
        scanLog().warning(QStringLiteral("index_write_failed"), {{QStringLiteral("path"), path},
                                                                 {QStringLiteral("error"), written.error()}});
}
