#include "DeviceAuthTokenStore.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/JsonFieldReaders.h"
#include "Platform/PhaseLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <limits>

namespace {

const QLoggingCategory &storeLog()
{
    return PhaseLog::categoryFor("DeviceAuthTokenStore");
}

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

std::optional<DeviceAuthTokenStore::Root> DeviceAuthTokenStore::load() const
{
    const AtomicJsonFile::ReadResult read = AtomicJsonFile::read(m_url);
    if (!read.ok() || !read.document.isObject())
        return std::nullopt;
    const QJsonObject object = read.object();
    const auto version = JsonFieldReaders::integerValue(object.value(QLatin1String("version")));
    const QJsonValue deviceId = object.value(QLatin1String("deviceId"));
    const QJsonValue tokens = object.value(QLatin1String("tokens"));
    if (!version || *version < std::numeric_limits<int>::min() || *version > std::numeric_limits<int>::max()
        || !deviceId.isString() || !tokens.isObject())
        return std::nullopt;
    Root root{int(*version), deviceId.toString(), {}};
    const QJsonObject tokenObject = tokens.toObject();
    for (auto it = tokenObject.constBegin(); it != tokenObject.constEnd(); ++it) {
        const auto token = decodeToken(it.value());
        if (!token)
            return std::nullopt;
        root.tokens.insert(it.key(), *token);
    }
    return root;
}

void DeviceAuthTokenStore::saveToken(const QString &deviceId, const QString &role, const QString &token,
                                     const QStringList &scopes)
{
    const StoredDeviceAuthToken entry{token, scopes, QDateTime::currentMSecsSinceEpoch()};
    std::optional<Root> root = load();
    if (!root || root->deviceId != deviceId)
        root = Root{1, deviceId, {}};
    root->tokens.insert(role, entry);
    writeAtomic(*root);
}

void DeviceAuthTokenStore::clearToken(const QString &deviceId, const QString &role)
{
    std::optional<Root> root = load();
    if (!root || root->deviceId != deviceId)
        return;
    root->tokens.remove(role);
    writeAtomic(*root);
}

void DeviceAuthTokenStore::writeAtomic(const Root &root) const
{
    const QString folder = QFileInfo(m_url).absolutePath();
    QDir().mkpath(folder);
    // Shared with the device's private key: owner only, whoever made the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto written = AtomicJsonFile::write(m_url, encode(root), AtomicJsonFile::Mode::OwnerOnly);
    if (!written)
        qCCritical(storeLog()).noquote() << QStringLiteral("writeAtomic: write failed: %1").arg(written.error());
}
