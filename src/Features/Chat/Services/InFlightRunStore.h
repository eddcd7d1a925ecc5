#pragma once

#include "Features/Chat/Models/PersistedInFlightRun.h"

#include <QList>
#include <QObject>

#include <optional>

class QJsonArray;
class QTimer;

// The in-flight run file, "in-flight-runs.json" in the app's chat-sessions
// folder. Every change reads the list afresh, changes it and writes it whole.
// A write that fails is logged and retried; until it lands, reads see the list
// that should be on disk, so a later change never resurrects what the failed
// write removed. Nothing unreadable is dropped: a file that does not parse is
// moved aside, and records that do not decode are kept raw in a sibling
// "<file>.rejected" array before the write leaves them out.
class InFlightRunStore : public QObject
{
    Q_OBJECT

public:
    explicit InFlightRunStore(QObject *parent = nullptr);
    explicit InFlightRunStore(const QString &filePath, QObject *parent = nullptr);

    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    QList<PersistedInFlightRun> read() const;
    void write(const QList<PersistedInFlightRun> &records);
    // Adds the run's record, replacing (and moving to the end) an earlier one.
    void registerRun(const ChatRunState &run, const std::optional<QString> &agentEmoji);
    // Drops every record of the message; writes also when there was none.
    void removeRuns(const QUuid &messageId);

    bool hasPendingWrite() const { return m_pending.has_value(); }
    // Waits between write retries, in milliseconds; the last one repeats.
    void setRetryDelays(const QList<int> &delaysMs);

Q_SIGNALS:
    void writeFailed(const QString &error);
    void writeSucceeded();

private:
    bool tryWrite(const QList<PersistedInFlightRun> &records);
    // False when what could not be read could not be kept either.
    bool keepUnreadableContent() const;
    bool keepRejectedRecords(const QJsonArray &rejected) const;
    void scheduleRetry();
    void retryPendingWrite();

    QString m_filePath;
    std::optional<QList<PersistedInFlightRun>> m_pending;
    QList<int> m_retryDelaysMs{1000, 2000, 5000, 15000, 30000};
    int m_retryAttempt = 0;
    QTimer *m_retryTimer = nullptr;
};
