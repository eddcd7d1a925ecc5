#pragma once

#include "Core/Auth/SecretStore.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace QKeychain {
class Job;
}

// Generic passwords of one service in the desktop's Secret Service. Writes
// and removals never wait: the value stays readable here until the Secret
// Service has taken it, which may be long after a prompt of its own (a new
// keyring's password). The plain reads wait for their job in a nested event
// loop, for at most the answer wait; the asynchronous ones, which are the
// only ones the app makes (the sign-in keeps what they read), never do. A job the wait gave up on runs on and
// goes once it has its answer, never before.
//
// With a home key every item's key carries it, so the homes of one desktop
// session keep their own sign-in. Items written before keys had a home are
// taken over by the first home that finds none of its own: when the old
// "access_token" is there, every old item named in `unscopedAccounts` is
// written under the home's key and then removed.
class KeychainSecretStore : public SecretStore
{
public:
    enum class Availability { Available, Unavailable };
    // Hands a job to the Secret Service; tests stand in for it.
    using JobStarter = std::function<void(QKeychain::Job &)>;

    static constexpr std::chrono::milliseconds defaultAnswerWait{5'000};

    struct HomeScope
    {
        QString key;
        QStringList unscopedAccounts;
    };

    explicit KeychainSecretStore(const QString &service, std::chrono::milliseconds answerWait = defaultAnswerWait,
                                 JobStarter starter = {}, HomeScope scope = {});

    std::optional<QString> read(const QString &account) override;
    QCoro::Task<std::optional<QString>> readAsync(QString account) override;
    void save(const QString &account, const QString &value) override;
    void remove(const QString &account) override;

    // Asks the Secret Service for one item; unavailable when no backend
    // answers (or none answers within the wait). `reason` says why.
    Availability probe(QString *reason);

    struct ProbeResult
    {
        Availability availability = Availability::Unavailable;
        QString reason;
    };
    QCoro::Task<ProbeResult> probeAsync();

private:
    // The value of a write (none for a removal) the Secret Service has not
    // confirmed yet, and the job that carries it.
    struct PendingChange
    {
        quint64 job = 0;
        std::optional<QString> value;
    };
    using PendingChanges = QHash<QString, PendingChange>;

    // What one read answered; `missing` only when the item is surely absent
    // (no answer, or an error, says nothing about it).
    struct Answer
    {
        bool missing = false;
        std::optional<QString> value;
    };
    Answer readEntry(const QString &key);
    QCoro::Task<Answer> readEntryAsync(QString key);
    QString entryKey(const QString &account) const;
    bool mayHoldUnscopedItems() const;
    QCoro::Task<void> adoptUnscopedItems();
    void moveUnscopedItem(const QString &account, const QString &value);

    void change(const QString &account, std::optional<QString> value, QKeychain::Job *job);
    void start(QKeychain::Job &job) const;

    QString m_service;
    std::chrono::milliseconds m_answerWait;
    JobStarter m_starter;
    HomeScope m_scope;
    bool m_unscopedItemsChecked = false;
    // Shared with the jobs under way, which may finish after the store is gone.
    std::shared_ptr<PendingChanges> m_pending = std::make_shared<PendingChanges>();
    quint64 m_lastJob = 0;
};
