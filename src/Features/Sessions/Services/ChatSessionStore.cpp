#include "Features/Sessions/Services/ChatSessionStore.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Models/ChatSessionSearch.h"
#include "Features/Sessions/Services/SaveDebounceScheduler.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QSignalBlocker>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>

namespace {

const QLoggingCategory &storeLog()
{
    return PhaseLog::categoryFor("ChatSessionStore");
}

const QLoggingCategory &perfLog()
{
    return PhaseLog::categoryFor("SessionSwitchPerformance");
}

const QString indexFileName = QStringLiteral("index.json");

QString sessionFileName(const QUuid &id)
{
    return ChatSessionCoding::uuidText(id) + QStringLiteral(".json");
}

QString elapsedText(const QElapsedTimer &clock)
{
    return QString::asprintf("%.1f", static_cast<double>(clock.nsecsElapsed()) / 1.0e6);
}

QByteArray encodeEntries(const QList<ChatSessionMetadata> &entries)
{
    QJsonArray array;
    for (const ChatSessionMetadata &entry : entries)
        array.append(entry.toJson());
    return ChatSessionCoding::encode(array);
}

enum class SessionReadFailure { Unreadable, Undecodable };

struct SessionRead
{
    std::optional<ChatSession> session;
    std::optional<SessionReadFailure> failure;
    QString error;
};

// Pure file work, safe on a worker thread.
SessionRead readSessionFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, SessionReadFailure::Unreadable, file.errorString()};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, SessionReadFailure::Undecodable, parseError.errorString()};
    auto session = ChatSession::fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
    if (!session)
        return {std::nullopt, SessionReadFailure::Undecodable, session.error()};
    return {std::move(*session), std::nullopt, {}};
}

// A direct save wins on every field it changed; a pending debounced copy
// keeps what only it changed (typically newer messages under a rename or pin).
ChatSession absorbPendingChanges(ChatSession direct, const ChatSession &pending, const ChatSession &base)
{
    auto take = [&](auto member) {
        if (direct.*member == base.*member && pending.*member != base.*member)
            direct.*member = pending.*member;
    };
    take(&ChatSession::agentId);
    take(&ChatSession::title);
    take(&ChatSession::createdAt);
    take(&ChatSession::updatedAt);
    take(&ChatSession::messages);
    take(&ChatSession::isPinned);
    take(&ChatSession::isArchived);
    take(&ChatSession::projectId);
    take(&ChatSession::projectRoot);
    take(&ChatSession::projectDisplayName);
    take(&ChatSession::gatewaySessionId);
    return direct;
}

} // namespace

ChatSessionStore::ChatSessionStore(QObject *parent)
    : ChatSessionStore(std::make_unique<TimerSaveDebounceScheduler>(), parent)
{
}

