#include "Core/Auth/KeychainSecretStore.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Stands in for a Secret Service busy with a prompt of its own: it holds
// every job by a plain pointer, as the real one does, and answers only when
// the test says, long after the store's wait.
class SlowKeyring
{
public:
    KeychainSecretStore::JobStarter starter()
    {
        return [this](QKeychain::Job &job) { m_jobs.append({&job, QPointer<QKeychain::Job>(&job)}); };
    }

    qsizetype heldJobs() const { return m_jobs.size(); }

    // Answers the oldest job; false when the store let it go before the answer.
    bool answer(QKeychain::Error error = QKeychain::NoError)
    {
        const Held held = m_jobs.takeFirst();
        if (!held.alive)
            return false;
        if (error == QKeychain::NoError)
            held.job->emitFinished();
        else
            held.job->emitFinishedWithError(error, u"the prompt was dismissed"_s);
        m_answered.append(held.alive);
        return true;
    }

    // Every job answered so far has gone since.
    bool answeredJobsAreGone() const
    {
        return std::all_of(m_answered.cbegin(), m_answered.cend(), [](const QPointer<QKeychain::Job> &job) { return job.isNull(); });
    }

private:
    struct Held
    {
        QKeychain::Job *job;
        QPointer<QKeychain::Job> alive;
    };
    QList<Held> m_jobs;
    QList<QPointer<QKeychain::Job>> m_answered;
};

// Stands in for a Secret Service that answers every job at once from the
// item keys it holds. A read of a held item answers with no data: jobs take
// their data only from a real backend.
class KeyedKeyring
{
public:
    explicit KeyedKeyring(QStringList held = {}) : m_held(std::move(held)) {}

    KeychainSecretStore::JobStarter starter()
    {
        return [this](QKeychain::Job &job) {
            QVERIFY(job.service() == u"com.quorvex.auth");
            m_calls.append(callOf(job));
            QTimer::singleShot(0, &job, [this, &job] { answer(job); });
        };
    }

    const QStringList &held() const { return m_held; }
    const QStringList &calls() const { return m_calls; }

private:
    static QString callOf(const QKeychain::Job &job)
    {
        if (qobject_cast<const QKeychain::ReadPasswordJob *>(&job))
            return u"read "_s + job.key();
        if (qobject_cast<const QKeychain::WritePasswordJob *>(&job))
            return u"write "_s + job.key();
        return u"remove "_s + job.key();
    }

    void answer(QKeychain::Job &job)
    {
        const bool held = m_held.contains(job.key());
        if (qobject_cast<QKeychain::WritePasswordJob *>(&job) && !held)
            m_held.append(job.key());
        if (qobject_cast<QKeychain::DeletePasswordJob *>(&job))
            m_held.removeAll(job.key());
        if (qobject_cast<QKeychain::ReadPasswordJob *>(&job) && !held)
            job.emitFinishedWithError(QKeychain::EntryNotFound, u"not found"_s);
        else
            job.emitFinished();
    }

    QStringList m_held;
    QStringList m_calls;
};

const QStringList signInAccounts{u"access_token"_s, u"refresh_token"_s, u"user_id"_s};

KeychainSecretStore::HomeScope scopeOf(const QString &key)
{
    return {key, signInAccounts};
}

constexpr auto shortWait = 20ms;

} // namespace

