/*
 * Keeps one service's secrets as an object under the service's name in a JSON file that may hold
 * other entries too. Nothing is cached: read, save and remove load the file again, and a change
 * writes the whole root back so that other entries survive. A read treats an unusable file as
 * empty, while a write moves such a file aside first and gives up when that fails. Failures go to
 * the log and not to the caller of save or remove.
 */
#include "Core/Auth/FileSecretStore.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"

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
    // Returning here keeps the removal of an absent account from creating, rewriting or moving
    // aside the file.
    if (!items.contains(account))
        return;
    items.remove(account);
    storeServiceItems(items);
}

namespace {

// The file as a whole, or nothing when it is unreadable or the service's entry
// is not an object: writing the service's items into it would lose something.
std::optional<QJsonObject> readRoot(const QString &path, const QString &service)
{
    const AtomicJsonFile::ReadResult file = AtomicJsonFile::read(path);
    // A missing file is an empty root, so the first save can create it; no value is kept for
    // content that must not be overwritten.
    if (file.status == AtomicJsonFile::ReadStatus::Missing)
        return QJsonObject();
    if (!file.ok() || !file.document.isObject())
        return std::nullopt;
    const QJsonValue items = file.object().value(service);
    if (!items.isUndefined() && !items.isObject())
        return std::nullopt;
    return file.object();
}

} // namespace

QJsonObject FileSecretStore::loadServiceItems() const
{
    return readRoot(m_path, m_service).value_or(QJsonObject()).value(m_service).toObject();
}

void FileSecretStore::storeServiceItems(const QJsonObject &items)
{
    static const PhaseLog log("Auth");
    if (PrivateFiles::isSymbolicLink(m_path)) {
        log.warning(QStringLiteral("secret_file_refused"),
                    {{QStringLiteral("reason"), QStringLiteral("symbolic_link")}, {QStringLiteral("path"), m_path}});
        return;
    }
    std::optional<QJsonObject> root = readRoot(m_path, m_service);
    if (!root) {
        // Keep what an unreadable or strangely shaped file held rather than writing over it.
        const auto moved = AtomicJsonFile::moveAside(m_path);
        if (!moved) {
            log.warning(QStringLiteral("secret_file_move_aside_failed"), {{QStringLiteral("error"), moved.error()}});
            return;
        }
        root = QJsonObject();
    }
    // This replaces the service's whole entry, so `items` must be the full set and not just the
    // changed account.
    root->insert(m_service, items);
    if (const auto written = AtomicJsonFile::write(m_path, *root, AtomicJsonFile::Mode::OwnerOnly); !written)
        log.warning(QStringLiteral("secret_file_write_failed"), {{QStringLiteral("error"), written.error()}});
}