ChatSessionStore::ChatSessionStore(std::unique_ptr<SaveDebounceScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_legacyBaseDir(QDir(HomeDirectory::appDataDirectory()).filePath(QStringLiteral("chat-sessions")))
    , m_legacyIndexURL(QDir(m_legacyBaseDir).filePath(indexFileName))
    , m_orvaneBaseDir(HomeDirectory::orvaneDirectory())
    , m_scheduler(std::move(scheduler))
{
    QDir().mkpath(m_legacyBaseDir);
    loadIndex();
}

// Quitting must not lose the last half second of changes, often a just-finished reply.
ChatSessionStore::~ChatSessionStore()
{
    // Nobody should react to a store that is going away.
    const QSignalBlocker quiet(this);
    while (!m_saveDebouncers.empty()) {
        auto pending = m_saveDebouncers.begin();
        ChatSession session = std::move(pending->second.session);
        m_saveDebouncers.erase(pending);
        writeSession(std::move(session));
    }
}

bool ChatSessionStore::isSafeAgentId(const QString &agentId)
{
    if (agentId.isEmpty() || agentId == QLatin1String(".") || agentId == QLatin1String(".."))
        return false;
    // "workspace-" plus the id must stay one file name.
    if (agentId.toUtf8().size() > 245)
        return false;
    return std::none_of(agentId.cbegin(), agentId.cend(), [](QChar ch) {
        return ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20 || ch.unicode() == 0x7f;
    });
}

std::optional<QString> ChatSessionStore::sessionsDirectory(const QString &agentId) const
{
    if (!isSafeAgentId(agentId))
        return std::nullopt;
    const QString workspace = agentId == QLatin1String("main") ? QStringLiteral("workspace")
                                                                : QStringLiteral("workspace-") + agentId;
    return QDir(m_orvaneBaseDir).filePath(workspace + QStringLiteral("/.sessions"));
}

void ChatSessionStore::setIndex(QList<ChatSessionMetadata> index)
{
    if (m_index == index)
        return;
    m_index = std::move(index);
    emit indexChanged();
}

// ---- Index ----

void ChatSessionStore::loadIndex()
{
    QList<ChatSessionMetadata> merged;
    QHash<QUuid, qsizetype> positions;
    auto put = [&](const ChatSessionMetadata &entry) {
        if (auto found = positions.constFind(entry.id); found != positions.cend()) {
            merged[*found] = entry;
            return;
        }
        positions.insert(entry.id, merged.size());
        merged.append(entry);
    };

    for (const ChatSessionMetadata &entry : readRepairedIndex(m_legacyBaseDir))
        put(entry);

    QSet<QString> agentIds = discoverAgentIdsFromWorkspaces();
    for (const ChatSessionMetadata &entry : std::as_const(merged))
        agentIds.insert(entry.agentId);
    QStringList orderedAgents(agentIds.cbegin(), agentIds.cend());
    orderedAgents.sort();
    for (const QString &agentId : std::as_const(orderedAgents)) {
        const auto folder = sessionsDirectory(agentId);
        if (!folder)
            continue;
        for (const ChatSessionMetadata &entry : readRepairedIndex(*folder))
            put(entry);
    }
    setIndex(std::move(merged));
}

ChatSessionStore::IndexFileRead ChatSessionStore::readIndex(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        const QString reason = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                           : QStringLiteral("not an array");
        qCCritical(storeLog(), "Failed to decode index at %s: %s", qPrintable(path), qPrintable(reason));
        return {{}, true};
    }
    // Entry by entry, so one bad entry does not hide the others.
    IndexFileRead read;
    const QJsonArray array = document.array();
    for (qsizetype position = 0; position < array.size(); ++position) {
        auto entry = ChatSessionMetadata::fromJson(array.at(position));
        if (!entry) {
            qCCritical(storeLog(), "Failed to decode index at %s: entry %lld: %s", qPrintable(path),
                       static_cast<long long>(position), qPrintable(entry.error()));
            read.damaged = true;
            continue;
        }
        read.entries.append(std::move(*entry));
    }
    return read;
}

// A damaged index is kept aside, completed from the chat files beside it and
// written again, so no chat disappears from the lists.
QList<ChatSessionMetadata> ChatSessionStore::readRepairedIndex(const QString &folder)
{
    const QString path = QDir(folder).filePath(indexFileName);
    IndexFileRead read = readIndex(path);
    if (!read.damaged)
        return read.entries;

    if (auto moved = AtomicJsonFile::moveAside(path); !moved) {
        // Without a copy aside the damaged file is left as it is, never overwritten.
        qCCritical(storeLog(), "Failed to move damaged index aside at %s: %s", qPrintable(path), qPrintable(moved.error()));
        m_corruptFiles.insert(path);
        return read.entries;
    }
    QSet<QUuid> known;
    for (const ChatSessionMetadata &entry : std::as_const(read.entries))
        known.insert(entry.id);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const auto id = ChatSessionCoding::uuidFromText(QFileInfo(name).completeBaseName());
        if (!id || known.contains(*id))
            continue;
        const SessionRead session = readSessionFile(QDir(folder).filePath(name));
        if (!session.session || session.session->id != *id)
            continue;
        read.entries.append(ChatSessionMetadata::from(*session.session));
        known.insert(*id);
    }
    if (auto failure = writeFile(path, encodeEntries(read.entries)))
        qCCritical(storeLog(), "Failed to write index for %s: %s", qPrintable(path), qPrintable(*failure));
    return read.entries;
}

QSet<QString> ChatSessionStore::discoverAgentIdsFromWorkspaces() const
{
    QSet<QString> ids;
    const QString prefix = QStringLiteral("workspace-");
    const QStringList names = QDir(m_orvaneBaseDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name == QLatin1String("workspace"))
            ids.insert(QStringLiteral("main"));
        else if (name.startsWith(prefix) && name.size() > prefix.size())
            ids.insert(name.mid(prefix.size()));
    }
    return ids;
}

