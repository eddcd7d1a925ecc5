#pragma once

#include "Core/Auth/SecretStore.h"

// Generic passwords of one service in the desktop's Secret Service. Each call
// waits for its job, so callers see the store as synchronous.
class KeychainSecretStore : public SecretStore
{
public:
    enum class Availability { Available, Unavailable };

    explicit KeychainSecretStore(const QString &service);

    std::optional<QString> read(const QString &account) override;
    void save(const QString &account, const QString &value) override;
    void remove(const QString &account) override;

    // Asks the Secret Service for one item; unavailable when no backend
    // answers (or none answers within the wait). `reason` says why.
    Availability probe(QString *reason);

private:
    QString m_service;
};
