/*
 * Runs AuthManager against the local hosted service through sign-in, polling, refresh, launch
 * check and sign-out. One service process serves all cases, while init() resets it and gives each
 * case its own home folder and secret store. A case usually configures the service's delays or
 * failures, gets a manager from makeManager(), and waits in the event loop for a state. The
 * outcome is then compared in three places: the manager, the stored items and the service's count
 * of requests. Wrapped stores add the interleavings that a plain file store cannot produce.
 */
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/FileSecretStore.h"
#include "DeferredSecretStore.h"
#include "HostedServiceFixture.h"
#include "TestHome.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The sign-out cases walk this list to prove nothing is left behind, so an item AuthManager starts
// to store must be added here to be covered.
const QStringList allItems = {u"access_token"_s, u"refresh_token"_s, u"token_expires_at"_s,
                              u"user_nickname"_s, u"user_email"_s,   u"user_id"_s};

// Polls come every 20 ms to keep the cases short, while the limits are long enough not to be
// reached by accident. A case about a limit lowers just that one.
AuthManager::Timing fastTiming()
{
    AuthManager::Timing timing;
    timing.pollIntervalMs = 20;
    timing.longestPollingMs = 20'000;
    timing.registerTimeoutMs = 5'000;
    timing.refreshTimeoutMs = 5'000;
    timing.launchRefreshBudgetMs = 5'000;
    return timing;
}

// Turns a coroutine into a plain call by running the event loop until it is done, for up to 10
// seconds. T needs a default constructor, because the result exists before the task fills it.
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    bool done = false;
    T result{};
    // The lambda has a name because a coroutine lambda reads its captures from the closure object,
    // which must live as long as the coroutine does.
    auto wrapper = [&]() -> QCoro::Task<> {
        result = co_await task;
        done = true;
    };
    auto running = wrapper();
    // Returning after a timeout would leave the coroutine writing to locals that are gone, so the
    // whole test program stops instead.
    if (!QTest::qWaitFor([&] { return done; }, 10'000))
        qFatal("task did not finish");
    return result;
}

// Runs other work in the middle of a save, as the Secret Service's nested
// event loop lets network replies do.
class InterruptedStore : public SecretStore
{
public:
    explicit InterruptedStore(std::shared_ptr<SecretStore> inner) : m_inner(std::move(inner)) {}

    // Used up by the next save(); a case that wants a second interruption has to set it again.
    std::function<void()> duringNextSave;

    std::optional<QString> read(const QString &account) override { return m_inner->read(account); }
    void remove(const QString &account) override { m_inner->remove(account); }
    void save(const QString &account, const QString &value) override
    {
        // The value is written before the interruption, which thus finds this item stored and
        // those that follow it still missing.
        m_inner->save(account, value);
        // Emptied before it is called, so a save made from within the interruption does not start
        // it again.
        if (auto interruption = std::exchange(duringNextSave, nullptr))
            interruption();
    }

private:
    std::shared_ptr<SecretStore> m_inner;
};

// Gives the form token_expires_at is stored in: seconds since the epoch as text with three
// decimals. A negative argument makes a token that has already expired.
QString nowPlus(double seconds)
{
    return QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + seconds, 'f', 3);
}

} // namespace

// QCOMPARE picks this overload up to print states that differ, and frees the text with delete[],
// which is why it comes from qstrdup.
char *toString(const AuthState &state)
{
    const QString text = QStringLiteral("%1(%2)").arg(int(state.kind())).arg(state.deviceCode() + state.nickname() + state.message());
    return qstrdup(qPrintable(text));
}

class tst_AuthManager : public QObject
{
    Q_OBJECT

private:
    // Needs the store that init() creates. The opener only records the address and gives the
    // answer the case has chosen, so no real browser starts.
    std::unique_ptr<AuthManager> makeManager(AuthManager::Timing timing = fastTiming())
    {
        auto manager = std::make_unique<AuthManager>();
        manager->setSecretStore(m_store);
        manager->setTiming(timing);
        manager->setUrlOpener([this](QUrl url) -> QCoro::Task<bool> {
            m_opened.append(url);
            // The desktop's launcher may fail only after it started.
            if (m_browserAnswersLate)
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return m_browserOpens;
        });
        return manager;
    }

