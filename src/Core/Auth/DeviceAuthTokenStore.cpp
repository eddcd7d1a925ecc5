/*
 * Keeps the gateway's tokens in one JSON file that belongs to a single device id. Saving and
 * clearing both read the whole file, change the entry of one role and write the whole file back.
 * Both turn away a symbolic link first, because the reading step does not check for one. Loading
 * tells an absent file from a damaged one, and the two operations treat damage differently: saving
 * moves the file aside and goes on, clearing leaves it untouched. Failures end up in the log, not
 * with the caller.
 */
#include "DeviceAuthTokenStore.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/JsonFieldReaders.h"
#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <limits>

namespace {

const PhaseLog &storePhases()
{
    static const PhaseLog log("DeviceAuthTokenStore");
    return log;
}

const QLoggingCategory &storeLog()
{
    return storePhases().category();
}

// An entry decodes as a whole or not at all: scopes of ["a", 7] reject the token too, since a
// shortened list would misstate what was granted. An empty scopes array is accepted.
std::optional<StoredDeviceAuthToken> decodeToken(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue token = object.value(QLatin1String("token"));
    const QJsonValue scopes = object.value(QLatin1String("scopes"));
    const auto updatedAtMs = JsonFieldReaders::integerValue(object.value(QLatin1String("updatedAtMs")));
    if (!token.isString() || !scopes.isArray() || !updatedAtMs)
        return std::nullopt;
    StoredDeviceAuthToken stored{token.toString(), {}, *updatedAtMs};
    for (const QJsonValue &scope : scopes.toArray()) {
        if (!scope.isString())
            return std::nullopt;
        stored.scopes.append(scope.toString());
    }
    return stored;
}

// The key names must match those read in load() and decodeToken(), or the next load reports the
// file as damaged.
QJsonObject encode(const DeviceAuthTokenStore::Root &root)
{
    QJsonObject tokens;
    for (auto it = root.tokens.cbegin(); it != root.tokens.cend(); ++it) {
        tokens.insert(it.key(), QJsonObject{{QLatin1String("token"), it->token},
                                            {QLatin1String("scopes"), QJsonArray::fromStringList(it->scopes)},
                                            {QLatin1String("updatedAtMs"), it->updatedAtMs}});
    }
    return {{QLatin1String("version"), root.version},
            {QLatin1String("deviceId"), root.deviceId},
            {QLatin1String("tokens"), tokens}};
}

} // namespace

DeviceAuthTokenStore::DeviceAuthTokenStore()
    : m_url(HomeDirectory::orvaneFilePath(QStringLiteral("identity/device-auth.json")))
{
}

DeviceAuthTokenStore::Loaded DeviceAuthTokenStore::load() const
{
    const AtomicJsonFile::ReadResult read = AtomicJsonFile::read(m_url);
    // An absent file is the normal first run: no root and no damage, so saveToken() starts a new
    // root without moving anything aside.
    if (read.status == AtomicJsonFile::ReadStatus::Missing)
        return {};
    if (!read.ok() || !read.document.isObject())
        return {std::nullopt, true};
    const QJsonObject object = read.object();
    const auto version = JsonFieldReaders::integerValue(object.value(QLatin1String("version")));
    const QJsonValue deviceId = object.value(QLatin1String("deviceId"));
    const QJsonValue tokens = object.value(QLatin1String("tokens"));
    // The range is checked before the cast to int below, which could otherwise change the number:
    // 3000000000 is above 2147483647 and counts as damage.
    if (!version || *version < std::numeric_limits<int>::min() || *version > std::numeric_limits<int>::max()
        || !deviceId.isString() || !tokens.isObject())
        return {std::nullopt, true};
    Loaded loaded{Root{int(*version), deviceId.toString(), {}}, false};
    const QJsonObject tokenObject = tokens.toObject();
    for (auto it = tokenObject.constBegin(); it != tokenObject.constEnd(); ++it) {
        // One bad entry does not stop the loop. With three roles of which one is malformed, the
        // root carries the other two and the damage flag is set.
        if (const auto token = decodeToken(it.value()))
            loaded.root->tokens.insert(it.key(), *token);
        else
            loaded.damaged = true;
    }
    return loaded;
}

bool DeviceAuthTokenStore::refusesLink(const char *operation) const
{
    // Has to run before load() and before any write; the operation name is used only in the log
    // entry.
    if (!PrivateFiles::isSymbolicLink(m_url))
        return false;
    storePhases().critical(QStringLiteral("device_token_refused"), {{QStringLiteral("operation"), QLatin1String(operation)},
                                                                   {QStringLiteral("reason"), QStringLiteral("symbolic_link")},
                                                                   {QStringLiteral("path"), m_url}});
    return true;
}

void DeviceAuthTokenStore::saveToken(const QString &deviceId, const QString &role, const QString &token,
                                     const QStringList &scopes)
{
    if (refusesLink("save"))
        return;
    const StoredDeviceAuthToken entry{token, scopes, QDateTime::currentMSecsSinceEpoch()};
    Loaded loaded = load();
    // What did not decode is kept aside; the tokens that did are carried over.
    if (loaded.damaged) {
        const auto moved = AtomicJsonFile::moveAside(m_url);
        // Without a successful move, the write below would replace the only copy of what did not
        // decode, so the new token is given up instead.
        if (!moved) {
            storePhases().critical(QStringLiteral("device_token_move_aside_failed"), {{QStringLiteral("error"), moved.error()}});
            return;
        }
        storePhases().warning(QStringLiteral("device_token_file_moved_aside"), {{QStringLiteral("path"), *moved}});
    }
    // Tokens are kept only for the same device id. If the file holds two roles of device A and a
    // token for device B is saved, the new root has version 1 and just B's token.
    Root root = loaded.root && loaded.root->deviceId == deviceId ? *loaded.root : Root{1, deviceId, {}};
    root.tokens.insert(role, entry);
    writeAtomic(root);
}

void DeviceAuthTokenStore::clearToken(const QString &deviceId, const QString &role)
{
    if (refusesLink("clear"))
        return;
    const Loaded loaded = load();
    // Rewriting a damaged file from the decoded part would lose the rest, so nothing is cleared
    // there. Another device's tokens are left alone as well.
    if (loaded.damaged || !loaded.root || loaded.root->deviceId != deviceId)
        return;
    Root root = *loaded.root;
    root.tokens.remove(role);
    writeAtomic(root);
}

void DeviceAuthTokenStore::writeAtomic(const Root &root) const
{
    const QString folder = QFileInfo(m_url).absolutePath();
    // Shared with the device's private key: owner only, whoever made the folder
    // (a folder the user linked elsewhere keeps its own permissions).
    if (PrivateFiles::ensureFolder(folder) && !PrivateFiles::isSymbolicLink(folder))
        (void)PrivateFiles::restrictToOwner(folder);
    // Reached whether or not the folder's permissions could be changed; the file asks for
    // owner-only access by itself.
    const auto written = AtomicJsonFile::write(m_url, encode(root), AtomicJsonFile::Mode::OwnerOnly);
    if (!written)
        qCCritical(storeLog()).noquote() << QStringLiteral("writeAtomic: write failed: %1").arg(written.error());
}
