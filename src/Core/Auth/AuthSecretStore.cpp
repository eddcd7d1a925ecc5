#include "Core/Auth/AuthSecretStore.h"

#include "Core/Auth/FileSecretStore.h"
#include "Core/Auth/KeychainSecretStore.h"
#include "Platform/PhaseLog.h"

namespace {

std::shared_ptr<SecretStore> &chosenStore()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

QString serviceName()
{
    return QLatin1String(AuthSecretStore::service);
}

std::shared_ptr<SecretStore> choose(const std::shared_ptr<KeychainSecretStore> &keychain,
                                    const KeychainSecretStore::ProbeResult &probe)
{
    if (probe.availability == KeychainSecretStore::Availability::Available)
        return keychain;
    const QString path = FileSecretStore::defaultPath();
    PhaseLog("Auth").warning(QStringLiteral("secret_store_fallback"),
                             {{QStringLiteral("store"), QStringLiteral("file")},
                              {QStringLiteral("path"), path},
                              {QStringLiteral("strength"), QStringLiteral("weaker")},
                              {QStringLiteral("reason"), probe.reason}});
    return std::make_shared<FileSecretStore>(serviceName(), path);
}

} // namespace

std::shared_ptr<SecretStore> AuthSecretStore::shared()
{
    if (!chosenStore()) {
        auto keychain = std::make_shared<KeychainSecretStore>(serviceName());
        KeychainSecretStore::ProbeResult probe;
        probe.availability = keychain->probe(&probe.reason);
        chosenStore() = choose(keychain, probe);
    }
    return chosenStore();
}

// QCoro moves from an lvalue handed to co_return, so each one returns a copy.
QCoro::Task<std::shared_ptr<SecretStore>> AuthSecretStore::sharedAsync()
{
    if (chosenStore())
        co_return std::shared_ptr<SecretStore>(chosenStore());
    auto keychain = std::make_shared<KeychainSecretStore>(serviceName());
    const KeychainSecretStore::ProbeResult probe = co_await keychain->probeAsync();
    // Another caller may have chosen while this one waited.
    if (!chosenStore())
        chosenStore() = choose(keychain, probe);
    co_return std::shared_ptr<SecretStore>(chosenStore());
}