    // Writes straight to the file store, as an earlier run would have left it. The nickname Kept
    // differs from the service's Dev User, so a restored sign-in can be told from a new one.
    void storeSignIn(const QJsonObject &tokens, const QString &expiry)
    {
        m_store->save(u"access_token"_s, tokens.value(u"access_token"_s).toString());
        m_store->save(u"refresh_token"_s, tokens.value(u"refresh_token"_s).toString());
        m_store->save(u"token_expires_at"_s, expiry);
        m_store->save(u"user_nickname"_s, u"Kept"_s);
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<HostedServiceFixture> m_service;
    std::shared_ptr<FileSecretStore> m_store;
    QList<QUrl> m_opened;
    bool m_browserOpens = true;
    bool m_browserAnswersLate = false;

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<HostedServiceFixture>();
        // When this fails, for instance because Node is missing, QTest runs none of the cases,
        // which could not work without the service.
        QVERIFY(m_service->isRunning());
    }

    void cleanupTestCase()
    {
        m_service.reset();
    }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_service->reset();
        // Built on the new home's path, so it has to come after m_home is replaced.
        m_store = std::make_shared<FileSecretStore>(u"com.quorvex.auth"_s, m_home->filePath(u"secrets.json"_s));
        m_opened.clear();
        m_browserOpens = true;
        m_browserAnswersLate = false;
    }

    void cleanup()
    {
        // One case points the variable at a dead port. Putting it back here, not in that case,
        // works even when the case stops at a failed check.
        qputenv("ZORVATH_HOSTED_SERVICE_URL", m_service->url().toString().toUtf8());
        m_home.reset();
    }

    void signInCompletesAndStoresTheAccount()
    {
        // Three poll intervals pass before the approval, which leaves time to see the Polling
        // state below.
        m_service->configure({{u"autoApproveAfterMs"_s, 60}});
        auto manager = makeManager();
        QSignalSpy announced(manager.get(), &AuthManager::loginSubject);
        QCOMPARE(manager->state(), AuthState::checking());

        manager->login();
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);
        const QString deviceCode = manager->state().deviceCode();
        QCOMPARE(deviceCode.size(), 32);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(QUrlQuery(m_opened.first()).queryItemValue(u"code"_s), deviceCode);
        QCOMPARE(manager->loginAttempts(), 1);

        QTRY_COMPARE(manager->state(), AuthState::loggedIn(u"Dev User"_s));
        QVERIFY(manager->isLoggedIn());
        // Success sets the count back, so earlier tries do not use up the limit for a later
        // sign-in.
        QCOMPARE(manager->loginAttempts(), 0);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first().first().toString(), manager->accessToken().value());
        QVERIFY(manager->accessToken()->startsWith(u"at_"_s));
        QVERIFY(m_store->read(u"refresh_token"_s)->startsWith(u"rt_"_s));
        QCOMPARE(manager->userId(), u"u_1001"_s);
        QCOMPARE(manager->userEmail(), u"dev@example.test"_s);
        const double expiry = m_store->read(u"token_expires_at"_s)->toDouble();
        // The service hands out a lifetime of 3600 seconds, but what is stored is the moment of
        // expiry. The 60 seconds of slack allow for a slow machine.
        QVERIFY(qAbs(expiry - (QDateTime::currentMSecsSinceEpoch() / 1000.0 + 3600)) < 60);

        // No further polls once completed.
        QVERIFY(!manager->isPolling());
    }

    void signInPageWithoutBrowserIsOfferedByHand_data()
    {
        QTest::addColumn<bool>("answersLate");
        QTest::newRow("no browser to start") << false;
        QTest::newRow("the launcher failed") << true;
    }

    void signInPageWithoutBrowserIsOfferedByHand()
    {
        QFETCH(bool, answersLate);
        // The approval is late enough for the launcher's delayed failure, about 20 ms in, to be
        // seen before the sign-in completes.
        m_service->configure({{u"autoApproveAfterMs"_s, 300}});
        m_browserOpens = false;
        m_browserAnswersLate = answersLate;
        auto manager = makeManager();
        QTest::ignoreMessage(QtWarningMsg, "[AuthManager] no browser could be opened on the sign-in page");
        manager->login();
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);
        QCOMPARE(m_opened.size(), 1);
        // Waited for, because a launcher that fails late gives its answer after the state has
        // already turned to Polling.
        QTRY_COMPARE(manager->unopenedLoginUrl(), m_opened.first().toString());

        // Signed in through the address typed by hand, nothing is left to open.
        QTRY_VERIFY(manager->isLoggedIn());
        // The offered address is dropped once signed in, or the page would go on asking the user
        // to open it.
        QCOMPARE(manager->unopenedLoginUrl(), QString());
    }

    void signInPageOpenedInBrowserLeavesNothingToOpen()
    {
        m_service->configure({{u"autoApproveAfterMs"_s, 60'000}});
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);
        QCOMPARE(manager->unopenedLoginUrl(), QString());
    }

    void registrationFailures_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("message");
        // Each failNext entry makes the service answer a request for that path with the given
        // status and body, so the failure reaches the manager over a real connection.
        QTest::newRow("http 500") << QJsonObject{{u"failNext"_s, QJsonArray{QJsonObject{{u"path"_s, u"/api/auth/device-register"_s}, {u"status"_s, 500}}}}}
                                  << u"Login service error (HTTP 500), please try again later"_s;
        QTest::newRow("not json") << QJsonObject{{u"failNext"_s, QJsonArray{QJsonObject{{u"path"_s, u"/api/auth/device-register"_s}, {u"status"_s, 200}, {u"body"_s, u"not json"_s}}}}}
                                  << u"Login service returned invalid data"_s;
        // Valid JSON with a device code of 7 as a number: it must be refused and not converted to
        // text.
        QTest::newRow("code not text") << QJsonObject{{u"failNext"_s, QJsonArray{QJsonObject{{u"path"_s, u"/api/auth/device-register"_s}, {u"status"_s, 200}, {u"body"_s, u"{\"device_code\":7,\"login_url\":\"http://x\"}"_s}}}}}
                                       << u"Login service returned invalid data"_s;
    }

    void registrationFailures()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, message);
        m_service->configure(config);
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE(manager->state(), AuthState::error(message));
        // The sign-in page is opened only after a usable answer, so none of these failures may
        // reach the opener.
        QVERIFY(m_opened.isEmpty());
    }

    void failedRegistrationBodyIsShortenedInTheLog()
    {
        const QString longBody = QString(1'000, u'x');
        m_service->configure({{u"failNext"_s, QJsonArray{QJsonObject{{u"path"_s, u"/api/auth/device-register"_s}, {u"status"_s, 502}, {u"body"_s, longBody}}}}});
        // Of the 1,000 characters exactly 200 may be logged, followed by an ellipsis. The anchors
        // at both ends make a longer line fail to match.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[AuthManager\\] device-register HTTP 502: x{200}…$"_s));
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE(manager->state(), AuthState::error(u"Login service error (HTTP 502), please try again later"_s));
    }

    void unreachableServiceGivesTheConnectMessage()
    {
        qputenv("ZORVATH_HOSTED_SERVICE_URL", "http://127.0.0.1:1");
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Error);
        // Only the beginning is compared, as the rest is the network error's own wording.
        QVERIFY(manager->state().message().startsWith(u"Unable to connect to login service: "_s));
    }

    void sixthAttemptIsRefusedUntilRetry()
    {
        m_service->configure({{u"autoApproveAfterMs"_s, -1}});
        // No poll comes due here, so every request is a registration.
        AuthManager::Timing timing = fastTiming();
        timing.pollIntervalMs = 600'000;
        auto manager = makeManager(timing);
        for (int attempt = 1; attempt <= 5; ++attempt) {
            manager->login();
            // Each registration has to reach the service before the next login() starts, or the
            // count of five would not be certain.
            QTRY_COMPARE(m_service->requestCount(u"/api/auth/device-register"_s), attempt);
            QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);
        }
        manager->login();
        // Compared without waiting: the refusal is decided inside login(), before a request is
        // made.
        QCOMPARE(manager->state(), AuthState::error(u"Too many login attempts, please try again later"_s));
        // A request sent now would be waiting for its answer.
        QCOMPARE(manager->pendingReplies(), 0);
        QCOMPARE(m_service->requestCount(u"/api/auth/device-register"_s), 5);

        manager->retry();
        // retry() starts the count again and then makes an attempt itself, so it reads 1 and not
        // 0. That attempt is the sixth registration the service sees.
        QCOMPARE(manager->loginAttempts(), 1);
        QTRY_COMPARE(m_service->requestCount(u"/api/auth/device-register"_s), 6);
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);
    }

    void pollingTimesOut()
    {
        m_service->configure({{u"autoApproveAfterMs"_s, -1}});
        AuthManager::Timing timing = fastTiming();
        // At 20 ms per poll there is room for several polls before the limit, which the request
        // count below relies on.
        timing.longestPollingMs = 150;
        auto manager = makeManager(timing);
        manager->login();
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);
        QTRY_COMPARE(manager->state(), AuthState::timeout());
        QVERIFY(m_service->requestCount(u"/api/auth/device-poll"_s) > 0);
        QVERIFY(!manager->isPolling());
    }

    void completedAnswerWithoutTokensIsAnError()
    {
        // The answer says completed and has an access token, but no refresh token. It must be
        // refused as a whole, so at_x may not be stored either.
        m_service->configure({{u"autoApproveAfterMs"_s, -1},
                              {u"failNext"_s, QJsonArray{QJsonObject{{u"path"_s, u"/api/auth/device-poll"_s}, {u"status"_s, 200},
                                                                     {u"body"_s, u"{\"status\":\"completed\",\"access_token\":\"at_x\"}"_s}}}}});
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE(manager->state(), AuthState::error(u"Login service returned invalid data"_s));
        QVERIFY(!manager->accessToken());
        QVERIFY(!manager->isPolling());
    }

    void newSignInReplacesThePreviousAccountsDetails()
    {
        m_store->save(u"user_id"_s, u"u_old"_s);
        m_store->save(u"user_email"_s, u"old@example.test"_s);
        // The new account has an empty e-mail address and a null id. Both have to erase the old
        // values, otherwise the new sign-in would carry the previous user's id.
        m_service->configure({{u"autoApproveAfterMs"_s, 0}, {u"user"_s, QJsonObject{{u"nickname"_s, u"New"_s}, {u"email"_s, u""_s}, {u"user_id"_s, QJsonValue::Null}}}});
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE(manager->state(), AuthState::loggedIn(u"New"_s));
        QCOMPARE(manager->userId(), std::nullopt);
        QCOMPARE(manager->userEmail(), std::nullopt);
    }

    void pollsNeverOverlap()
    {
        // Each answer takes 120 ms while a poll is due every 20 ms, so polls sent by the clock
        // alone would pile up about six deep.
        m_service->configure({{u"autoApproveAfterMs"_s, 300}, {u"delayMs"_s, QJsonObject{{u"/api/auth/device-poll"_s, 120}}}});
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE_WITH_TIMEOUT(manager->state(), AuthState::loggedIn(u"Dev User"_s), 5'000);
        // The service keeps its own record of how many requests for a path were open at once, so
        // an overlap is seen even if the manager does not notice it.
        QCOMPARE(m_service->state().value(u"maxInFlight"_s).toObject().value(u"/api/auth/device-poll"_s).toInt(), 1);
    }

    // The rows fail in different places. After one registration the service answers 503; after
    // five the manager refuses by itself, and the prepared 503 is not used.
    void failedRegistrationStopsTheEarlierPoll_data()
    {
        QTest::addColumn<int>("registrations");
        QTest::addColumn<QString>("message");
        QTest::newRow("service error") << 1 << u"Login service error (HTTP 503), please try again later"_s;
        QTest::newRow("too many attempts") << 5 << u"Too many login attempts, please try again later"_s;
    }

    void failedRegistrationStopsTheEarlierPoll()
    {
        QFETCH(int, registrations);
        QFETCH(QString, message);
        m_service->configure({{u"autoApproveAfterMs"_s, -1}});
        auto manager = makeManager();
        QString lastCode;
        for (int attempt = 1; attempt <= registrations; ++attempt) {
            manager->login();
            // The kind alone is not enough from the second round on, since the state may still be
            // Polling for the earlier code.
            QTRY_VERIFY(manager->state().kind() == AuthState::Kind::Polling && manager->state().deviceCode() != lastCode);
            lastCode = manager->state().deviceCode();
        }

        m_service->configure({{u"failNext"_s, QJsonArray{QJsonObject{{u"path"_s, u"/api/auth/device-register"_s}, {u"status"_s, 503}}}}});
        manager->login();
        QTRY_COMPARE(manager->state(), AuthState::error(message));
        // The poll of the earlier code stopped with the error, so its approval signs nobody in.
        QVERIFY(!manager->isPolling());
        // The call runs the event loop until it is answered, so a poll still going would get its
        // chance to act.
        m_service->approve(lastCode);
        QCOMPARE(manager->state().kind(), AuthState::Kind::Error);
        QVERIFY(!manager->accessToken());
    }

    void newRegistrationReplacesTheEarlierPoll()
    {
        m_service->configure({{u"autoApproveAfterMs"_s, -1}});
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);
        const QString firstCode = manager->state().deviceCode();
        manager->login();
        // Only a code that differs shows that the second registration has been answered and has
        // taken over.
        QTRY_VERIFY(manager->state().kind() == AuthState::Kind::Polling && manager->state().deviceCode() != firstCode);
        const int polls = m_service->requestCount(u"/api/auth/device-poll"_s);
        m_service->approve(firstCode);
        // Polls go one at a time: once three more have come in, the two before
        // them were answered, and a poll of the earlier code would have been
        // among them.
        QTRY_VERIFY(m_service->requestCount(u"/api/auth/device-poll"_s) >= polls + 3);
        QCOMPARE(manager->state().kind(), AuthState::Kind::Polling);
    }

    void logoutClearsEveryItemAndDropsLateReplies()
    {
        for (const QString &item : allItems)
            m_store->save(item, u"value"_s);
        // The registration's answer is held back for 150 ms, so the logout() that directly follows
        // login() comes while the request is still out.
        m_service->configure({{u"autoApproveAfterMs"_s, 0}, {u"delayMs"_s, QJsonObject{{u"/api/auth/device-register"_s, 150}}}});
        auto manager = makeManager();
        QSignalSpy loggedOut(manager.get(), &AuthManager::logoutSubject);
        manager->login();
        manager->logout();
        QCOMPARE(manager->state(), AuthState::notLoggedIn());
        QCOMPARE(loggedOut.size(), 1);
        for (const QString &item : allItems)
            QVERIFY2(!m_store->read(item), qPrintable(item));
        QVERIFY(!manager->isLoggedIn());

        // The request did reach the service, so what follows tests an answer that is dropped and
        // not a request that was never made.
        QTRY_COMPARE(m_service->requestCount(u"/api/auth/device-register"_s), 1);
        QTRY_COMPARE(manager->pendingReplies(), 0);
        QCOMPARE(manager->state(), AuthState::notLoggedIn());
        QCOMPARE(m_service->requestCount(u"/api/auth/device-poll"_s), 0);
        QVERIFY(m_opened.isEmpty());
    }

    void launchWithoutRefresh_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<AuthState>("expected");
        QTest::newRow("nothing stored") << QStringList{} << AuthState::notLoggedIn();
        QTest::newRow("empty token") << QStringList{u"access_token"_s, u""_s} << AuthState::notLoggedIn();
        // A token without an expiry counts as valid, and without a stored nickname the name falls
        // back to User.
        QTest::newRow("no expiry") << QStringList{u"access_token"_s, u"at_1"_s} << AuthState::loggedIn(u"User"_s);
        // A nickname stored as empty text is shown as it is; the fallback to User is only for one
        // that is absent.
        QTest::newRow("future expiry, empty nickname")
            << QStringList{u"access_token"_s, u"at_1"_s, u"token_expires_at"_s, nowPlus(600), u"user_nickname"_s, u""_s}
            << AuthState::loggedIn(u""_s);
        // Read leniently, " 1" would be one second after the epoch and long expired. Since it does
        // not parse strictly, it is treated like a missing expiry and no refresh is sent.
        QTest::newRow("expiry with a leading blank is unreadable")
            << QStringList{u"access_token"_s, u"at_1"_s, u"token_expires_at"_s, u" 1"_s, u"user_nickname"_s, u"Ann"_s}
            << AuthState::loggedIn(u"Ann"_s);
    }

    void launchWithoutRefresh()
    {
        QFETCH(QStringList, items);
        QFETCH(AuthState, expected);
        // The list alternates names and values. The condition keeps the last pair complete and
        // skips the loop for an empty list.
        for (qsizetype i = 0; i + 1 < items.size(); i += 2)
            m_store->save(items.at(i), items.at(i + 1));
        auto manager = makeManager();
        QSignalSpy announced(manager.get(), &AuthManager::loginSubject);
        manager->checkOnLaunch();
        // The file store answers at once, so the state is settled when checkOnLaunch() returns.
        QCOMPARE(manager->state(), expected);
        QCOMPARE(announced.size(), expected.kind() == AuthState::Kind::LoggedIn ? 1 : 0);
        QCOMPARE(m_service->requestCount(u"/api/auth/refresh"_s), 0);
    }

    void expiredTokenAtLaunch_data()
    {
        QTest::addColumn<bool>("validRefreshToken");
        QTest::addColumn<int>("refreshDelayMs");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("refresh succeeds") << true << 0 << true;
        QTest::newRow("refresh refused") << false << 0 << false;
        QTest::newRow("refresh too slow") << true << 1'000 << false;
    }

    void expiredTokenAtLaunch()
    {
        QFETCH(bool, validRefreshToken);
        QFETCH(int, refreshDelayMs);
        QFETCH(bool, signedIn);
        QJsonObject tokens = m_service->signIn();
        // The service does not know this token, so the refresh gets a real refusal.
        if (!validRefreshToken)
            tokens[u"refresh_token"_s] = u"rt_unknown"_s;
        const QString expiry = nowPlus(0);
        storeSignIn(tokens, expiry);
        m_service->configure({{u"delayMs"_s, QJsonObject{{u"/api/auth/refresh"_s, refreshDelayMs}}}});

        AuthManager::Timing timing = fastTiming();
        // Far below the 1,000 ms delay of the slow row, so there the launch check gives up before
        // the answer comes.
        timing.launchRefreshBudgetMs = 300;
        auto manager = makeManager(timing);
        QSignalSpy announced(manager.get(), &AuthManager::loginSubject);
        manager->checkOnLaunch();
        QCOMPARE(manager->state(), AuthState::checking());
        QTRY_VERIFY(manager->state() != AuthState::checking());

        if (signedIn) {
            QCOMPARE(manager->state(), AuthState::loggedIn(u"Kept"_s));
            QCOMPARE(announced.size(), 1);
            // A new token proves the refresh took place; the name Kept above shows that the stored
            // account details were left alone.
            QVERIFY(manager->accessToken() != tokens.value(u"access_token"_s).toString());
            QCOMPARE(announced.first().first().toString(), manager->accessToken().value());
        } else {
            QCOMPARE(manager->state(), AuthState::notLoggedIn());
            QCOMPARE(announced.size(), 0);
            // A failed restore keeps the stored sign-in for the next launch.
            QCOMPARE(manager->accessToken(), tokens.value(u"access_token"_s).toString());
            QCOMPARE(m_store->read(u"token_expires_at"_s), expiry);
        }
        if (refreshDelayMs > 0) {
            // The abandoned refresh stores nothing, cut off or answered late.
            QTRY_COMPARE(manager->pendingReplies(), 0);
            // Checked again once no reply is pending, because a late answer could still have
            // replaced the token after the state was settled.
            QCOMPARE(manager->accessToken(), tokens.value(u"access_token"_s).toString());
        }
    }

    void concurrentRefreshesShareOneRequest()
    {
        // The token is good for another hour, and yet each refresh below sends a request:
        // refreshTokenIfNeeded() does not go by the expiry here.
        storeSignIn(m_service->signIn(), nowPlus(3600));
        m_service->configure({{u"delayMs"_s, QJsonObject{{u"/api/auth/refresh"_s, 100}}}});
        auto manager = makeManager();
        std::optional<bool> first;
        std::optional<bool> second;
        auto run = [&](std::optional<bool> &into) -> QCoro::Task<> { into = co_await manager->refreshTokenIfNeeded(); };
        // Both calls run up to their first wait before the event loop turns, so the second finds
        // the first one's request still open and has to join it.
        auto a = run(first);
        auto b = run(second);
        QTRY_VERIFY(first && second);
        QVERIFY(*first && *second);
        QCOMPARE(m_service->requestCount(u"/api/auth/refresh"_s), 1);

        QVERIFY(awaitTask(manager->refreshTokenIfNeeded()));
        // Sharing ends with the answer. A later call makes a request of its own and does not reuse
        // the old result.
        QCOMPARE(m_service->requestCount(u"/api/auth/refresh"_s), 2);
    }

    void refreshFailures_data()
    {
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("expectedRequests");
        // A null token means the item is not stored at all, while the next row stores it as empty
        // text. Neither may lead to a request.
        QTest::newRow("no refresh token") << QString() << QString() << 0;
        QTest::newRow("empty refresh token") << u""_s << QString() << 0;
        QTest::newRow("refused") << u"rt_unknown"_s << QString() << 1;
        // Here the request succeeds, but the lifetime is the text "60" and not a number, so none
        // of the new tokens may be written.
        QTest::newRow("expires_in as text") << u"rt_any"_s << u"{\"access_token\":\"a\",\"refresh_token\":\"r\",\"expires_in\":\"60\"}"_s << 1;
    }

    void refreshFailures()
    {
        QFETCH(QString, refreshToken);
        QFETCH(QString, answer);
        QFETCH(int, expectedRequests);
        m_store->save(u"access_token"_s, u"at_old"_s);
        if (!refreshToken.isNull())
            m_store->save(u"refresh_token"_s, refreshToken);
        if (!answer.isNull())
            m_service->configure({{u"failNext"_s, QJsonArray{QJsonObject{{u"path"_s, u"/api/auth/refresh"_s}, {u"status"_s, 200}, {u"body"_s, answer}}}}});
        auto manager = makeManager();
        QVERIFY(!awaitTask(manager->refreshTokenIfNeeded()));
        QCOMPARE(m_service->requestCount(u"/api/auth/refresh"_s), expectedRequests);
        QCOMPARE(m_store->read(u"access_token"_s), u"at_old"_s);
        // A failed refresh on its own does not sign the user out; the state stays what it was
        // before.
        QCOMPARE(manager->state(), AuthState::checking());
    }

    void refreshAnsweredAfterLogoutStoresNothing()
    {
        storeSignIn(m_service->signIn(), nowPlus(3600));
        m_service->configure({{u"delayMs"_s, QJsonObject{{u"/api/auth/refresh"_s, 150}}}});
        auto manager = makeManager();
        std::optional<bool> refreshed;
        auto run = [&]() -> QCoro::Task<> { refreshed = co_await manager->refreshTokenIfNeeded(); };
        auto task = run();
        // Signed out while the request is out: its answer comes after.
        QTRY_COMPARE(manager->pendingReplies(), 1);
        manager->logout();
        QTRY_VERIFY(refreshed.has_value());
        // The waiting caller must get false. A true here would make it go on with a token that no
        // longer exists.
        QVERIFY(!*refreshed);
        QCOMPARE(m_service->requestCount(u"/api/auth/refresh"_s), 1);
        for (const QString &item : allItems)
            QVERIFY2(!m_store->read(item), qPrintable(item));
    }

    void signOutDuringTokenWritesLeavesNothing_data()
    {
        QTest::addColumn<bool>("duringRefresh");
        QTest::newRow("sign-in completing") << false;
        QTest::newRow("refresh") << true;
    }

    void signOutDuringTokenWritesLeavesNothing()
    {
        QFETCH(bool, duringRefresh);
        auto manager = makeManager();
        // Wraps the same file store, so the case can set up and inspect items through m_store
        // without setting off the interruption.
        auto store = std::make_shared<InterruptedStore>(m_store);
        manager->setSecretStore(store);
        // The sign-out hits right after the first item is written. The writer has to notice this
        // and stop, or the remaining items would bring half a sign-in back.
        store->duringNextSave = [&] { manager->logout(); };
        QSignalSpy announced(manager.get(), &AuthManager::loginSubject);
        QSignalSpy loggedOut(manager.get(), &AuthManager::logoutSubject);
        if (duringRefresh) {
            storeSignIn(m_service->signIn(), nowPlus(3600));
            QVERIFY(!awaitTask(manager->refreshTokenIfNeeded()));
        } else {
            m_service->configure({{u"autoApproveAfterMs"_s, 0}});
            manager->login();
            QTRY_COMPARE(loggedOut.size(), 1);
        }
        QCOMPARE(manager->state(), AuthState::notLoggedIn());
        // The sign-in was overtaken, so nobody may be told that it succeeded.
        QCOMPARE(announced.size(), 0);
        for (const QString &item : allItems)
            QVERIFY2(!m_store->read(item), qPrintable(item));
    }

    void signInCompletingDuringARefreshKeepsItsOwnTokens()
    {
        storeSignIn(m_service->signIn(), nowPlus(3600));
        // Needed after signIn(), which leaves the service approving at once; the login below has
        // to stay in polling.
        m_service->configure({{u"autoApproveAfterMs"_s, -1}});
        auto manager = makeManager();
        auto store = std::make_shared<InterruptedStore>(m_store);
        manager->setSecretStore(store);
        manager->login();
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);

        const QString completed = u"{\"status\":\"completed\",\"access_token\":\"at_login\",\"refresh_token\":\"rt_login\",\"expires_in\":60}"_s;
        bool answered = false;
        // Set only now, so the first save it meets is the refresh writing its new token. The
        // nested wait then lets the poll's completed answer in before the refresh goes on.
        store->duringNextSave = [&] {
            m_service->configure({{u"failNext"_s, QJsonArray{QJsonObject{{u"path"_s, u"/api/auth/device-poll"_s}, {u"status"_s, 200}, {u"body"_s, completed}}}}});
            // The completion answer arrives while the refresh is still writing:
            // taking it in ends the polling.
            answered = QTest::qWaitFor([&] { return !manager->isPolling(); });
        };
        // The refresh still reports success, although the tokens that stay are those of the
        // sign-in.
        QVERIFY(awaitTask(manager->refreshTokenIfNeeded()));
        QVERIFY(answered);
        // The prepared answer names no user, so the name is the fallback User and not the Kept of
        // the earlier account.
        QTRY_COMPARE(manager->state(), AuthState::loggedIn(u"User"_s));
        // The sign-in is the newer decision of the user. Had the refresh gone on writing, its
        // tokens would have replaced at_login or been mixed with rt_login.
        QCOMPARE(m_store->read(u"access_token"_s), u"at_login"_s);
        QCOMPARE(m_store->read(u"refresh_token"_s), u"rt_login"_s);
    }

    void launchCheckNeverWaitsInPlaceForTheStore_data()
    {
        QTest::addColumn<QString>("stored"); // "signIn", "expired" or "" for nothing
        QTest::addColumn<bool>("signOutMeanwhile");
        QTest::addColumn<AuthState>("expected");
        QTest::newRow("signed in") << u"signIn"_s << false << AuthState::loggedIn(u"Kept"_s);
        QTest::newRow("expired, refreshed") << u"expired"_s << false << AuthState::loggedIn(u"Kept"_s);
        QTest::newRow("nothing stored") << QString() << false << AuthState::notLoggedIn();
        QTest::newRow("signed out while checking") << u"signIn"_s << true << AuthState::notLoggedIn();
    }

    void launchCheckNeverWaitsInPlaceForTheStore()
    {
        QFETCH(QString, stored);
        QFETCH(bool, signOutMeanwhile);
        QFETCH(AuthState, expected);
        if (!stored.isEmpty())
            storeSignIn(m_service->signIn(), stored == u"expired"_s ? nowPlus(-1) : nowPlus(600));
        // Answers reads later and counts those made in place, so a launch check that blocks on the
        // store shows up in blockingReads.
        auto deferred = std::make_shared<DeferredSecretStore>(m_store);
        auto manager = makeManager();
        manager->setSecretStore(deferred);
        QSignalSpy announced(manager.get(), &AuthManager::loginSubject);

        manager->checkOnLaunch();
        QCOMPARE(manager->state(), AuthState::checking());
        if (signOutMeanwhile)
            manager->logout();
        QTRY_COMPARE(manager->state(), expected);
        // Every read answered: none is left to change the outcome.
        QTRY_COMPARE(deferred->readsUnderWay, 0);
        QCOMPARE(manager->state(), expected);
        QCOMPARE(announced.size(), expected.kind() == AuthState::Kind::LoggedIn ? 1 : 0);
        QCOMPARE(deferred->blockingReads, 0);
    }

    // The account's items are read once, by the launch check, without a wait
    // in place; the getters bindings call answer from memory from then on.
    void accountIsReadAtLaunchAndKeptInMemory()
    {
        storeSignIn(m_service->signIn(), nowPlus(600));
        m_store->save(u"user_id"_s, u"u_7"_s);
        m_store->save(u"user_email"_s, u"kept@example.test"_s);
        auto deferred = std::make_shared<DeferredSecretStore>(m_store);
        auto manager = makeManager();
        manager->setSecretStore(deferred);
        QSignalSpy accountChanged(manager.get(), &AuthManager::accountChanged);

        manager->checkOnLaunch();
        // Asked before the reads are answered, the getter says there is no user yet and does not
        // go to the store itself.
        QCOMPARE(manager->userId(), std::nullopt);
        QCOMPARE(manager->property("userEmail").toString(), QString());
        QTRY_COMPARE(manager->state(), AuthState::loggedIn(u"Kept"_s));
        QVERIFY(accountChanged.size() > 0);
        QCOMPARE(manager->userId(), u"u_7"_s);
        QCOMPARE(manager->property("userEmail").toString(), u"kept@example.test"_s);
        // With a user id at hand, the identity is that id and not the e-mail address.
        QCOMPARE(manager->userIdentity(), u"u_7"_s);
        QCOMPARE(manager->accessToken(), m_store->read(u"access_token"_s));

        // What the app writes is kept as written, and a sign-out forgets it.
        accountChanged.clear();
        manager->logout();
        QVERIFY(!accountChanged.isEmpty());
        QCOMPARE(manager->userEmail(), std::nullopt);
        QCOMPARE(manager->accessToken(), std::nullopt);
        QCOMPARE(deferred->blockingReads, 0);
    }

    void checkOnLaunchWhilePollingKeepsThePoll()
    {
        m_service->configure({{u"autoApproveAfterMs"_s, -1}});
        auto manager = makeManager();
        manager->login();
        QTRY_COMPARE(manager->state().kind(), AuthState::Kind::Polling);
        const QString code = manager->state().deviceCode();
        manager->checkOnLaunch();
        // Nothing is stored, so the check reports nobody signed in although a poll is running.
        QCOMPARE(manager->state(), AuthState::notLoggedIn());
        // The running poll must outlive that state change, or a sign-in the user finishes in the
        // browser would be lost.
        m_service->approve(code);
        QTRY_COMPARE(manager->state(), AuthState::loggedIn(u"Dev User"_s));
    }
};

QTEST_GUILESS_MAIN(tst_AuthManager)
#include "tst_AuthManager.moc"
