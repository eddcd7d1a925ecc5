#include "Core/Auth/FileSecretStore.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QDir>
#include <QJsonValue>

FileSecretStore::FileSecretStore(const QString &service, const QString &path) : m_service(service), m_path(path) {}

QString FileSecretStore::defaultPath()
{
    return QDir(HomeDirectory::appDataDirectory()).filePath(QStringLiteral("secrets.json"));
}

std::optional<QString> FileSecretStore::read(const QString &account)
{
    const QJsonValue value = loadServiceItems().value(account);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void FileSecretStore::save(const QString &account, const QString &value)
{
    QJsonObject items = loadServiceItems();
    items.insert(account, value);
    storeServiceItems(items);
}

void FileSecretStore::remove(const QString &account)
{
    QJsonObject items = loadServiceItems();
    if (!items.contains(account))
        return;
    items.remove(account);
    storeServiceItems(items);
}

QJsonObject FileSecretStore::loadServiceItems() const
{
    const AtomicJsonFile::ReadResult file = AtomicJsonFile::read(m_path);
    if (!file.ok())
        return {};
    return file.object().value(m_service).toObject();
}

void FileSecretStore::storeServiceItems(const QJsonObject &items)
{
    static const PhaseLog log("Auth");
    AtomicJsonFile::ReadResult file = AtomicJsonFile::read(m_path);
    if (file.status == AtomicJsonFile::ReadStatus::Corrupt) {
        // Keep what an unreadable file held rather than writing over it.
        if (const auto moved = AtomicJsonFile::moveAside(m_path); !moved)
            log.warning(QStringLiteral("secret_file_move_aside_failed"), {{QStringLiteral("error"), moved.error()}});
        file = {};
    }
    QJsonObject root = file.ok() ? file.object() : QJsonObject();
    root.insert(m_service, items);
    if (const auto written = AtomicJsonFile::write(m_path, root, AtomicJsonFile::Mode::OwnerOnly); !written)
        log.warning(QStringLiteral("secret_file_write_failed"), {{QStringLiteral("error"), written.error()}});
}
