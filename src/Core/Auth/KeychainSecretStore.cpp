/*
 * Reads and writes secrets through QKeychain jobs that may answer late or not at all. A change is
 * recorded in `m_pending` before its job starts, and reads look there first, so a new value is
 * visible before the Secret Service confirms it. Reads and probes give each job a shared outcome
 * and wait for it with a time limit, either in a nested event loop or in a coroutine. Finish
 * handlers and coroutines hold `m_pending` weakly, which tells them whether the store still
 * exists.
 */
#include "Core/Auth/KeychainSecretStore.h"

#include "Platform/PhaseLog.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

const PhaseLog &log()
{
    static const PhaseLog instance("Auth");
    return instance;
}

// What a job answered, kept apart from the job, which deletes itself once it
// has finished: the Secret Service may answer long after a wait gave up, and
// a job destroyed before then would be called back all the same.
struct JobOutcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QByteArray data;
};

// Call this before the job starts: a starter may finish the job at once, and the answer would then
// be missed. The handler and the caller share the outcome, so it stays readable after the job has
// deleted itself.
std::shared_ptr<JobOutcome> recordOutcome(QKeychain::Job &job)
{
    job.setAutoDelete(true);
    auto outcome = std::make_shared<JobOutcome>();
    QObject::connect(&job, &QKeychain::Job::finished, &job, [outcome](QKeychain::Job *done) {
        outcome->finished = true;
        outcome->error = done->error();
        outcome->errorString = done->errorString();
        if (const auto *read = qobject_cast<const QKeychain::ReadPasswordJob *>(done))
            outcome->data = read->binaryData();
    });
    return outcome;
}

// Waits for a started job in a nested event loop, for at most `wait`.
bool waitForAnswer(QKeychain::Job &job, const JobOutcome &outcome, std::chrono::milliseconds wait)
{
    // A job that finished inside its start sends no second signal, so without this check the loop
    // would run for the full wait.
    if (outcome.finished)
        return true;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    // User input is held back during the wait, but timers and other events still run, so other
    // code can be entered from here.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome.finished;
}

// The same without a nested event loop: the caller's coroutine waits instead.
QCoro::Task<bool> awaitAnswer(QPointer<QKeychain::Job> job, std::shared_ptr<JobOutcome> outcome,
                              std::chrono::milliseconds wait)
{
    // The pointer is null once the job has deleted itself. The result of the wait is ignored
    // because `finished` in the outcome tells an answer from a timeout.
    if (!outcome->finished && job)
        co_await qCoro(job.data(), &QKeychain::Job::finished, wait);
    co_return outcome->finished;
}

std::optional<QString> passwordText(const JobOutcome &outcome)
{
    if (outcome.error != QKeychain::NoError)
        return std::nullopt;
    // Stateless decoding reports a cut-off character at the end as an error instead of holding it
    // for a next chunk. Data that ends in a lone 0xC3 byte thus gives no text.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(outcome.data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

KeychainSecretStore::ProbeResult probeOutcome(bool finished, const JobOutcome &outcome)
{
    if (!finished)
        return {KeychainSecretStore::Availability::Unavailable, QStringLiteral("no answer")};
    switch (outcome.error) {
    case QKeychain::NoError:
    // A missing entry still proves that a backend answered, which is all the probe asks.
    case QKeychain::EntryNotFound:
        return {KeychainSecretStore::Availability::Available, {}};
    default:
        return {KeychainSecretStore::Availability::Unavailable, outcome.errorString};
    }
}

const QString accessTokenAccount = QStringLiteral("access_token");

QKeychain::ReadPasswordJob *newReadJob(const QString &service, const QString &account)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service, std::chrono::milliseconds answerWait,
                                         JobStarter starter, HomeScope scope)
    : m_service(service), m_answerWait(answerWait), m_starter(std::move(starter)), m_scope(std::move(scope))
{
}

