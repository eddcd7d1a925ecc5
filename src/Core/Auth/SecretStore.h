#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Text items kept by account name under one service. Failures are not
// reported: a failed read is a missing item.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual std::optional<QString> read(const QString &account) = 0;
    // The same read without waiting on the caller's thread. A store that
    // answers at once needs nothing more than read().
    virtual QCoro::Task<std::optional<QString>> readAsync(QString account) { co_return read(account); }
    // Replaces the value in one step, so a failed write keeps the old one.
    virtual void save(const QString &account, const QString &value) = 0;
    virtual void remove(const QString &account) = 0;
};
