#include "Core/Auth/KeychainSecretStore.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTest>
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
