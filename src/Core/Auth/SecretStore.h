#pragma once

#include <QString>
#include <optional>

// Text items kept by account name under one service. Failures are not
// reported: a failed read is a missing item.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual std::optional<QString> read(const QString &account) = 0;
    // Replaces the value in one step, so a failed write keeps the old one.
    virtual void save(const QString &account, const QString &value) = 0;
    virtual void remove(const QString &account) = 0;
};