std::optional<QString> KeychainSecretStore::read(const QString &account)
{
    // A pending removal has an entry without a value, so the account reads as absent even while
    // the Secret Service still holds the item.
    if (const auto pending = m_pending->constFind(account); pending != m_pending->constEnd())
        return pending->value;
    const Answer answer = readEntry(entryKey(account));
    // Only a certain "not found" may start the takeover; a timeout or an error leaves `missing`
    // false and ends here.
    if (!answer.missing || !mayHoldUnscopedItems())
        return answer.value;
    QCoro::waitFor(adoptUnscopedItems());
    return m_pending->value(account).value;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::readAsync(QString account)
{
    if (const auto pending = m_pending->constFind(account); pending != m_pending->constEnd())
        co_return pending->value;
    // The store holds the only lasting strong reference to the pending changes, so an expired
    // pointer means the store is gone. No member may be touched after a wait until this has been
    // checked.
    const std::weak_ptr<PendingChanges> alive = m_pending;
    const Answer answer = co_await readEntryAsync(entryKey(account));
    // The expiry test has to come first, because `mayHoldUnscopedItems` reads members.
    if (alive.expired() || !answer.missing || !mayHoldUnscopedItems())
        co_return answer.value;
    co_await adoptUnscopedItems();
    if (alive.expired())
        co_return std::nullopt;
    co_return m_pending->value(account).value;
}

KeychainSecretStore::Answer KeychainSecretStore::readEntry(const QString &key)
{
    QKeychain::ReadPasswordJob *job = newReadJob(m_service, key);
    const std::shared_ptr<JobOutcome> outcome = recordOutcome(*job);
    start(*job);
    // The empty answer has `missing` false, so silence is not taken for an absent item.
    if (!waitForAnswer(*job, *outcome, m_answerWait))
        return {};
    return {outcome->error == QKeychain::EntryNotFound, passwordText(*outcome)};
}

// Takes the key by value because it must outlive the caller's argument, and uses no member after
// the wait, so it can finish after the store is gone.
QCoro::Task<KeychainSecretStore::Answer> KeychainSecretStore::readEntryAsync(QString key)
{
    QKeychain::ReadPasswordJob *job = newReadJob(m_service, key);
    const std::shared_ptr<JobOutcome> outcome = recordOutcome(*job);
    start(*job);
    if (!co_await awaitAnswer(job, outcome, m_answerWait))
        co_return Answer{};
    co_return Answer{outcome->error == QKeychain::EntryNotFound, passwordText(*outcome)};
}

QString KeychainSecretStore::entryKey(const QString &account) const
{
    if (m_scope.key.isEmpty())
        return account;
    // Account "access_token" with home key "abc" gives "access_token@abc". Both parts are filled
    // in one pass, so a "%2" inside the account stays as it is.
    return QStringLiteral("%1@%2").arg(account, m_scope.key);
}

bool KeychainSecretStore::mayHoldUnscopedItems() const
{
    return !m_scope.key.isEmpty() && !m_unscopedItemsChecked;
}

QCoro::Task<void> KeychainSecretStore::adoptUnscopedItems()
{
    // Set before the first wait so that a second read arriving meanwhile does not start another
    // takeover. It is not reset, so an attempt that ends early is not repeated by this store.
    m_unscopedItemsChecked = true;
    // The store may go while the Secret Service answers; the jobs hold the
    // pending changes only weakly, so they end with the store.
    const std::weak_ptr<PendingChanges> alive = m_pending;
    const Answer own = co_await readEntryAsync(entryKey(accessTokenAccount));
    // A home with its own token, or one whose lookup failed, takes over nothing.
    if (alive.expired() || !own.missing)
        co_return;
    const Answer unscoped = co_await readEntryAsync(accessTokenAccount);
    if (alive.expired() || !unscoped.value)
        co_return;
    for (const QString &account : std::as_const(m_scope.unscopedAccounts)) {
        const Answer item = co_await readEntryAsync(account);
        // This check has to precede the next use of `m_scope`, including the loop's own step.
        if (alive.expired())
            co_return;
        // A pending save or removal made during the waits is newer than the old item and must win.
        if (item.value && !m_pending->contains(account))
            moveUnscopedItem(account, *item.value);
    }
    log().info(QStringLiteral("secret_items_moved_to_home"), {{QStringLiteral("home"), m_scope.key}});
}

// The old item goes only once the home's own copy is written.
void KeychainSecretStore::moveUnscopedItem(const QString &account, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(entryKey(account));
    job->setBinaryData(value.toUtf8());
    // Captures copies instead of `this`, since the write may finish after the store is gone. When
    // the write fails the old item stays where it is.
    const auto removeOld = [service = m_service, starter = m_starter, account](QKeychain::Job *done) {
        if (done->error() != QKeychain::NoError)
            return;
        auto *removal = new QKeychain::DeletePasswordJob(service);
        removal->setKey(account);
        removal->setAutoDelete(true);
        if (starter)
            starter(*removal);
        else
            removal->start();
    };
    QObject::connect(job, &QKeychain::Job::finished, job, removeOld);
    change(account, value, job);
}

void KeychainSecretStore::save(const QString &account, const QString &value)
{
    // The Secret Service replaces an item in place, so the old value stays
    // until the new one is written.
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(entryKey(account));
    job->setBinaryData(value.toUtf8());
    change(account, value, job);
}

void KeychainSecretStore::remove(const QString &account)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(entryKey(account));
    change(account, std::nullopt, job);
}