std::optional<QString> ChatSessionStore::writeFile(const QString &path, const QByteArray &bytes)
{
    if (m_corruptFiles.contains(path)) {
        // Stays marked until it is safely aside, so a failed move never lets a later write through.
        if (QFile::exists(path)) {
            if (auto moved = AtomicJsonFile::moveAside(path); !moved)
                return moved.error();
        }
        m_corruptFiles.remove(path);
    }
    if (auto written = AtomicJsonFile::writeBytes(path, bytes); !written)
        return written.error();
    return std::nullopt;
}

void ChatSessionStore::writeIndex(const QString &agentId)
{
    const auto folder = sessionsDirectory(agentId);
    if (!folder) {
        qCCritical(storeLog(), "Failed to write index for %s: %s", qPrintable(agentId), "unsafe agent id");
        return;
    }
    QList<ChatSessionMetadata> entries;
    for (const ChatSessionMetadata &entry : std::as_const(m_index)) {
        if (entry.agentId == agentId)
            entries.append(entry);
    }
    if (auto failure = writeFile(QDir(*folder).filePath(indexFileName), encodeEntries(entries)))
        qCCritical(storeLog(), "Failed to write index for %s: %s", qPrintable(agentId), qPrintable(*failure));
}

void ChatSessionStore::writeLegacyIndex()
{
    if (auto failure = writeFile(m_legacyIndexURL, encodeEntries(m_index)))
        qCCritical(storeLog(), "Failed to write legacy index: %s", qPrintable(*failure));
}

// ---- Loading ----

std::optional<QString> ChatSessionStore::sessionURL(const QUuid &id) const
{
    const auto entry = std::find_if(m_index.cbegin(), m_index.cend(),
                                    [&](const ChatSessionMetadata &candidate) { return candidate.id == id; });
    std::optional<QString> workspacePath;
    if (entry != m_index.cend()) {
        if (const auto folder = sessionsDirectory(entry->agentId)) {
            workspacePath = QDir(*folder).filePath(sessionFileName(id));
            if (QFile::exists(*workspacePath))
                return workspacePath;
        }
    }
    const QString legacyPath = QDir(m_legacyBaseDir).filePath(sessionFileName(id));
    if (QFile::exists(legacyPath))
        return legacyPath;
    return workspacePath;
}

std::optional<ChatSession> ChatSessionStore::decodeSessionFile(const QUuid &id, const QString &path)
{
    SessionRead read = readSessionFile(path);
    if (read.failure == SessionReadFailure::Undecodable) {
        qCCritical(storeLog(), "Failed to decode session %s: %s", qPrintable(ChatSessionCoding::uuidText(id)),
                   qPrintable(read.error));
        m_corruptFiles.insert(path);
    }
    return std::move(read.session);
}

std::optional<ChatSession> ChatSessionStore::loadSession(const QUuid &id)
{
    if (auto cached = m_sessionCache.constFind(id); cached != m_sessionCache.cend()) {
        touchCache(id);
        return *cached;
    }
    const auto path = sessionURL(id);
    if (!path)
        return std::nullopt;
    auto session = decodeSessionFile(id, *path);
    if (session)
        insertCache(id, *session);
    return session;
}

