#pragma once

#include "Core/Auth/SecretStore.h"

#include <QCoroTimer>

#include <chrono>
#include <memory>

// Answers reads only on a later turn of the event loop, as the Secret Service
// does, and counts the reads that would have had to wait in place (the
// Secret Service's nested event loop).
class DeferredSecretStore : public SecretStore
{
public:
    explicit DeferredSecretStore(std::shared_ptr<SecretStore> inner) : m_inner(std::move(inner)) {}

    int blockingReads = 0;
    int readsUnderWay = 0;

    std::optional<QString> read(const QString &account) override
    {
        ++blockingReads;
        return m_inner->read(account);
    }
    QCoro::Task<std::optional<QString>> readAsync(QString account) override
    {
        ++readsUnderWay;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --readsUnderWay;
        co_return m_inner->read(account);
    }
    void remove(const QString &account) override { m_inner->remove(account); }
    void save(const QString &account, const QString &value) override { m_inner->save(account, value); }

private:
    std::shared_ptr<SecretStore> m_inner;
};
