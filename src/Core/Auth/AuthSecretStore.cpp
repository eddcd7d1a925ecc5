#include "Core/Auth/AuthSecretStore.h"

#include "Core/Auth/FileSecretStore.h"
#include "Core/Auth/KeychainSecretStore.h"
#include "Platform/PhaseLog.h"

namespace {

std::shared_ptr<SecretStore> chooseStore()
{
    const QString serviceName = QLatin1String(AuthSecretStore::service);
    auto keychain = std::make_shared<KeychainSecretStore>(serviceName);
    QString reason;
    if (keychain->probe(&reason) == KeychainSecretStore::Availability::Available)
        return keychain;
    const QString path = FileSecretStore::defaultPath();
    PhaseLog("Auth").warning(QStringLiteral("secret_store_fallback"),
                             {{QStringLiteral("store"), QStringLiteral("file")},
                              {QStringLiteral("path"), path},
                              {QStringLiteral("strength"), QStringLiteral("weaker")},
                              {QStringLiteral("reason"), reason}});
    return std::make_shared<FileSecretStore>(serviceName, path);
}

} // namespace

std::shared_ptr<SecretStore> AuthSecretStore::shared()
{
    static std::shared_ptr<SecretStore> store = chooseStore();
    return store;
}
