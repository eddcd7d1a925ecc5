#pragma once

#include "Core/Auth/SecretStore.h"

// Generic passwords of one service in the desktop's Secret Service. The plain
// calls wait for their job in a nested event loop; the asynchronous ones
// (used at start, before the first frame) never do.
class KeychainSecretStore : public SecretStore
{
public:
    enum class Availability { Available, Unavailable };

    explicit KeychainSecretStore(const QString &service);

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
    QString m_service;
};
