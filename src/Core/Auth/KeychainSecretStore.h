#pragma once

#include "Core/Auth/SecretStore.h"

#include <QHash>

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
class KeychainSecretStore : public SecretStore
{
public:
    enum class Availability { Available, Unavailable };
    // Hands a job to the Secret Service; tests stand in for it.
    using JobStarter = std::function<void(QKeychain::Job &)>;

    static constexpr std::chrono::milliseconds defaultAnswerWait{5'000};

    explicit KeychainSecretStore(const QString &service, std::chrono::milliseconds answerWait = defaultAnswerWait,
                                 JobStarter starter = {});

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

    void change(const QString &account, std::optional<QString> value, QKeychain::Job *job);
    void start(QKeychain::Job &job) const;

    QString m_service;
    std::chrono::milliseconds m_answerWait;
    JobStarter m_starter;
    // Shared with the jobs under way, which may finish after the store is gone.
    std::shared_ptr<PendingChanges> m_pending = std::make_shared<PendingChanges>();
    quint64 m_lastJob = 0;
};
