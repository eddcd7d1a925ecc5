/*
 * Settles on one secret store at the first request and keeps it for the rest of the process, so
 * later calls get it without probing again. Both entry points build a keychain store, probe it and
 * pass the result to the same selection step, which falls back to a file. They differ in how they
 * wait: one blocks its caller until the probe answers, the other suspends as a coroutine. The
 * shared slot holding the choice is empty until the first selection ends.
 */
#include "Core/Auth/AuthSecretStore.h"

#include "Core/Auth/FileSecretStore.h"
#include "Core/Auth/KeychainSecretStore.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

std::shared_ptr<SecretStore> &chosenStore()
{
    // Built on first use, so it does not depend on the order in which other static objects are set
    // up. Null means that nothing has been chosen yet.
    static std::shared_ptr<SecretStore> store;
    return store;
}

QString serviceName()
{
    return QLatin1String(AuthSecretStore::service);
}

// A stable key of the home: the start of the hash of its real path.
KeychainSecretStore::HomeScope homeScope()
{
    const QDir home(HomeDirectory::path());
    // canonicalPath() is empty for a folder that does not exist, hence the cleaned absolute path
    // instead. For an existing home, symbolic links are resolved, so a linked path and the real
    // one give the same key.
    const QString path = home.exists() ? home.canonicalPath() : QDir::cleanPath(home.absolutePath());
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    // Sixteen hex digits are the first 8 of the hash's 32 bytes.
    return {QString::fromLatin1(hash.left(16)),
            {QStringLiteral("access_token"), QStringLiteral("refresh_token"), QStringLiteral("token_expires_at"),
             QStringLiteral("user_nickname"), QStringLiteral("user_email"), QStringLiteral("user_id")}};
}

std::shared_ptr<KeychainSecretStore> newKeychain()
{
    return std::make_shared<KeychainSecretStore>(serviceName(), KeychainSecretStore::defaultAnswerWait,
                                                 KeychainSecretStore::JobStarter{}, homeScope());
}

std::shared_ptr<SecretStore> choose(const std::shared_ptr<KeychainSecretStore> &keychain,
                                    const KeychainSecretStore::ProbeResult &probe)
{
    // Anything but Available leads to the file, whatever the probe's reason.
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
        auto keychain = newKeychain();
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
    auto keychain = newKeychain();
    // The keychain object is a local of the coroutine and so stays alive across the wait.
    const KeychainSecretStore::ProbeResult probe = co_await keychain->probeAsync();
    // Another caller may have chosen while this one waited.
    if (!chosenStore())
        chosenStore() = choose(keychain, probe);
    co_return std::shared_ptr<SecretStore>(chosenStore());
}
