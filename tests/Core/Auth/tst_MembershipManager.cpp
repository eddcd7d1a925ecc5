/*
 * Checks how MembershipManager reads plan, profile and billing JSON, and how its published state
 * follows a sign-in, a failed request and a logout. The parser tests feed literals to static
 * functions. The others run a real AuthManager against one HostedServiceFixture that serves the
 * whole run and is reset before each test. Signing in means storing tokens in the secret store and
 * calling checkOnLaunch, which leads the bound membership manager to sync. Such tests then queue
 * failures or delays on the service, start a request and wait for the state to settle before
 * comparing.
 */
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/FileSecretStore.h"
#include "Core/Auth/MembershipManager.h"
#include "HostedServiceFixture.h"
#include "TestHome.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The lists are compared element by element, so the order here matters as much as the names. Pro
// and free plans yield exactly this list; max adds kimi-k3 at the end.
const QStringList baseIds = {u"deepseek-v4-pro"_s, u"deepseek-v4-flash"_s, u"qwen3.6-flash"_s,
                             u"qwen3.6-plus"_s,    u"qwen3.7-plus"_s,      u"qwen3.7-max"_s};

// Builds a complete failNext array holding one rule. A caller that needs two different failures in
// a row takes first() of two such arrays and joins them.
QJsonArray failNext(const QString &path, int status, int count = 1)
{
    return {QJsonObject{{u"path"_s, path}, {u"status"_s, status}, {u"count"_s, count}}};
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// QCOMPARE finds this through argument-dependent lookup, so it has to stay outside the anonymous
// namespace. QTest frees the result with delete[], which is why the text is copied with qstrdup
// before the temporary string goes away.
char *toString(const SyncState &state)
{
    return qstrdup(qPrintable(QStringLiteral("%1(%2)").arg(int(state.kind())).arg(state.message())));
}

class tst_MembershipManager : public QObject
{
    Q_OBJECT

private:
    // Only fills the secret store. Nothing is sent and no state changes until checkOnLaunch reads
    // the tokens, so a test can still alter the token object or the service beforehand.
    void signInWith(const QJsonObject &tokens)
    {
        m_store->save(u"access_token"_s, tokens.value(u"access_token"_s).toString());
        m_store->save(u"refresh_token"_s, tokens.value(u"refresh_token"_s).toString());
    }

    // Tokens an earlier run stored, taken in by the launch check before the
    // membership follows the account, so no profile sync runs beside the test.
    void restoreSignInQuietly(const QJsonObject &tokens)
    {
        signInWith(tokens);
        // The manager made by init() already follows the account and would start a sync on
        // sign-in, so it goes before the launch check and a new one is bound once the login has
        // settled.
        m_membership.reset();
        m_auth->checkOnLaunch();
        QTRY_VERIFY(m_auth->isLoggedIn());
        m_membership = std::make_unique<MembershipManager>();
        m_membership->setup(m_auth.get());
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<HostedServiceFixture> m_service;
    // Shared with the AuthManager, so tokens written here by a test are the ones the launch check
    // finds.
    std::shared_ptr<FileSecretStore> m_store;
    std::unique_ptr<AuthManager> m_auth;
    // Holds a plain pointer to the AuthManager from setup(), so it has to be destroyed first.
    // Being declared last gives the same order if cleanup() doesn't run.
    std::unique_ptr<MembershipManager> m_membership;

private Q_SLOTS:
    // One service is started for the whole run. If it isn't running, the failed check here makes
    // QTest skip the test functions.
    void initTestCase()
    {
        m_service = std::make_unique<HostedServiceFixture>();
        QVERIFY(m_service->isRunning());
    }

    void cleanupTestCase() { m_service.reset(); }

    // The home comes first because the secret file lies inside it. Resetting the service matters
    // as well: later tests compare absolute request counts and expect no leftover failures or
    // delays.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_service->reset();
        m_store = std::make_shared<FileSecretStore>(u"com.quorvex.auth"_s, m_home->filePath(u"secrets.json"_s));
        m_auth = std::make_unique<AuthManager>();
        m_auth->setSecretStore(m_store);
        m_membership = std::make_unique<MembershipManager>();
        m_membership->setup(m_auth.get());
    }

    // Tears down in reverse order of use: the membership manager before the AuthManager it points
    // to, and the home folder last, after the objects that work with files in it.
    void cleanup()
    {
        m_membership.reset();
        m_auth.reset();
        m_home.reset();
    }

    void membershipLevelAndLimits_data()
    {
        QTest::addColumn<QJsonObject>("membership");
        QTest::addColumn<QString>("level");
        QTest::addColumn<double>("maxBudget");
        QTest::addColumn<qint64>("rpmLimit");
        QTest::newRow("pro") << QJsonObject{{u"level"_s, u"pro"_s}, {u"max_budget"_s, 25}, {u"rpm_limit"_s, 60}} << u"pro"_s << 25.0 << qint64(60);
        // The level is matched with its exact case, so "Pro" falls back to free, while the budget
        // of 25.5 beside it is still read.
        QTest::newRow("capital Pro") << QJsonObject{{u"level"_s, u"Pro"_s}, {u"max_budget"_s, 25.5}} << u"free"_s << 25.5 << qint64(0);
        // A level that isn't text counts as free, and a limit of 60.5 isn't a whole number, so it
        // becomes 0 instead of being rounded.
        QTest::newRow("numeric level") << QJsonObject{{u"level"_s, 2}, {u"rpm_limit"_s, 60.5}} << u"free"_s << 0.0 << qint64(0);
        // Numbers sent as text aren't converted: "60" gives 0, yet the valid level next to it is
        // kept.
        QTest::newRow("rpm as text") << QJsonObject{{u"level"_s, u"max"_s}, {u"rpm_limit"_s, u"60"_s}} << u"max"_s << 0.0 << qint64(0);
    }

    void membershipLevelAndLimits()
    {
        QFETCH(QJsonObject, membership);
        QFETCH(QString, level);
        QFETCH(double, maxBudget);
        QFETCH(qint64, rpmLimit);
        const MembershipInfo info = MembershipManager::parseMembership(membership);
        QCOMPARE(info.levelText(), level);
        QCOMPARE(info.maxBudget, maxBudget);
        QCOMPARE(info.rpmLimit, rpmLimit);
    }

    void planModelsAreLimitedToTheLevel_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QJsonValue>("models");
        QTest::addColumn<QStringList>("expected");
        // Names are matched without regard to case but kept in the spelling that was sent. Of the
        // three, other-model is unknown and kimi-k3 isn't part of pro, so one remains.
        QTest::newRow("pro keeps allowed as sent") << u"pro"_s << QJsonValue(QJsonArray{u"Qwen3.6-Plus"_s, u"other-model"_s, u"kimi-k3"_s})
                                                   << QStringList{u"Qwen3.6-Plus"_s};
        // An empty list doesn't mean "no models": it gives the plan's full list, as a missing one
        // does.
        QTest::newRow("pro empty list") << u"pro"_s << QJsonValue(QJsonArray{}) << baseIds;
        QTest::newRow("free missing list") << u"free"_s << QJsonValue(QJsonValue::Undefined) << baseIds;
        QTest::newRow("max missing list") << u"max"_s << QJsonValue(QJsonValue::Undefined) << (baseIds + QStringList{u"kimi-k3"_s});
    }

    void planModelsAreLimitedToTheLevel()
    {
        QFETCH(QString, level);
        QFETCH(QJsonValue, models);
        QFETCH(QStringList, expected);
        QJsonObject membership{{u"level"_s, level}};
        // Undefined stands for a member that is absent, a different input from the empty array in
        // the row above it.
        if (!models.isUndefined())
            membership.insert(u"models"_s, models);
        QCOMPARE(MembershipManager::parseMembership(membership).models, expected);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // The rows are compared as instants, so 14:00 at +02:00 equals this noon in UTC.
        const QDateTime noon(QDate(2026, 1, 31), QTime(12, 0), QTimeZone::utc());
        QTest::newRow("fraction") << u"2026-01-31T12:00:00.250Z"_s << noon.addMSecs(250);
        QTest::newRow("no fraction") << u"2026-01-31T12:00:00Z"_s << noon;
        QTest::newRow("offset") << u"2026-01-31T14:00:00+02:00"_s << noon;
        // The form with a space carries no zone and is taken as UTC, whereas the "T" form without
        // a zone, in the last row, is refused.
        QTest::newRow("plain utc") << u"2026-01-31 12:00:00"_s << noon;
        QTest::newRow("other form") << u"31/01/2026"_s << QDateTime();
        QTest::newRow("no zone") << u"2026-01-31T12:00:00"_s << QDateTime();
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = MembershipManager::parseDate(text);
        // A refused text gives no value, which is turned into an invalid QDateTime here so that it
        // matches the rows expecting QDateTime().
        QCOMPARE(parsed.value_or(QDateTime()), expected);
        // A JSON number is never taken as a date, not even as a timestamp.
        QVERIFY(!MembershipManager::parseDate(QJsonValue(12)));
    }

    void profileKeysDropIncompleteElements()
    {
        // Element b has no "key" and is dropped without failing the profile, so c moves up to
        // index 1 in the checks below. Status, models and label may be missing.
        const QJsonObject profile{{u"api_keys"_s, QJsonArray{
            QJsonObject{{u"key_id"_s, u"a"_s}, {u"key_name"_s, u"A"_s}, {u"key"_s, u"sk-a"_s}, {u"status"_s, 1}, {u"label"_s, u"L"_s}},
            QJsonObject{{u"key_id"_s, u"b"_s}, {u"key_name"_s, u"B"_s}},
            QJsonObject{{u"key_id"_s, u"c"_s}, {u"key_name"_s, u"C"_s}, {u"key"_s, u"sk-c"_s}, {u"models"_s, QJsonArray{u"m"_s}}},
        }}};
        const auto parsed = MembershipManager::parseProfile(json(profile));
        // A profile without a membership member still parses; the membership is simply left unset.
        QVERIFY(parsed && parsed->apiKeys && !parsed->membership);
        QCOMPARE(parsed->apiKeys->size(), 2);
        QCOMPARE(parsed->apiKeys->at(0).label, u"L"_s);
        QCOMPARE(parsed->apiKeys->at(0).status, 1);
        QCOMPARE(parsed->apiKeys->at(1).keyId, u"c"_s);
        QCOMPARE(parsed->apiKeys->at(1).models, QStringList{u"m"_s});
        QCOMPARE(parsed->apiKeys->at(1).label, std::nullopt);

        QVERIFY(!MembershipManager::parseProfile("[1]"));
        // An empty object is a valid profile whose key list is unset. That differs from an empty
        // list, which would replace the published keys.
        QVERIFY(!MembershipManager::parseProfile(json({}))->apiKeys);
    }

    void billingShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        const QByteArray record = R"({"key":"sk-…1","key_id":"k1","spend":2.5})";
        QTest::newRow("keys member") << QByteArray(R"({"keys":[)" + record + "]}") << 1;
        QTest::newRow("bare array") << QByteArray("[" + record + "]") << 1;
        QTest::newRow("other member") << QByteArray(R"({"records":[)" + record + "]}") << 0;
        QTest::newRow("not json") << QByteArray("not json") << 0;
        // One element that isn't an object voids the whole array, including the good record before
        // it. The next row differs: an object lacking "key" is dropped alone.
        QTest::newRow("array with a number") << QByteArray("[" + record + ",3]") << 0;
        QTest::newRow("record without key dropped") << QByteArray(R"([{"key_id":"x"},)" + record + "]") << 1;
    }

    void billingShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QCOMPARE(MembershipManager::parseBillingArray(body).size(), count);
    }

    // The first record has nothing but a key, which then serves as id, name and display name. The
    // second has an empty alias, which is passed over in favour of key_name, so it shows as
    // "Work".
    void billingRecordDefaultsAndDisplayName()
    {
        const auto records = MembershipManager::parseBillingArray(
            R"([{"key":"sk-…9"},{"key":"sk-…8","key_alias":"","key_name":"Work","max_budget":50,"rpm_limit":60,"status":1,
                "created_at":"2026-01-01T00:00:00Z","updated_at":"2026-03-01 09:30:00","expires":"2026-12-31T23:59:59.000Z"}])");
        QCOMPARE(records.size(), 2);
        const KeyBillingInfo &bare = records.at(0);
        QCOMPARE(bare.keyId, u"sk-…9"_s);
        QCOMPARE(bare.keyName, u"sk-…9"_s);
        QCOMPARE(bare.spend, 0.0);
        // A budget that wasn't sent stays unset instead of becoming 0, unlike spend and status.
        QCOMPARE(bare.maxBudget, std::nullopt);
        QCOMPARE(bare.status, 0);
        QCOMPARE(bare.displayName(), u"sk-…9"_s);
        const KeyBillingInfo &full = records.at(1);
        QCOMPARE(full.displayName(), u"Work"_s);
        QCOMPARE(full.maxBudget, 50.0);
        QCOMPARE(full.rpmLimit, 60);
        QCOMPARE(full.updatedAt, QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc()));
        QVERIFY(full.createdAt && full.expires);
    }

    // Nobody is signed in here. Without a membership the instance offers the base list plus
    // kimi-k3, which is wider than what a known pro plan gets.
    void allowedIdsFollowThePlan()
    {
        QCOMPARE(m_membership->allowedQuorvexModelIDs(), baseIds + QStringList{u"kimi-k3"_s});
        QCOMPARE(MembershipManager::allowedModelIDs(MembershipLevel::Pro), baseIds);
    }

    void signInSyncsTheProfile()
    {
        // The spy is in place before the launch check, and the test never calls startSyncProfile
        // itself. A count of one shows that signing in starts the sync and that it reports once.
        QSignalSpy synced(m_membership.get(), &MembershipManager::profileSynced);
        signInWith(m_service->signIn());
        m_auth->checkOnLaunch();
        QTRY_COMPARE(m_membership->syncState(), SyncState::synced());
        QCOMPARE(synced.size(), 1);
        QVERIFY(m_membership->membership());
        QCOMPARE(m_membership->membership()->level, MembershipLevel::Pro);
        QCOMPARE(m_membership->membership()->models, baseIds);
        QCOMPARE(m_membership->membership()->maxKeys, 3);
        QCOMPARE(m_membership->apiKeys().size(), 1);
        QCOMPARE(m_membership->apiKeys().first().fullKey, u"sk-qvx-0123456789abcdef0123456789abcdef"_s);
        QVERIFY(m_membership->hasValidKey());
    }

    void profileUnauthorized_data()
    {
        QTest::addColumn<QJsonArray>("failures");
        QTest::addColumn<bool>("validRefreshToken");
        QTest::addColumn<SyncState>("expected");
        QTest::addColumn<bool>("loggedOut");
        QTest::newRow("refresh then 200") << failNext(u"/api/user/profile"_s, 401) << true << SyncState::synced() << false;
        // A count of 2 covers both the first request and the repeat after the refresh. The second
        // 401 ends the session.
        QTest::newRow("refresh then 401 again") << failNext(u"/api/user/profile"_s, 401, 2) << true << SyncState::idle() << true;
        // Two rules in one array: the first request gets 401, and the repeat after the refresh
        // gets 503. Such a server error is reported but leaves the user signed in.
        QTest::newRow("refresh then 503")
            << QJsonArray{failNext(u"/api/user/profile"_s, 401).first(), failNext(u"/api/user/profile"_s, 503).first()} << true
            << SyncState::error(u"HTTP 503"_s) << false;
        // A single 401 is enough here, since the refresh itself is refused and the request isn't
        // repeated.
        QTest::newRow("refresh fails") << failNext(u"/api/user/profile"_s, 401) << false << SyncState::idle() << true;
    }

    void profileUnauthorized()
    {
        QFETCH(QJsonArray, failures);
        QFETCH(bool, validRefreshToken);
        QFETCH(SyncState, expected);
        QFETCH(bool, loggedOut);
        QJsonObject tokens = m_service->signIn();
        // Only the refresh token is spoiled. The access token still works, so the first sync
        // succeeds and the bad token matters only after the forced 401.
        if (!validRefreshToken)
            tokens[u"refresh_token"_s] = u"rt_unknown"_s;
        signInWith(tokens);
        m_auth->checkOnLaunch();
        QTRY_COMPARE(m_membership->syncState(), SyncState::synced());
        QSignalSpy logouts(m_auth.get(), &AuthManager::logoutSubject);

        // Set after the first sync has finished; otherwise that sync would use up the failures
        // meant for the next one.
        m_service->configure({{u"failNext"_s, failures}});
        QSignalSpy states(m_membership.get(), &MembershipManager::syncStateChanged);
        m_membership->startSyncProfile();
        QTRY_VERIFY(m_membership->syncState() != SyncState::syncing());
        QTRY_COMPARE(m_membership->syncState(), expected);
        QCOMPARE(logouts.size(), loggedOut ? 1 : 0);
        // Each row allows exactly one refresh. In the row with two 401 answers this shows that the
        // second one doesn't start another refresh.
        QCOMPARE(m_service->requestCount(u"/api/auth/refresh"_s), 1);
        if (loggedOut) {
            // Ending the session has to clear the plan and keys too, while the other rows keep the
            // plan from the first sync.
            QCOMPARE(m_auth->state(), AuthState::notLoggedIn());
            QVERIFY(!m_membership->membership());
            QVERIFY(m_membership->apiKeys().isEmpty());
        } else {
            QVERIFY(m_membership->membership());
        }
    }

    void staleSessionExpiryLeavesANewerSignInAlone()
    {
        signInWith(m_service->signIn());
        m_auth->checkOnLaunch();
        QTRY_COMPARE(m_membership->syncState(), SyncState::synced());

        // The 401 makes the sync ask for new tokens, and the 150 ms delay holds that refresh open
        // long enough to sign out and in again.
        m_service->configure({{u"failNext"_s, failNext(u"/api/user/profile"_s, 401)},
                              {u"delayMs"_s, QJsonObject{{u"/api/auth/refresh"_s, 150}}}});
        m_membership->startSyncProfile();
        // Signed out while the old sync's refresh is out.
        QTRY_COMPARE(m_auth->pendingReplies(), 1);
        m_auth->logout();
        const QJsonObject next = m_service->signIn();
        signInWith(next);
        m_auth->checkOnLaunch();
        // Created after the deliberate logout above, so it would count only a logout caused by the
        // old sync.
        QSignalSpy logouts(m_auth.get(), &AuthManager::logoutSubject);

        // The old sync's refresh fails once it answers; the newer sign-in must stay.
        QTRY_COMPARE(m_auth->pendingReplies(), 0);
        QCOMPARE(m_service->requestCount(u"/api/auth/refresh"_s), 1);
        QCOMPARE(logouts.size(), 0);
        QVERIFY(m_auth->isLoggedIn());
        // Being logged in isn't proof enough: the token has to be the newer one, not something
        // left by the old refresh.
        QCOMPARE(m_auth->accessToken(), next.value(u"access_token"_s).toString());
        QTRY_COMPARE(m_membership->syncState(), SyncState::synced());
    }

    void failuresKeepWhatWasPublished_data()
    {
        QTest::addColumn<QJsonObject>("failure");
        QTest::addColumn<SyncState>("expected");
        QTest::newRow("http 500") << QJsonObject{{u"path"_s, u"/api/user/profile"_s}, {u"status"_s, 500}} << SyncState::error(u"HTTP 500"_s);
        QTest::newRow("not json") << QJsonObject{{u"path"_s, u"/api/user/profile"_s}, {u"status"_s, 200}, {u"body"_s, u"not json"_s}}
                                  << SyncState::error(u"Invalid response"_s);
        // This counts as a success. The missing membership keeps the earlier plan, but the empty
        // key list is a real value and replaces the keys.
        QTest::newRow("no membership, keys empty")
            << QJsonObject{{u"path"_s, u"/api/user/profile"_s}, {u"status"_s, 200}, {u"body"_s, u"{\"api_keys\":[]}"_s}} << SyncState::synced();
    }

    void failuresKeepWhatWasPublished()
    {
        QFETCH(QJsonObject, failure);
        QFETCH(SyncState, expected);
        signInWith(m_service->signIn());
        m_auth->checkOnLaunch();
        QTRY_COMPARE(m_membership->syncState(), SyncState::synced());
        // A copy, because the sync below may replace the published plan that it is compared with.
        const MembershipInfo plan = *m_membership->membership();

        m_service->configure({{u"failNext"_s, QJsonArray{failure}}});
        m_membership->startSyncProfile();
        // Relies on startSyncProfile having set the state to syncing before it returns. Otherwise
        // the synced state left by the first sync would end this wait at once.
        QTRY_VERIFY(m_membership->syncState() != SyncState::syncing());
        QCOMPARE(m_membership->syncState(), expected);
        QCOMPARE(m_membership->membership(), plan);
        // Keys are expected to be gone only in the row that ends as synced; both error rows keep
        // them.
        QCOMPARE(m_membership->apiKeys().isEmpty(), expected == SyncState::synced());
    }

    // Both errors are set before startSyncProfile returns, so no waiting is needed. The first
    // manager is bound but the store is empty; the second never had setup() called.
    void syncWithoutTokenOrManager()
    {
        m_membership->startSyncProfile();
        QCOMPARE(m_membership->syncState(), SyncState::error(u"No access token"_s));
        MembershipManager unbound;
        unbound.startSyncProfile();
        QCOMPARE(unbound.syncState(), SyncState::error(u"No auth manager"_s));
    }

    void billingLoadsOnceAtATime()
    {
        restoreSignInQuietly(m_service->signIn());
        // The 100 ms delay keeps the first request open, so the second call really overlaps it and
        // has to be ignored, leaving a count of 1.
        m_service->configure({{u"delayMs"_s, QJsonObject{{u"/api/user/keys-billing"_s, 100}}}});
        m_membership->startFetchKeysBilling();
        QVERIFY(m_membership->isBillingLoading());
        m_membership->startFetchKeysBilling();
        QTRY_VERIFY(!m_membership->isBillingLoading());
        QCOMPARE(m_service->requestCount(u"/api/user/keys-billing"_s), 1);
        QVERIFY(m_membership->hasLoadedKeysBilling());
        QCOMPARE(m_membership->keysBilling().size(), 1);
        QCOMPARE(m_membership->keysBilling().first().displayName(), u"Main key"_s);
        QCOMPARE(m_membership->keysBilling().first().spend, 12.34);

        // The guard holds only while a load is running: once it has finished, another call sends a
        // new request even though billing is already loaded.
        m_membership->startFetchKeysBilling();
        QTRY_COMPARE(m_service->requestCount(u"/api/user/keys-billing"_s), 2);
        QTRY_VERIFY(!m_membership->isBillingLoading());
    }

    void billingUnauthorized_data()
    {
        QTest::addColumn<bool>("validRefreshToken");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("refresh and repeat") << true << true;
        QTest::newRow("refresh fails: still signed in, nothing loaded") << false << false;
    }

    void billingUnauthorized()
    {
        QFETCH(bool, validRefreshToken);
        QFETCH(bool, loaded);
        QJsonObject tokens = m_service->signIn();
        if (!validRefreshToken)
            tokens[u"refresh_token"_s] = u"rt_unknown"_s;
        restoreSignInQuietly(tokens);
        // Has to come after the quiet sign-in, whose launch check needs a token the service still
        // accepts.
        m_service->expireTokens();
        QSignalSpy logouts(m_auth.get(), &AuthManager::logoutSubject);
        m_membership->startFetchKeysBilling();
        QTRY_VERIFY(!m_membership->isBillingLoading());
        QCOMPARE(m_membership->hasLoadedKeysBilling(), loaded);
        QCOMPARE(m_membership->keysBilling().size(), loaded ? 1 : 0);
        // Unlike a profile sync, a billing request whose refresh fails doesn't end the session.
        QCOMPARE(logouts.size(), 0);
        // With a working refresh token the refused request is repeated, which makes 2; without one
        // it stays at 1.
        QCOMPARE(m_service->requestCount(u"/api/user/keys-billing"_s), loaded ? 2 : 1);
    }

    void hostedProviderWrite_data()
    {
        QTest::addColumn<QJsonValue>("membership");
        QTest::addColumn<QJsonArray>("keys");
        QTest::addColumn<QString>("writtenKey");
        QTest::addColumn<QStringList>("writtenModels");
        // The key text is built from the id, so writtenKey tells which key was chosen: id "b"
        // gives "sk-qvx-b".
        const auto key = [](const QString &id, int status, const QJsonArray &models) {
            return QJsonObject{{u"key_id"_s, id}, {u"key_name"_s, id}, {u"key"_s, u"sk-qvx-"_s + id}, {u"status"_s, status}, {u"models"_s, models}};
        };
        const QJsonArray qwenOnly{u"qwen3.6-plus"_s};
        // With a plan, the preset's models are cut down to those the plan allows. The key's own
        // list doesn't narrow them, so deepseek-v4-pro is written although the key names only
        // qwen3.6-plus.
        QTest::newRow("pro") << QJsonValue(QJsonObject{{u"level"_s, u"pro"_s}}) << QJsonArray{key(u"a"_s, 1, qwenOnly)} << u"sk-qvx-a"_s
                             << QStringList{u"deepseek-v4-pro"_s, u"qwen3.6-plus"_s};
        QTest::newRow("max") << QJsonValue(QJsonObject{{u"level"_s, u"max"_s}}) << QJsonArray{key(u"a"_s, 1, qwenOnly)} << u"sk-qvx-a"_s
                             << QStringList{u"deepseek-v4-pro"_s, u"qwen3.6-plus"_s, u"kimi-k3"_s};
        // With no plan the key's own list decides. It is matched without regard to case, and the
        // id is written as the preset spells it.
        QTest::newRow("no plan: the key's models") << QJsonValue(QJsonValue::Null) << QJsonArray{key(u"a"_s, 1, {u"QWEN3.6-PLUS"_s})}
                                                   << u"sk-qvx-a"_s << QStringList{u"qwen3.6-plus"_s};
        // Keys a and b are active and c, with status 0, is not, so b is the last usable one.
        QTest::newRow("last active key wins") << QJsonValue(QJsonObject{{u"level"_s, u"pro"_s}})
                                              << QJsonArray{key(u"a"_s, 1, qwenOnly), key(u"b"_s, 1, qwenOnly), key(u"c"_s, 0, qwenOnly)}
                                              << u"sk-qvx-b"_s << QStringList{u"deepseek-v4-pro"_s, u"qwen3.6-plus"_s};
        QTest::newRow("no active key") << QJsonValue(QJsonObject{{u"level"_s, u"pro"_s}}) << QJsonArray{key(u"a"_s, 0, qwenOnly)} << QString()
                                       << QStringList{};
        // The choice falls on the last active key before its models are looked at. As b has none,
        // no key is written, and there is no return to a.
        QTest::newRow("active key without models") << QJsonValue(QJsonObject{{u"level"_s, u"pro"_s}})
                                                   << QJsonArray{key(u"a"_s, 1, qwenOnly), key(u"b"_s, 1, {})} << QString() << QStringList{};
    }

    void hostedProviderWrite()
    {
        QFETCH(QJsonValue, membership);
        QFETCH(QJsonArray, keys);
        QFETCH(QString, writtenKey);
        QFETCH(QStringList, writtenModels);
        QJsonArray presetModels;
        for (const QString &id : {u"deepseek-v4-pro"_s, u"qwen3.6-plus"_s, u"kimi-k3"_s, u"other-model"_s})
            presetModels.append(QJsonObject{{u"id"_s, id}, {u"name"_s, id}, {u"reasoning"_s, false}, {u"input"_s, QJsonArray{u"text"_s}},
                                            {u"cost"_s, QJsonObject{{u"input"_s, 1}, {u"output"_s, 2}, {u"cacheRead"_s, 0}, {u"cacheWrite"_s, 0}}},
                                            {u"contextWindow"_s, 128000}, {u"maxTokens"_s, 8192}});
        const QJsonArray presets{QJsonObject{{u"key"_s, u"quorvex"_s}, {u"displayName"_s, u"Quorvex"_s}, {u"baseUrl"_s, u"http://127.0.0.1:9/v1"_s},
                                             {u"api"_s, u"openai-completions"_s}, {u"models"_s, presetModels}}};
        // Has to be in place before signing in, because the sync is what writes the hosted
        // provider from this preset.
        m_home->writeFile(u".orvane/providers_preset.json"_s, QJsonDocument(presets).toJson());
        m_service->configure({{u"membership"_s, membership}, {u"keys"_s, keys}});
        signInWith(m_service->signIn());
        m_auth->checkOnLaunch();
        QTRY_COMPARE(m_membership->syncState(), SyncState::synced());

        // Read without a further wait, so the config must be on disk by the time the state turns
        // to synced.
        const QJsonObject config = QJsonDocument::fromJson(m_home->readFile(u".orvane/orvane.json"_s)).object();
        const QJsonObject hosted = config[u"models"_s][u"providers"_s][u"quorvex"_s].toObject();
        // A missing provider reads as an empty object and its key as an empty string, which is
        // what the rows without a written key expect.
        QCOMPARE(hosted.value(u"apiKey"_s).toString(), writtenKey);
        QStringList models;
        for (const QJsonValue &model : hosted.value(u"models"_s).toArray())
            models.append(model[u"id"_s].toString());
        QCOMPARE(models, writtenModels);
        if (!writtenKey.isEmpty())
            QCOMPARE(hosted.value(u"baseUrl"_s).toString(), u"http://127.0.0.1:9/v1"_s);
    }

    void freshHomeSignInWritesTheHostedProviderFromTheShippedPreset()
    {
        const QJsonObject key{{u"key_id"_s, u"a"_s}, {u"key_name"_s, u"a"_s}, {u"key"_s, u"sk-qvx-a"_s}, {u"status"_s, 1},
                              {u"models"_s, QJsonArray{u"qwen3.6-plus"_s}}};
        m_service->configure({{u"membership"_s, QJsonObject{{u"level"_s, u"pro"_s}}}, {u"keys"_s, QJsonArray{key}}});
        signInWith(m_service->signIn());
        m_auth->checkOnLaunch();
        QTRY_COMPARE(m_membership->syncState(), SyncState::synced());

        // This test writes no preset of its own, so the file read here is the one present in the
        // home once the sync is done.
        const QJsonObject shipped = QJsonDocument::fromJson(m_home->readFile(u".orvane/providers_preset.json"_s)).array().first().toObject();
        QCOMPARE(shipped.value(u"key"_s).toString(), u"quorvex"_s);
        QStringList shippedIds;
        for (const QJsonValue &model : shipped.value(u"models"_s).toArray())
            shippedIds.append(model[u"id"_s].toString());
        const QJsonObject config = QJsonDocument::fromJson(m_home->readFile(u".orvane/orvane.json"_s)).object();
        const QJsonObject hosted = config[u"models"_s][u"providers"_s][u"quorvex"_s].toObject();
        QCOMPARE(hosted.value(u"apiKey"_s).toString(), u"sk-qvx-a"_s);
        QCOMPARE(hosted.value(u"baseUrl"_s).toString(), shipped.value(u"baseUrl"_s).toString());
        const QJsonArray written = hosted.value(u"models"_s).toArray();
        QVERIFY(!written.isEmpty());
        QStringList writtenIds;
        for (const QJsonValue &model : written)
            writtenIds.append(model[u"id"_s].toString());
        QVERIFY(writtenIds.contains(u"qwen3.6-plus"_s));
        // Checks for a subset instead of an exact list, so the shipped preset can gain models
        // without breaking the test, while an id it lacks is still caught.
        for (const QString &id : writtenIds)
            QVERIFY2(shippedIds.contains(id), qPrintable(id));
    }

    void logoutClearsEverythingAndDropsLateAnswers()
    {
        signInWith(m_service->signIn());
        m_auth->checkOnLaunch();
        QTRY_COMPARE(m_membership->syncState(), SyncState::synced());
        // Billing isn't loaded by signing in, so it is fetched here to give the logout something
        // to clear.
        m_membership->startFetchKeysBilling();
        QTRY_VERIFY(m_membership->hasLoadedKeysBilling());

        // Both answers are held back for 150 ms, so the logout below happens while the two
        // requests are out.
        m_service->configure({{u"delayMs"_s, QJsonObject{{u"/api/user/profile"_s, 150}, {u"/api/user/keys-billing"_s, 150}}}});
        m_membership->startSyncProfile();
        m_membership->startFetchKeysBilling();
        m_auth->logout();
        QTRY_COMPARE(m_membership->syncState(), SyncState::idle());
        QTRY_COMPARE(m_membership->pendingReplies(), 0);
        QVERIFY(!m_membership->isBillingLoading());
        // Checked again after the last reply is done: the first check shows that logout resets the
        // state, this one that a late answer doesn't bring it back.
        QCOMPARE(m_membership->syncState(), SyncState::idle());
        QVERIFY(!m_membership->membership());
        QVERIFY(m_membership->apiKeys().isEmpty());
        QVERIFY(m_membership->keysBilling().isEmpty());
        QVERIFY(!m_membership->hasLoadedKeysBilling());
    }
};

// Runs the slots under a QCoreApplication, which gives the network replies an event loop without
// needing a display.
QTEST_GUILESS_MAIN(tst_MembershipManager)
#include "tst_MembershipManager.moc"
