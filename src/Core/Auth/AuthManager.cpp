/*
 * Signs the user in by device code: it registers, opens the login page, polls until the service
 * reports completion, then stores the tokens and announces the new state. At launch the stored
 * items restore the session, with a refresh first when the token has expired. The steps are
 * coroutines, so after a wait they check that the object still exists and that m_signInGeneration
 * or m_pollSession has not moved on. Sign-out and a completed login raise the generation, which
 * makes older work drop its result. Token writes run in batches through writeSecrets(), and a new
 * batch first awaits secretWritesIdle().
 */
#include "Core/Auth/AuthManager.h"

#include "Core/Auth/AccountApi.h"
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/BrowserLauncher.h"
#include "Core/Auth/SecretStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QCoroSignal>
#include <chrono>

namespace {

const QString clientId = QStringLiteral("quorvex-macos");
const QString defaultNickname = QStringLiteral("User");

namespace Item {
// Keys in the secret store. A renamed key would no longer find what an earlier run saved.
const QString accessToken = QStringLiteral("access_token");
const QString refreshToken = QStringLiteral("refresh_token");
const QString tokenExpiresAt = QStringLiteral("token_expires_at");
const QString userNickname = QStringLiteral("user_nickname");
const QString userEmail = QStringLiteral("user_email");
const QString userId = QStringLiteral("user_id");
} // namespace Item

constexpr int pollRequestTimeoutMs = 60'000;

// Longest piece of a failed registration's body that goes into the log.
constexpr qsizetype loggedBodyLimit = 200;

// Wall-clock time, since the expiry computed from it is stored and compared again after a restart.
double nowInSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The stored expiry: the whole text must be a decimal number.
std::optional<double> parseExpiry(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString expiryText(double seconds)
{
    // The shortest text that reads back as the same double, so parseExpiry() returns exactly the
    // value that was stored.
    return QString::number(seconds, 'g', QLocale::FloatingPointShortest);
}

QString shortenedForLog(const QByteArray &body)
{
    // Stateless, so a character cut off at the end counts as an error and is not held back for
    // more input. A body that is not valid UTF-8 is logged as an empty text.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return {};
    if (text.size() > loggedBodyLimit)
        text = text.left(loggedBodyLimit) + QStringLiteral("…");
    // Keeps the entry on one line of the log.
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool isWebUrl(const QUrl &url)
{
    // The page address comes from the service's answer; a file: address or one without a host is
    // not passed to the opener.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

AuthManager::AuthManager(QObject *parent)
    : QObject(parent), m_urlOpener([](QUrl url) { return BrowserLauncher::open(std::move(url)); })
{
}

AuthManager::~AuthManager() = default;

// Called before the first access to the secrets, this keeps the shared store from being chosen at
// all.
void AuthManager::setSecretStore(std::shared_ptr<SecretStore> store)
{
    m_secretStore = std::move(store);
}

void AuthManager::setUrlOpener(UrlOpener opener)
{
    m_urlOpener = std::move(opener);
}

std::optional<QString> AuthManager::userIdentity() const
{
    if (std::optional<QString> id = userId())
        return id;
    return userEmail();
}

void AuthManager::checkOnLaunch()
{
    // Set before the restore starts: the restore may run to its end without suspending, and its
    // final state must come last.
    setState(AuthState::checking());
    restoreSignIn();
}

// Runs before the first frame: every read is awaited, never waited for in a
// nested event loop, and the gate shows "checking" meanwhile.
QCoro::Task<> AuthManager::restoreSignIn()
{
    QPointer<AuthManager> self(this);
    const quint64 generation = m_signInGeneration;
    // A sign-out or a completed login during one of the reads moves the generation; this restore
    // must then leave the newer state alone.
    const auto current = [&] { return self && generation == m_signInGeneration; };
    const std::shared_ptr<SecretStore> store = co_await secretStoreAsync();
    if (!current())
        co_return;
    const std::optional<QString> token = co_await store->readAsync(Item::accessToken);
    if (!current())
        co_return;
    const std::optional<QString> id = co_await store->readAsync(Item::userId);
    if (!current())
        co_return;
    const std::optional<QString> email = co_await store->readAsync(Item::userEmail);
    if (!current())
        co_return;
    // Kept only after all three reads have passed the check, so a sign-out midway does not bring
    // old values back into memory.
    keepItem(Item::accessToken, token);
    keepItem(Item::userId, id);
    keepItem(Item::userEmail, email);
    if (!token || token->isEmpty()) {
        setState(AuthState::notLoggedIn());
        co_return;
    }
    const std::optional<QString> storedExpiry = co_await store->readAsync(Item::tokenExpiresAt);
    if (!current())
        co_return;
    // A missing or unreadable expiry counts as not expired, and the stored token is used as it is.
    // An expiry equal to the current time already counts as expired.
    const std::optional<double> expiry = storedExpiry ? parseExpiry(*storedExpiry) : std::nullopt;
    if (expiry && nowInSeconds() >= *expiry) {
        refreshAtLaunch();
        co_return;
    }
    const std::optional<QString> nickname = co_await store->readAsync(Item::userNickname);
    if (!current())
        co_return;
    // The state changes first, so whoever receives loginSubject already finds the user signed in.
    setState(AuthState::loggedIn(nickname.value_or(defaultNickname)));
    Q_EMIT loginSubject(*token);
}

// Gives the refresh a limited time, so that a slow service cannot hold the launch in the checking
// state, and then settles on signed in or not signed in.
QCoro::Task<> AuthManager::refreshAtLaunch()
{
    QPointer<AuthManager> self(this);
    const quint64 generation = m_signInGeneration;
    std::optional<bool> refreshed;
    auto refresh = refreshTokenIfNeeded();
    // A refresh that ended without suspending has already emitted refreshFinished; waiting for the
    // signal now would use up the whole budget for nothing.
    if (refresh.isReady()) {
        refreshed = co_await refresh;
    } else {
        // When the budget runs out this yields an empty optional, which counts as a failed refresh
        // below.
        refreshed = co_await qCoro(this, &AuthManager::refreshFinished, std::chrono::milliseconds(m_timing.launchRefreshBudgetMs));
        if (!self)
            co_return;
        // Ends the overdue request, so that refreshTokenIfNeeded() comes to its end and clears
        // m_refreshRunning.
        if (!refreshed && m_refreshReply)
            m_refreshReply->abort();
    }
    if (!self || generation != m_signInGeneration)
        co_return;
    if (!refreshed.value_or(false)) {
        setState(AuthState::notLoggedIn());
        co_return;
    }
    const std::shared_ptr<SecretStore> store = co_await secretStoreAsync();
    const std::optional<QString> nickname = co_await store->readAsync(Item::userNickname);
    // Read from the store again, because the refresh has just replaced the access token there.
    const std::optional<QString> token = co_await store->readAsync(Item::accessToken);
    if (!self || generation != m_signInGeneration)
        co_return;
    setState(AuthState::loggedIn(nickname.value_or(defaultNickname)));
    if (token)
        Q_EMIT loginSubject(*token);
}

void AuthManager::login()
{
    performLogin();
}

void AuthManager::retry()
{
    // Without the reset, a retry after too many attempts would fail at the limit in performLogin()
    // again.
    setLoginAttempts(0);
    login();
}

void AuthManager::logout()
{
    stopPolling();
    setLoginAttempts(0);
    // Raised before the deletes, so that work resuming from here on sees itself as outdated and
    // writeSecrets() notices a sign-out that ran inside its writes.
    ++m_signInGeneration;
    deleteSignInItems();
    setState(AuthState::notLoggedIn());
    Q_EMIT logoutSubject();
}

void AuthManager::deleteSignInItems()
{
    for (const QString &item : {Item::accessToken, Item::refreshToken, Item::tokenExpiresAt, Item::userNickname,
                                Item::userEmail, Item::userId})
        deleteKeychain(item);
}

QCoro::Task<> AuthManager::performLogin()
{
    // Counted before the check: a limit of 3, for example, would let three calls register and fail
    // the fourth, until sign-out, retry or a completed login sets the count back to 0.
    setLoginAttempts(m_loginAttempts + 1);
    if (m_loginAttempts > maxLoginAttempts) {
        failRegistration(tr("Too many login attempts, please try again later"));
        co_return;
    }
    const std::optional<QUrl> url = AccountApi::endpoint(QStringLiteral("/api/auth/device-register"));
    if (!url)
        co_return;
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(m_timing.registerTimeoutMs);
    const QJsonObject body{
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("app_version"), appVersion()},
        {QStringLiteral("language"), registrationLanguage()},
        {QStringLiteral("os_version"), osVersion()},
        {QStringLiteral("device_model"), deviceModel()},
    };

    QPointer<AuthManager> self(this);
    // A sign-out while the registration is under way makes its answer void, be it a success or an
    // error.
    const quint64 generation = m_signInGeneration;
    const AccountApi::Reply reply = co_await AccountApi::sendCounted(this, m_pendingReplies, request, "POST",
                                                                     QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (!self || generation != m_signInGeneration)
        co_return;

    if (!reply.isHttp()) {
        qWarning().noquote() << "[AuthManager] device-register failed: " + reply.errorString;
        failRegistration(tr("Unable to connect to login service: %1").arg(reply.errorString));
        co_return;
    }
    if (reply.status != 200) {
        qWarning().noquote() << QStringLiteral("[AuthManager] device-register HTTP %1: %2").arg(reply.status).arg(shortenedForLog(reply.body));
        failRegistration(tr("Login service error (HTTP %1), please try again later").arg(reply.status));
        co_return;
    }
    // A body that is not a JSON object gives an empty object here, so the type check below covers
    // that case as well.
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    const QJsonValue deviceCode = answer.value(QStringLiteral("device_code"));
    const QJsonValue loginUrl = answer.value(QStringLiteral("login_url"));
    if (!deviceCode.isString() || !loginUrl.isString()) {
        failRegistration(invalidDataMessage());
        co_return;
    }
    // The polling state has to come before the page is opened: openLoginPage() offers the address
    // by hand only while this state still stands.
    setState(AuthState::polling(deviceCode.toString()));
    openLoginPage(QUrl(loginUrl.toString()), deviceCode.toString());
    startPolling(deviceCode.toString());
}

void AuthManager::failRegistration(const QString &message)
{
    // A poll left running would sign the user in behind an error on screen.
    stopPolling();
    setState(AuthState::error(message));
}

QString AuthManager::invalidDataMessage()
{
    return tr("Login service returned invalid data");
}

// Replaces a poll that is still running. The first request goes out one full interval from now,
// when the timer first fires.
void AuthManager::startPolling(const QString &deviceCode)
{
    stopPolling();
    m_pollingStartTime = QDateTime::currentMSecsSinceEpoch();
    // The timer's lambda carries this number, so a firing or an answer that belongs to an earlier
    // poll no longer matches m_pollSession and is dropped.
    const quint64 session = ++m_pollSession;
    m_pollingTimer = new QTimer(this);
    m_pollingTimer->setInterval(m_timing.pollIntervalMs);
    connect(m_pollingTimer, &QTimer::timeout, this, [this, deviceCode, session] { pollDeviceStatus(deviceCode, session); });
    m_pollingTimer->start();
}

void AuthManager::stopPolling()
{
    // Outdates an answer still on its way. That is why the in-flight flag can be cleared at once:
    // the late answer returns before it touches the flag.
    ++m_pollSession;
    m_pollInFlight = false;
    if (m_pollingTimer) {
        m_pollingTimer->stop();
        // deleteLater(), because pollDeviceStatus() can get here from inside this timer's own
        // timeout signal.
        m_pollingTimer->deleteLater();
        m_pollingTimer = nullptr;
    }
    m_pollingStartTime.reset();
}

// The device code is taken by value: the coroutine can outlive the timer, and with it the lambda
// that holds the original.
QCoro::Task<> AuthManager::pollDeviceStatus(QString deviceCode, quint64 pollSession)
{
    if (pollSession != m_pollSession)
        co_return;
    // Checked before the in-flight test, so the limit also ends a sign-in whose current request is
    // slow. With a limit of 600000 ms, a firing exactly 600000 ms after the start already times
    // out.
    if (m_pollingStartTime && QDateTime::currentMSecsSinceEpoch() - *m_pollingStartTime >= m_timing.longestPollingMs) {
        stopPolling();
        setState(AuthState::timeout());
        co_return;
    }
    // One poll at a time: a slow answer makes the next firings wait their turn.
    if (m_pollInFlight)
        co_return;
    const std::optional<QUrl> url = AccountApi::endpoint(QStringLiteral("/api/auth/device-poll"),
                                                         QUrlQuery{{QStringLiteral("device_code"), deviceCode}});
    if (!url)
        co_return;

    QPointer<AuthManager> self(this);
    m_pollInFlight = true;
    QNetworkRequest request(*url);
    // Polls take turns, so a request that never ends must not hold up the rest.
    request.setTransferTimeout(pollRequestTimeoutMs);
    const AccountApi::Reply reply = co_await AccountApi::sendCounted(this, m_pendingReplies, request, "GET");
    if (!self || pollSession != m_pollSession)
        co_return;
    m_pollInFlight = false;
    // A failed request or a sign-in not yet completed is no error here; the timer runs on and a
    // later firing asks again.
    if (reply.status != 200)
        co_return;
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    if (answer.value(QStringLiteral("status")).toString() != QLatin1String("completed"))
        co_return;
    // Stopped before the wait below, so that no further firing sends another request for a sign-in
    // that is already complete.
    stopPolling();
    // stopPolling() has just outdated this poll's own session, so from here on the generation
    // tells whether a sign-out came in between.
    const quint64 generation = m_signInGeneration;
    co_await secretWritesIdle();
    if (!self || generation != m_signInGeneration)
        co_return;
    completeLogin(answer);
}

// Expects that no other batch of secret writes is running; pollDeviceStatus() waits for that
// before the call.
void AuthManager::completeLogin(const QJsonObject &answer)
{
    const std::optional<Tokens> tokens = readTokens(answer);
    if (!tokens) {
        setState(AuthState::error(invalidDataMessage()));
        return;
    }
    // Replies still under way for the previous tokens are stale from here on.
    ++m_signInGeneration;
    QString nickname;
    // False when a sign-out ran during the writes. It has set the state itself, so nothing is
    // announced over it.
    const bool current = writeSecrets([&] {
        storeTokens(*tokens);
        nickname = storeUser(answer.value(QStringLiteral("user")));
    });
    if (!current)
        return;
    setLoginAttempts(0);
    setState(AuthState::loggedIn(nickname));
    Q_EMIT loginSubject(tokens->access);
}

// Replaces the stored user with the one from the answer and returns the nickname to show.
QString AuthManager::storeUser(const QJsonValue &user)
{
    // Nothing of an earlier account may stay beside the new tokens.
    deleteKeychain(Item::userId);
    deleteKeychain(Item::userEmail);
    deleteKeychain(Item::userNickname);

    QString nickname = defaultNickname;
    const QJsonValue nicknameValue = user.toObject().value(QStringLiteral("nickname"));
    // Without a text nickname the whole user object is passed over: neither id nor e-mail is
    // stored, and the nickname becomes "User".
    if (user.isObject() && nicknameValue.isString()) {
        nickname = nicknameValue.toString();
        const QJsonValue id = user.toObject().value(QStringLiteral("user_id"));
        if (id.isString())
            saveKeychain(Item::userId, id.toString());
        const QString email = user.toObject().value(QStringLiteral("email")).toString();
        if (!email.isEmpty())
            saveKeychain(Item::userEmail, email);
    }
    saveKeychain(Item::userNickname, nickname);
    return nickname;
}

std::optional<AuthManager::Tokens> AuthManager::readTokens(const QJsonObject &answer)
{
    const QJsonValue access = answer.value(QStringLiteral("access_token"));
    const QJsonValue refresh = answer.value(QStringLiteral("refresh_token"));
    const QJsonValue expiresIn = answer.value(QStringLiteral("expires_in"));
    // The lifetime has to be a JSON number: 3600 passes, "3600" in quotes does not. One unfit
    // field rejects the whole answer, so tokens are not stored in part.
    if (!access.isString() || !refresh.isString() || !expiresIn.isDouble())
        return std::nullopt;
    return Tokens{access.toString(), refresh.toString(), expiresIn.toDouble()};
}

void AuthManager::storeTokens(const Tokens &tokens)
{
    saveKeychain(Item::accessToken, tokens.access);
    saveKeychain(Item::refreshToken, tokens.refresh);
    // The service sends a lifetime and the store keeps a point in time: 3600 received at 1000.5 is
    // stored as 4600.5.
    saveKeychain(Item::tokenExpiresAt, expiryText(nowInSeconds() + tokens.expiresIn));
}

// Runs the writes as one batch and returns whether the sign-in they belong to still stands
// afterwards. The depth counts batches that run inside one another, and only the outermost reports
// the end.
bool AuthManager::writeSecrets(const std::function<void()> &writes)
{
    const quint64 generation = m_signInGeneration;
    ++m_secretWriteDepth;
    writes();
    const bool current = generation == m_signInGeneration;
    // A sign-out ran inside the writes: what they stored after its deletes goes too.
    if (!current)
        deleteSignInItems();
    // Queued, so that waiting coroutines resume from the event loop and not inside this call,
    // before the caller has acted on the result.
    if (--m_secretWriteDepth == 0)
        QMetaObject::invokeMethod(this, [this] { Q_EMIT secretWritesFinished(); }, Qt::QueuedConnection);
    return current;
}

// Loops because another coroutine woken by the same signal may already have begun a new batch.
QCoro::Task<> AuthManager::secretWritesIdle()
{
    while (m_secretWriteDepth > 0)
        co_await qCoro(this, &AuthManager::secretWritesFinished);
}

// Does not look at the expiry itself: a call starts a refresh or joins the one under way. True
// means that new tokens have been stored.
QCoro::Task<bool> AuthManager::refreshTokenIfNeeded()
{
    if (m_refreshRunning) {
        // Share the running refresh: a second request would send a refresh
        // token the first one is about to retire.
        const bool shared = co_await qCoro(this, &AuthManager::refreshFinished);
        co_return shared;
    }
    QPointer<AuthManager> self(this);
    m_refreshRunning = true;
    const bool refreshed = co_await performRefresh();
    if (!self)
        co_return false;
    // Cleared before the signal, so a listener that asks again starts a new refresh and does not
    // wait for a signal that has already gone out.
    m_refreshRunning = false;
    Q_EMIT refreshFinished(refreshed);
    co_return refreshed;
}

QCoro::Task<bool> AuthManager::performRefresh()
{
    QPointer<AuthManager> self(this);
    const std::shared_ptr<SecretStore> store = co_await secretStoreAsync();
    if (!self)
        co_return false;
    const std::optional<QString> refreshToken = co_await store->readAsync(Item::refreshToken);
    // Without a stored refresh token there is nothing to exchange, and no request is sent.
    if (!self || !refreshToken || refreshToken->isEmpty())
        co_return false;
    const std::optional<QUrl> url = AccountApi::endpoint(QStringLiteral("/api/auth/refresh"));
    if (!url)
        co_return false;
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(m_timing.refreshTimeoutMs);
    const QJsonObject body{{QStringLiteral("client_id"), clientId}, {QStringLiteral("refresh_token"), *refreshToken}};

    const quint64 generation = m_signInGeneration;
    // The running reply is left in m_refreshReply, where refreshAtLaunch() can abort it once its
    // budget is spent.
    const AccountApi::Reply reply =
        co_await AccountApi::sendCounted(this, m_pendingReplies, request, "POST",
                                         QJsonDocument(body).toJson(QJsonDocument::Compact), &m_refreshReply);
    // Tokens that arrive after a sign-out must not sign the old account back in.
    if (!self || generation != m_signInGeneration || reply.status != 200)
        co_return false;
    const QJsonDocument answer = QJsonDocument::fromJson(reply.body);
    const std::optional<Tokens> tokens = answer.isObject() ? readTokens(answer.object()) : std::nullopt;
    if (!tokens)
        co_return false;
    // Another batch may still be writing. The wait can let a sign-out in, hence the second check
    // of the generation after it.
    co_await secretWritesIdle();
    if (!self || generation != m_signInGeneration)
        co_return false;
    // The generation stays as it is, because a refresh continues the same sign-in; the stored user
    // items are not touched either. The result is false when a sign-out cut in and the new tokens
    // were deleted again.
    co_return writeSecrets([&] { storeTokens(*tokens); });
}

void AuthManager::setState(const AuthState &state)
{
    if (m_state == state)
        return;
    m_state = state;
    // The address to open by hand belongs to a waiting sign-in, so it is withdrawn on leaving the
    // polling state, before stateChanged goes out.
    if (state.kind() != AuthState::Kind::Polling)
        setUnopenedLoginUrl(QString());
    Q_EMIT stateChanged();
}

// Only web addresses are handed on. The address is offered by hand whenever
// no browser took it, as long as that sign-in still waits.
QCoro::Task<void> AuthManager::openLoginPage(QUrl page, QString deviceCode)
{
    QPointer<AuthManager> self(this);
    setUnopenedLoginUrl(QString());
    if (!isWebUrl(page) || !m_urlOpener)
        co_return;
    const bool opened = co_await m_urlOpener(page);
    // Compared with the state built from this device code, since the sign-in may have ended or
    // given way to another while the browser was starting.
    if (!self || m_state != AuthState::polling(deviceCode))
        co_return;
    if (!opened)
        qWarning().noquote() << "[AuthManager] no browser could be opened on the sign-in page";
    setUnopenedLoginUrl(opened ? QString() : page.toString());
}

void AuthManager::setUnopenedLoginUrl(const QString &url)
{
    if (m_unopenedLoginUrl == url)
        return;
    m_unopenedLoginUrl = url;
    Q_EMIT unopenedLoginUrlChanged();
}

void AuthManager::setLoginAttempts(qint64 attempts)
{
    if (m_loginAttempts == attempts)
        return;
    m_loginAttempts = attempts;
    Q_EMIT loginAttemptsChanged();
}

// The synchronous counterpart of secretStoreAsync(). Both fill the same member, so the one that
// fills it first decides for later calls of either.
SecretStore &AuthManager::secretStore() const
{
    if (!m_secretStore)
        m_secretStore = AuthSecretStore::shared();
    return *m_secretStore;
}

QCoro::Task<std::shared_ptr<SecretStore>> AuthManager::secretStoreAsync()
{
    if (!m_secretStore) {
        QPointer<AuthManager> self(this);
        std::shared_ptr<SecretStore> chosen = co_await AuthSecretStore::sharedAsync();
        // A store that was set during the wait is not overwritten.
        if (self && !m_secretStore)
            m_secretStore = chosen;
        co_return chosen;
    }
    // A copy: QCoro moves from an lvalue handed to co_return.
    co_return std::shared_ptr<SecretStore>(m_secretStore);
}

void AuthManager::saveKeychain(const QString &key, const QString &value)
{
    secretStore().save(key, value);
    keepItem(key, value);
}

void AuthManager::deleteKeychain(const QString &key)
{
    secretStore().remove(key);
    keepItem(key, std::nullopt);
}

// Updates the copy in memory to match the store. A new access token is kept silently, the user id
// and e-mail emit accountChanged when their value differs, and other keys have no copy here.
void AuthManager::keepItem(const QString &key, const std::optional<QString> &value)
{
    if (key == Item::accessToken) {
        m_accessToken = value;
        return;
    }
    std::optional<QString> *kept = key == Item::userId ? &m_userId : key == Item::userEmail ? &m_userEmail : nullptr;
    if (!kept || *kept == value)
        return;
    *kept = value;
    Q_EMIT accountChanged();
}

QString AuthManager::registrationLanguage()
{
    const QVariant stored = QSettings().value(QStringLiteral("appLanguage"));
    // A stored value of another type, or none, falls back to the system locale, whose name looks
    // like "de_DE".
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return QLocale().name();
}

QString AuthManager::appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("unknown") : version;
}

QString AuthManager::osVersion()
{
    // Three numbers, the patch included even when 0.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?")).match(QSysInfo::kernelVersion());
    // A group missing from the kernel version is captured as empty and becomes 0: "6.8" gives
    // 6.8.0, while "6.8.12-generic" gives 6.8.12.
    const auto part = [&](int index) { return match.captured(index).isEmpty() ? QStringLiteral("0") : match.captured(index); };
    return QStringLiteral("%1 %2.%3.%4").arg(QSysInfo::kernelType() == QLatin1String("linux") ? QStringLiteral("Linux") : QSysInfo::kernelType(),
                                             part(1), part(2), part(3));
}

QString AuthManager::deviceModel()
{
    // The product name the Linux kernel reports from the machine's firmware. Where the file cannot
    // be opened or is blank, the CPU architecture, such as "x86_64", is sent in its place.
    QFile productName(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (productName.open(QIODevice::ReadOnly)) {
        const QString model = QString::fromUtf8(productName.readAll()).trimmed();
        if (!model.isEmpty())
            return model;
    }
    return QSysInfo::currentCpuArchitecture();
}
