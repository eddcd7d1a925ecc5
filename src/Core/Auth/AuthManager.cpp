#include "Core/Auth/AuthManager.h"

#include "Core/Auth/SecretStore.h"

#include <QTimer>
#include <QUrl>

AuthManager::AuthManager(QObject *parent) : QObject(parent) {}

AuthManager::~AuthManager() = default;

std::optional<QString> AuthManager::accessToken() const { return std::nullopt; }
std::optional<QString> AuthManager::userId() const { return std::nullopt; }
std::optional<QString> AuthManager::userEmail() const { return std::nullopt; }

void AuthManager::checkOnLaunch() { setState(AuthState::notLoggedIn()); }
void AuthManager::login() {}
void AuthManager::retry() {}
void AuthManager::logout() { setState(AuthState::notLoggedIn()); }

QCoro::Task<bool> AuthManager::refreshTokenIfNeeded() { co_return false; }

void AuthManager::setSecretStore(std::shared_ptr<SecretStore> store) { m_secretStore = std::move(store); }
void AuthManager::setUrlOpener(std::function<void(const QUrl &)> opener) { m_urlOpener = std::move(opener); }

void AuthManager::setState(const AuthState &state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}