QCoro::Task<std::optional<ChatSession>> ChatSessionStore::loadSessionAsync(QUuid id)
{
    QElapsedTimer clock;
    clock.start();
    const QString idText = ChatSessionCoding::uuidText(id);
    if (auto cached = m_sessionCache.constFind(id); cached != m_sessionCache.cend()) {
        touchCache(id);
        qCInfo(perfLog(), "loadSessionAsync finish source=cache session=%s messages=%lld elapsed_ms=%s",
               qPrintable(idText), static_cast<long long>(cached->messages.size()), qPrintable(elapsedText(clock)));
        co_return *cached;
    }
    const auto path = sessionURL(id);
    if (!path) {
        qCInfo(perfLog(), "loadSessionAsync finish source=missing_url session=%s elapsed_ms=%s", qPrintable(idText),
               qPrintable(elapsedText(clock)));
        co_return std::nullopt;
    }
    qCInfo(perfLog(), "loadSessionAsync start session=%s", qPrintable(idText));

    const quint64 revisionAtStart = m_revisions.value(id);
    QPointer<ChatSessionStore> self(this);
    const QString file = *path;
    QFuture<SessionRead> reading = QtConcurrent::run(readSessionFile, file);
    SessionRead read = co_await reading;
    if (!self)
        co_return std::nullopt;

    std::optional<ChatSession> result;
    if (m_revisions.value(id) != revisionAtStart) {
        // Saved or deleted meanwhile: what is in memory now is newer than what was read.
        result = cachedSession(id);
    } else if (read.session) {
        insertCache(id, *read.session);
        result = std::move(read.session);
    } else if (read.failure == SessionReadFailure::Undecodable) {
        qCCritical(storeLog(), "Failed to decode session %s: %s", qPrintable(idText), qPrintable(read.error));
        m_corruptFiles.insert(*path);
    }
    qCInfo(perfLog(), "loadSessionAsync finish source=disk session=%s messages=%lld elapsed_ms=%s", qPrintable(idText),
           static_cast<long long>(result ? result->messages.size() : 0), qPrintable(elapsedText(clock)));
    co_return result;
}

std::optional<ChatSession> ChatSessionStore::cachedSession(const QUuid &id) const
{
    if (auto cached = m_sessionCache.constFind(id); cached != m_sessionCache.cend())
        return *cached;
    return std::nullopt;
}

// ---- Cache ----

void ChatSessionStore::touchCache(const QUuid &id)
{
    m_cacheOrder.removeOne(id);
    m_cacheOrder.append(id);
}

void ChatSessionStore::insertCache(const QUuid &id, const ChatSession &session)
{
    m_sessionCache.insert(id, session);
    touchCache(id);
    while (m_cacheOrder.size() > cacheCapacity)
        m_sessionCache.remove(m_cacheOrder.takeFirst());
}

void ChatSessionStore::removeFromCache(const QUuid &id)
{
    m_sessionCache.remove(id);
    m_cacheOrder.removeOne(id);
}

// ---- Saving ----

void ChatSessionStore::saveSession(const ChatSession &session)
{
    auto pending = m_saveDebouncers.find(session.id);
    if (pending == m_saveDebouncers.end()) {
        writeSession(session);
        return;
    }
    // The pending copy must not undo this save when its delay ends.
    const ChatSession pendingCopy = std::move(pending->second.session);
    m_saveDebouncers.erase(pending);
    const auto base = cachedSession(session.id);
    writeSession(base ? absorbPendingChanges(session, pendingCopy, *base) : session);
}

void ChatSessionStore::writeSession(ChatSession session)
{
    const QString idText = ChatSessionCoding::uuidText(session.id);
    if (!session.gatewaySessionId) {
        if (auto remembered = m_pendingGatewaySessionIds.constFind(session.id); remembered != m_pendingGatewaySessionIds.cend())
            session.gatewaySessionId = *remembered;
    }
    if (session.gatewaySessionId && !session.gatewaySessionId->isEmpty())
        m_pendingGatewaySessionIds.insert(session.id, *session.gatewaySessionId);

    const auto folder = sessionsDirectory(session.agentId);
    if (!folder) {
        qCCritical(storeLog(), "Failed to save session %s: %s", qPrintable(idText), "unsafe agent id");
        return;
    }
    const QString path = QDir(*folder).filePath(sessionFileName(session.id));
    if (auto failure = writeFile(path, ChatSessionCoding::encode(session.toJson()))) {
        qCCritical(storeLog(), "Failed to save session %s: %s", qPrintable(idText), qPrintable(*failure));
        return;
    }

    ++m_revisions[session.id];
    insertCache(session.id, session);
    QList<ChatSessionMetadata> index = m_index;
    const ChatSessionMetadata entry = ChatSessionMetadata::from(session);
    const auto existing = std::find_if(index.begin(), index.end(),
                                       [&](const ChatSessionMetadata &candidate) { return candidate.id == session.id; });
    if (existing != index.end())
        *existing = entry;
    else
        index.append(entry);
    m_index = std::move(index);
    writeIndex(session.agentId);
    emit indexChanged();
}

