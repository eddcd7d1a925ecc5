/*
 * Keeps the list of in-flight runs in one JSON file. `registerRun` and `removeRuns` start from
 * `read()`, which prefers the list of a failed write over the file, and end in `write()`. That
 * calls `tryWrite`, which first saves content it cannot decode and then replaces the file. A
 * failure leaves the list in `m_pending` and starts the timer, whose timeout calls `write()`
 * again; success clears the pending list, the attempt count and the timer.
 */
#include "Features/Chat/Services/InFlightRunStore.h"

#include "Features/Chat/ChatLog.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

InFlightRunStore::InFlightRunStore(QObject *parent)
    : InFlightRunStore(defaultFilePath(), parent)
{
}

InFlightRunStore::InFlightRunStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &InFlightRunStore::retryPendingWrite);
}

QString InFlightRunStore::defaultFilePath()
{
    return QDir(HomeDirectory::appDataDirectory()).filePath(QStringLiteral("chat-sessions/in-flight-runs.json"));
}

QList<PersistedInFlightRun> InFlightRunStore::read() const
{
    if (m_pending)
        return *m_pending;
    QFile file(m_filePath);
    // A file that cannot be opened, including one not yet created, reads as an empty list without
    // a log entry.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto decoded = PersistedInFlightRun::decodeList(file.readAll());
    if (decoded.isCorrupt)
        chatLog().warning(QStringLiteral("in_flight_runs_unreadable"), {{QStringLiteral("path"), m_filePath}});
    else if (decoded.skippedRecords > 0)
        chatLog().warning(QStringLiteral("in_flight_runs_skipped_records"),
                          {{QStringLiteral("count"), QString::number(decoded.skippedRecords)}});
    return decoded.records;
}

void InFlightRunStore::write(const QList<PersistedInFlightRun> &records)
{
    // `tryWrite` emits its signal before the pending state below is updated, so a directly
    // connected slot still sees the old `hasPendingWrite()`.
    if (tryWrite(records)) {
        // On a retry this destroys the very list `records` refers to, so `records` must not be
        // used after it.
        m_pending.reset();
        m_retryAttempt = 0;
        m_retryTimer->stop();
        return;
    }
    m_pending = records;
    scheduleRetry();
}

void InFlightRunStore::registerRun(const ChatRunState &run, const std::optional<QString> &agentEmoji)
{
    QList<PersistedInFlightRun> records = read();
    records.removeIf([&](const PersistedInFlightRun &record) { return record.msgId == run.identity.messageId; });
    records.append(PersistedInFlightRun::from(run, agentEmoji));
    write(records);
}

void InFlightRunStore::removeRuns(const QUuid &messageId)
{
    QList<PersistedInFlightRun> records = read();
    records.removeIf([&](const PersistedInFlightRun &record) { return record.msgId == messageId; });
    write(records);
}

void InFlightRunStore::setRetryDelays(const QList<int> &delaysMs)
{
    if (!delaysMs.isEmpty())
        m_retryDelaysMs = delaysMs;
}

bool InFlightRunStore::tryWrite(const QList<PersistedInFlightRun> &records)
{
    // Starts as an error, which stands unless the unreadable content was kept and the file was
    // then written.
    std::expected<void, QString> written = std::unexpected(QStringLiteral("Could not keep the unreadable content of %1").arg(m_filePath));
    if (keepUnreadableContent())
        written = AtomicJsonFile::writeBytes(m_filePath, PersistedInFlightRun::encodeList(records));
    if (written) {
        Q_EMIT writeSucceeded();
        return true;
    }
    chatLog().warning(QStringLiteral("in_flight_runs_write_failed"),
                      {{QStringLiteral("path"), m_filePath}, {QStringLiteral("error"), written.error()},
                       {QStringLiteral("attempt"), QString::number(m_retryAttempt + 1)}});
    Q_EMIT writeFailed(written.error());
    return false;
}

// Whatever the file holds that a write would drop is kept beside it first.
bool InFlightRunStore::keepUnreadableContent() const
{
    const AtomicJsonFile::ReadResult file = AtomicJsonFile::read(m_filePath);
    if (file.status == AtomicJsonFile::ReadStatus::Missing)
        return true;
    // A file that does not parse or holds something other than an array is moved aside whole; if
    // that fails, the false result stops `tryWrite` from replacing it.
    if (!file.ok() || !file.document.isArray())
        return AtomicJsonFile::moveAside(m_filePath).has_value();
    QJsonArray rejected;
    for (const QJsonValue &record : file.document.array()) {
        if (!PersistedInFlightRun::fromJson(record))
            rejected.append(record);
    }
    return rejected.isEmpty() || keepRejectedRecords(rejected);
}

// Appends to the ".rejected" array, once per record however often a write is retried.
bool InFlightRunStore::keepRejectedRecords(const QJsonArray &rejected) const
{
    const QString path = m_filePath + QStringLiteral(".rejected");
    const AtomicJsonFile::ReadResult existing = AtomicJsonFile::read(path);
    QJsonArray kept;
    if (existing.ok() && existing.document.isArray())
        kept = existing.document.array();
    else if (existing.status != AtomicJsonFile::ReadStatus::Missing && !AtomicJsonFile::moveAside(path))
        return false;
    // JSON values compare by content, so a retry after a failed main write adds nothing twice:
    // with A and B already kept, rejecting B and C gives A, B, C.
    for (const QJsonValue &record : rejected) {
        if (!kept.contains(record))
            kept.append(record);
    }
    const auto written = AtomicJsonFile::write(path, QJsonDocument(kept));
    if (written)
        chatLog().warning(QStringLiteral("in_flight_runs_records_rejected"),
                          {{QStringLiteral("count"), QString::number(rejected.size())}, {QStringLiteral("path"), path}});
    return written.has_value();
}

void InFlightRunStore::scheduleRetry()
{
    // Attempts 0 to 4 use the five default delays, 1000 to 30000 ms; from attempt 5 on the index
    // stays at 4, so 30000 ms repeats. The list must not be empty, which `setRetryDelays` ensures
    // by ignoring an empty one.
    const int delay = m_retryDelaysMs.at(std::min<qsizetype>(m_retryAttempt, m_retryDelaysMs.size() - 1));
    // Starting a running timer restarts it, so another failed change postpones the retry instead
    // of adding a second one.
    m_retryTimer->start(delay);
}

void InFlightRunStore::retryPendingWrite()
{
    if (!m_pending)
        return;
    ++m_retryAttempt;
    write(*m_pending);
}
