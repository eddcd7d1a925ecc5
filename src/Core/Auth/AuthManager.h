#pragma once

#include "Core/Auth/AuthState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class QJsonObject;
class QJsonValue;
class QNetworkReply;
class QTimer;
class QUrl;
class SecretStore;

// Whether the user is signed in to the hosted Quorvex service: device-code
// sign-in, the tokens in the secret store, their refresh, and sign-out.
class AuthManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AuthManager is created by the application")
    Q_PROPERTY(AuthState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY stateChanged)
    Q_PROPERTY(qint64 loginAttempts READ loginAttempts NOTIFY loginAttemptsChanged)
    // Read from the secret store once, at the launch check, and kept here.
    Q_PROPERTY(QString userId READ userIdText NOTIFY accountChanged)
    Q_PROPERTY(QString userEmail READ userEmailText NOTIFY accountChanged)
    // The sign-in page while no browser could be opened on it, for the user
    // to open by hand; empty otherwise.
    Q_PROPERTY(QString unopenedLoginUrl READ unopenedLoginUrl NOTIFY unopenedLoginUrlChanged)

public:
    // Waits of the sign-in; tests shrink them.
    struct Timing
    {
        int pollIntervalMs = 5'000;
        qint64 longestPollingMs = 600'000;
        int registerTimeoutMs = 10'000;
        int refreshTimeoutMs = 8'000;
        int launchRefreshBudgetMs = 8'000;
    };

    static constexpr qint64 maxLoginAttempts = 5;

    explicit AuthManager(QObject *parent = nullptr);
    ~AuthManager() override;

    AuthState state() const { return m_state; }
    bool isLoggedIn() const { return m_state.kind() == AuthState::Kind::LoggedIn; }
    qint64 loginAttempts() const { return m_loginAttempts; }
    QString unopenedLoginUrl() const { return m_unopenedLoginUrl; }

    // The values kept in memory: never a wait for the secret store, so they
    // are safe inside a binding. Empty until the launch check has read them.
    std::optional<QString> accessToken() const { return m_accessToken; }
    std::optional<QString> userId() const { return m_userId; }
    std::optional<QString> userEmail() const { return m_userEmail; }
    // Whom per-user records are kept for: the stored user id, else the e-mail.
    std::optional<QString> userIdentity() const;

    Q_INVOKABLE void checkOnLaunch();
    Q_INVOKABLE void login();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void logout();

    // Exchanges the stored refresh token for new tokens; true when they were
    // stored. Concurrent callers share one request: the refresh token rotates.
    QCoro::Task<bool> refreshTokenIfNeeded();

    // Counts sign-ins and sign-outs; work started for one sign-in checks it
    // before publishing so nothing of another account comes in.
    quint64 signInGeneration() const { return m_signInGeneration; }
    // Whether the device code is being polled: once it is not, no poll's
    // answer is taken in either.
    bool isPolling() const { return m_pollingTimer != nullptr; }
    // Requests to the account API still waiting for their answer; once it is
    // back, what the answer changes has been done up to the next wait.
    int pendingReplies() const { return m_pendingReplies; }

    void setTiming(const Timing &timing) { m_timing = timing; }
    void setSecretStore(std::shared_ptr<SecretStore> store);
    // Opens the sign-in page; false when no browser took it, which may be
    // known only once the desktop's launcher has ended.
    using UrlOpener = std::function<QCoro::Task<bool>(QUrl)>;
    void setUrlOpener(UrlOpener opener);

Q_SIGNALS:
    void stateChanged();
    void loginAttemptsChanged();
    // The user id or e-mail changed.
    void accountChanged();
    void unopenedLoginUrlChanged();
    // Sends the access token at every successful sign-in or restore.
    void loginSubject(const QString &accessToken);
    // Sends once at every logout.
    void logoutSubject();

    void refreshFinished(bool refreshed);
    // The last batch of token writes ended; writers waiting their turn go on.
    void secretWritesFinished();

private:
    struct Tokens
    {
        QString access;
        QString refresh;
        double expiresIn = 0;
    };

    QCoro::Task<> performLogin();
    void startPolling(const QString &deviceCode);
    void stopPolling();
    QCoro::Task<> pollDeviceStatus(QString deviceCode, quint64 pollSession);
    QCoro::Task<> restoreSignIn();
    QCoro::Task<> refreshAtLaunch();
    QCoro::Task<bool> performRefresh();
    static std::optional<Tokens> readTokens(const QJsonObject &answer);
    void storeTokens(const Tokens &tokens);
    QString storeUser(const QJsonValue &user);
    void deleteSignInItems();
    // The secret store may run a nested event loop, so a reply can resume in
    // the middle of a batch of writes. Writers wait for the running batch to
    // end; false when a sign-out came in between.
    bool writeSecrets(const std::function<void()> &writes);
    QCoro::Task<> secretWritesIdle();
    void completeLogin(const QJsonObject &answer);
    void failRegistration(const QString &message);
    static QString invalidDataMessage();

    void setState(const AuthState &state);
    void setLoginAttempts(qint64 attempts);
    QCoro::Task<void> openLoginPage(QUrl page, QString deviceCode);
    void setUnopenedLoginUrl(const QString &url);
    QString userIdText() const { return userId().value_or(QString()); }
    QString userEmailText() const { return userEmail().value_or(QString()); }

    void saveKeychain(const QString &key, const QString &value);
    void deleteKeychain(const QString &key);
    // Keeps what the store holds for the items kept in memory.
    void keepItem(const QString &key, const std::optional<QString> &value);
    SecretStore &secretStore() const;
    // The store without a nested event loop while the Secret Service is asked.
    QCoro::Task<std::shared_ptr<SecretStore>> secretStoreAsync();

    static QString registrationLanguage();
    static QString appVersion();
    static QString osVersion();
    static QString deviceModel();

    AuthState m_state = AuthState::checking();
    QTimer *m_pollingTimer = nullptr;
    std::optional<qint64> m_pollingStartTime;
    qint64 m_loginAttempts = 0;

    Timing m_timing;
    mutable std::shared_ptr<SecretStore> m_secretStore;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_userId;
    std::optional<QString> m_userEmail;
    UrlOpener m_urlOpener;
    QString m_unopenedLoginUrl;
    quint64 m_signInGeneration = 0;
    quint64 m_pollSession = 0;
    bool m_pollInFlight = false;
    bool m_refreshRunning = false;
    int m_pendingReplies = 0;
    int m_secretWriteDepth = 0;
    QPointer<QNetworkReply> m_refreshReply;
};
