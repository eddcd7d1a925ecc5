#pragma once

#include "Core/Auth/SecretStore.h"

#include <QJsonObject>

// Secrets of one service in a JSON file readable only by the owner (0600):
// the store used where no Secret Service answers.
class FileSecretStore : public SecretStore
{
public:
    FileSecretStore(const QString &service, const QString &path);

    std::optional<QString> read(const QString &account) override;
    void save(const QString &account, const QString &value) override;
    void remove(const QString &account) override;

    QString path() const { return m_path; }

    static QString defaultPath();

private:
    QJsonObject loadServiceItems() const;
    void storeServiceItems(const QJsonObject &items);

    QString m_service;
    QString m_path;
};