class tst_KeychainSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lateAnswerAfterTheWaitIsSafe_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("read") << u"read"_s;
        QTest::newRow("read awaited") << u"readAsync"_s;
        QTest::newRow("probe") << u"probe"_s;
        QTest::newRow("probe awaited") << u"probeAsync"_s;
    }

    void lateAnswerAfterTheWaitIsSafe()
    {
        QFETCH(QString, call);
        SlowKeyring keyring;
        KeychainSecretStore store(u"com.quorvex.auth"_s, shortWait, keyring.starter());

        bool done = false;
        bool answeredNothing = false;
        if (call == u"read") {
            answeredNothing = !store.read(u"access_token"_s).has_value();
            done = true;
        } else if (call == u"probe") {
            QString reason;
            answeredNothing = store.probe(&reason) == KeychainSecretStore::Availability::Unavailable && reason == u"no answer";
            done = true;
        } else if (call == u"readAsync") {
            store.readAsync(u"access_token"_s).then([&](const std::optional<QString> &value) {
                answeredNothing = !value.has_value();
                done = true;
            });
        } else {
            store.probeAsync().then([&](const KeychainSecretStore::ProbeResult &result) {
                answeredNothing = result.availability == KeychainSecretStore::Availability::Unavailable;
                done = true;
            });
        }
        QTRY_VERIFY(done);
        QVERIFY(answeredNothing);

        QCOMPARE(keyring.heldJobs(), 1);
        QVERIFY2(keyring.answer(), "the job was destroyed before the Secret Service answered it");
        QTRY_VERIFY(keyring.answeredJobsAreGone());
    }

    // The token of a sign-in stays readable while a prompt holds up its
    // write, is written once the prompt is answered, and a later value of the
    // same item is not undone by the earlier write ending.
    void writtenValueOutlivesTheWait()
    {
        SlowKeyring keyring;
        KeychainSecretStore store(u"com.quorvex.auth"_s, shortWait, keyring.starter());

        store.save(u"access_token"_s, u"at_1"_s);
        store.save(u"access_token"_s, u"at_2"_s);
        store.remove(u"user_email"_s);
        QCOMPARE(keyring.heldJobs(), 3);
        QCOMPARE(store.read(u"access_token"_s), u"at_2"_s);
        QCOMPARE(store.read(u"user_email"_s), std::nullopt);
        QCOMPARE(keyring.heldJobs(), 3);

        QVERIFY(keyring.answer());
        QCOMPARE(store.read(u"access_token"_s), u"at_2"_s);
        QVERIFY(keyring.answer());
        QVERIFY(keyring.answer());
        QTRY_VERIFY(keyring.answeredJobsAreGone());

        // Written: the item is read from the Secret Service again.
        bool read = false;
        store.readAsync(u"access_token"_s).then([&](const std::optional<QString> &) { read = true; });
        QCOMPARE(keyring.heldJobs(), 1);
        QVERIFY(keyring.answer());
        QTRY_VERIFY(read);
    }

    void failedLateWriteIsLoggedAndKeepsTheStoredValue()
    {
        SlowKeyring keyring;
        KeychainSecretStore store(u"com.quorvex.auth"_s, shortWait, keyring.starter());
        store.save(u"access_token"_s, u"at_1"_s);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"secret_save_failed account=access_token"_s));
        QVERIFY(keyring.answer(QKeychain::AccessDeniedByUser));
        QCOMPARE(store.read(u"access_token"_s), std::nullopt);
        QCOMPARE(keyring.heldJobs(), 1);
        QVERIFY(keyring.answer());
    }

    // Two homes of one session write and read items of their own.
    void homesKeepTheirOwnItems()
    {
        KeyedKeyring keyring;
        KeychainSecretStore first(u"com.quorvex.auth"_s, 1s, keyring.starter(), scopeOf(u"home1"_s));
        KeychainSecretStore second(u"com.quorvex.auth"_s, 1s, keyring.starter(), scopeOf(u"home2"_s));
        first.save(u"access_token"_s, u"at_1"_s);
        second.save(u"access_token"_s, u"at_2"_s);
        QTRY_COMPARE(keyring.held(), QStringList({u"access_token@home1"_s, u"access_token@home2"_s}));

        second.remove(u"access_token"_s);
        QTRY_COMPARE(keyring.held(), QStringList{u"access_token@home1"_s});
        QVERIFY(first.read(u"access_token"_s).has_value());
        QCOMPARE(second.read(u"access_token"_s), std::nullopt);
    }

    // Items from before homes had keys move to the first home that has none
    // of its own: read, written under the home's key, and only then removed.
    void unscopedItemsMoveToTheFirstHomeWithout_data()
    {
        QTest::addColumn<bool>("awaited");
        QTest::newRow("read") << false;
        QTest::newRow("read awaited") << true;
    }

    void unscopedItemsMoveToTheFirstHomeWithout()
    {
        QFETCH(bool, awaited);
        KeyedKeyring keyring({u"access_token"_s, u"user_id"_s, u"unrelated"_s});
        KeychainSecretStore store(u"com.quorvex.auth"_s, 1s, keyring.starter(), scopeOf(u"home1"_s));

        std::optional<QString> userId;
        if (awaited) {
            bool done = false;
            store.readAsync(u"user_id"_s).then([&](const std::optional<QString> &value) {
                userId = value;
                done = true;
            });
            QTRY_VERIFY(done);
        } else {
            userId = store.read(u"user_id"_s);
        }
        QVERIFY(userId.has_value());
        QTRY_COMPARE(keyring.held(), QStringList({u"unrelated"_s, u"access_token@home1"_s, u"user_id@home1"_s}));
        const QStringList calls = keyring.calls();
        QVERIFY(calls.indexOf(u"write user_id@home1"_s) < calls.indexOf(u"remove user_id"_s));
        QVERIFY(!calls.contains(u"write refresh_token@home1"_s));

        // Checked once: a later miss reads the home's own item only.
        const qsizetype before = keyring.calls().size();
        QCOMPARE(store.read(u"refresh_token"_s), std::nullopt);
        QCOMPARE(keyring.calls().mid(before), QStringList{u"read refresh_token@home1"_s});
    }

    // A home signed in on its own, or one that has just signed in, leaves
    // the old items to the home they belong to.
    void homeWithItemsOfItsOwnLeavesUnscopedOnes_data()
    {
        QTest::addColumn<bool>("signsInFirst");
        QTest::newRow("already signed in") << false;
        QTest::newRow("signs in now") << true;
    }

    void homeWithItemsOfItsOwnLeavesUnscopedOnes()
    {
        QFETCH(bool, signsInFirst);
        const QStringList unscoped{u"access_token"_s, u"user_id"_s};
        KeyedKeyring keyring(signsInFirst ? unscoped : unscoped + QStringList{u"access_token@home1"_s});
        KeychainSecretStore store(u"com.quorvex.auth"_s, 1s, keyring.starter(), scopeOf(u"home1"_s));
        if (signsInFirst) {
            store.save(u"access_token"_s, u"at_1"_s);
            QTRY_VERIFY(keyring.held().contains(u"access_token@home1"_s));
        }
        QCOMPARE(store.read(u"user_id"_s), std::nullopt);
        for (const QString &item : unscoped)
            QVERIFY(keyring.held().contains(item));
        QVERIFY(!keyring.calls().contains(u"read user_id"_s));
    }

    void storeGoneBeforeTheAnswer()
    {
        SlowKeyring keyring;
        {
            KeychainSecretStore store(u"com.quorvex.auth"_s, shortWait, keyring.starter());
            store.save(u"access_token"_s, u"at_1"_s);
        }
        QVERIFY(keyring.answer());
        QTRY_VERIFY(keyring.answeredJobsAreGone());
    }
};

QTEST_GUILESS_MAIN(tst_KeychainSecretStore)
#include "tst_KeychainSecretStore.moc"