void ChatSessionStore::saveSessionDebounced(const ChatSession &session, double delaySeconds)
{
    cancelPendingSave(session.id);
    const double seconds = std::isfinite(delaySeconds) && delaySeconds > 0 ? delaySeconds : 0.0;
    const auto delay = std::chrono::milliseconds(std::llround(seconds * 1000.0));
    PendingSave pending;
    pending.session = session;
    pending.handle = m_scheduler->schedule(delay, [this, id = session.id] { firePendingSave(id); });
    m_saveDebouncers[session.id] = std::move(pending);
}

void ChatSessionStore::firePendingSave(const QUuid &id)
{
    auto pending = m_saveDebouncers.find(id);
    if (pending == m_saveDebouncers.end())
        return;
    ChatSession session = std::move(pending->second.session);
    // The handle may be the timer whose signal is running right now.
    pending->second.handle.release()->deleteLater();
    m_saveDebouncers.erase(pending);
    writeSession(std::move(session));
}

void ChatSessionStore::cancelPendingSave(const QUuid &id)
{
    m_saveDebouncers.erase(id);
}

void ChatSessionStore::flush(const QUuid &id, const std::optional<ChatSession> &current)
{
    cancelPendingSave(id);
    if (current)
        writeSession(*current);
}

// ---- Deleting ----

void ChatSessionStore::deleteSessionFilesAndCache(const QUuid &id)
{
    cancelPendingSave(id);
    m_pendingGatewaySessionIds.remove(id);
    removeFromCache(id);
    ++m_revisions[id];
    if (const auto path = sessionURL(id))
        QFile::remove(*path);
    QFile::remove(QDir(m_legacyBaseDir).filePath(sessionFileName(id)));
}

void ChatSessionStore::deleteSession(const QUuid &id)
{
    QStringList agents;
    for (const ChatSessionMetadata &entry : std::as_const(m_index)) {
        if (entry.id == id && !agents.contains(entry.agentId))
            agents.append(entry.agentId);
    }
    deleteSessionFilesAndCache(id);
    QList<ChatSessionMetadata> index = m_index;
    index.removeIf([&](const ChatSessionMetadata &entry) { return entry.id == id; });
    m_index = std::move(index);
    for (const QString &agentId : std::as_const(agents))
        writeIndex(agentId);
    writeLegacyIndex();
    emit indexChanged();
}

QList<QUuid> ChatSessionStore::deleteSessions(const QString &agentId, const QString &projectId)
{
    QList<QUuid> ids;
    for (const ChatSessionMetadata &entry : std::as_const(m_index)) {
        if (entry.agentId == agentId && entry.projectId == projectId && !ids.contains(entry.id))
            ids.append(entry.id);
    }
    if (ids.isEmpty())
        return ids;
    for (const QUuid &id : std::as_const(ids))
        deleteSessionFilesAndCache(id);
    QList<ChatSessionMetadata> index = m_index;
    index.removeIf([&](const ChatSessionMetadata &entry) { return ids.contains(entry.id); });
    m_index = std::move(index);
    writeIndex(agentId);
    writeLegacyIndex();
    emit indexChanged();
    return ids;
}

// ---- Queries ----

QList<ChatSessionMetadata> ChatSessionStore::sessions(const QString &agentId, bool includeArchived) const
{
    QList<ChatSessionMetadata> entries;
    for (const ChatSessionMetadata &entry : m_index) {
        if (entry.agentId == agentId)
            entries.append(entry);
    }
    return ChatSessionSearch::search(entries, QString(), includeArchived, ChatSessionListFilter::Active);
}

std::optional<QString> ChatSessionStore::gatewaySessionId(const QUuid &id)
{
    if (auto remembered = m_pendingGatewaySessionIds.constFind(id);
        remembered != m_pendingGatewaySessionIds.cend() && !remembered->isEmpty())
        return *remembered;
    if (auto session = loadSession(id))
        return session->gatewaySessionId;
    return std::nullopt;
}

void ChatSessionStore::recordGatewaySessionId(const QString &gatewaySessionId, const QUuid &id)
{
    const QString trimmed = gatewaySessionId.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxGatewaySessionIdLength)
        return;
    m_pendingGatewaySessionIds.insert(id, trimmed);
    auto session = loadSession(id);
    if (!session || session->gatewaySessionId == trimmed)
        return;
    session->gatewaySessionId = trimmed;
    saveSession(*session);
}