void KeychainSecretStore::change(const QString &account, std::optional<QString> value, QKeychain::Job *job)
{
    // A home that writes its own sign-in takes over no older one.
    m_unscopedItemsChecked = true;
    // The id ties an entry to its job. If save 1 is followed by save 2 of the same account, the
    // end of job 1 finds id 2 and leaves the entry; the end of job 2 removes it.
    const quint64 id = ++m_lastJob;
    const bool removal = !value.has_value();
    // Inserted before the start, so a job that finishes at once still finds its entry to remove.
    m_pending->insert(account, {id, std::move(value)});
    job->setAutoDelete(true);
    const auto finished = [pending = std::weak_ptr(m_pending), account, id, removal](QKeychain::Job *done) {
        // Removing an item that does not exist has reached its goal, so it is not logged as a
        // failure.
        const bool alreadyGone = removal && done->error() == QKeychain::EntryNotFound;
        if (done->error() != QKeychain::NoError && !alreadyGone)
            log().warning(removal ? QStringLiteral("secret_remove_failed") : QStringLiteral("secret_save_failed"),
                          {{QStringLiteral("account"), account}, {QStringLiteral("reason"), done->errorString()}});
        // A later change of the same item may still be under way.
        const std::shared_ptr<PendingChanges> changes = pending.lock();
        // The entry goes after a failed job too, so later reads show what the Secret Service
        // really holds.
        if (changes && changes->value(account).job == id)
            changes->remove(account);
    };
    QObject::connect(job, &QKeychain::Job::finished, job, finished);
    start(*job);
}

void KeychainSecretStore::start(QKeychain::Job &job) const
{
    if (m_starter)
        m_starter(job);
    else
        job.start();
}

// Blocks for at most the answer wait. `reason` must point to a string, as it is written on success
// too, then with empty text.
KeychainSecretStore::Availability KeychainSecretStore::probe(QString *reason)
{
    // The plain account name is enough even with a home key, because found and not found both
    // count as available.
    QKeychain::ReadPasswordJob *job = newReadJob(m_service, QStringLiteral("access_token"));
    const std::shared_ptr<JobOutcome> outcome = recordOutcome(*job);
    start(*job);
    const ProbeResult result = probeOutcome(waitForAnswer(*job, *outcome, m_answerWait), *outcome);
    *reason = result.reason;
    return result.availability;
}

// Uses no member after the wait, so the store may go while the probe is under way.
QCoro::Task<KeychainSecretStore::ProbeResult> KeychainSecretStore::probeAsync()
{
    QKeychain::ReadPasswordJob *job = newReadJob(m_service, QStringLiteral("access_token"));
    const std::shared_ptr<JobOutcome> outcome = recordOutcome(*job);
    start(*job);
    const bool finished = co_await awaitAnswer(job, outcome, m_answerWait);
    co_return probeOutcome(finished, *outcome);
}
