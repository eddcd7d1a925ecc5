#include "Core/Auth/KeychainSecretStore.h"

#include "Platform/PhaseLog.h"

#include <QCoroSignal>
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
    if (outcome.finished)
        return true;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome.finished;
}

// The same without a nested event loop: the caller's coroutine waits instead.
QCoro::Task<bool> awaitAnswer(QPointer<QKeychain::Job> job, std::shared_ptr<JobOutcome> outcome,
                              std::chrono::milliseconds wait)
{
    if (!outcome->finished && job)
        co_await qCoro(job.data(), &QKeychain::Job::finished, wait);
    co_return outcome->finished;
}

std::optional<QString> passwordText(const JobOutcome &outcome)
{
    if (outcome.error != QKeychain::NoError)
        return std::nullopt;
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
    case QKeychain::EntryNotFound:
        return {KeychainSecretStore::Availability::Available, {}};
    default:
        return {KeychainSecretStore::Availability::Unavailable, outcome.errorString};
    }
}

QKeychain::ReadPasswordJob *newReadJob(const QString &service, const QString &account)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service, std::chrono::milliseconds answerWait,
                                         JobStarter starter)
    : m_service(service), m_answerWait(answerWait), m_starter(std::move(starter))
{
}

std::optional<QString> KeychainSecretStore::read(const QString &account)
{
    if (const auto pending = m_pending->constFind(account); pending != m_pending->constEnd())
        return pending->value;
    QKeychain::ReadPasswordJob *job = newReadJob(m_service, account);
    const std::shared_ptr<JobOutcome> outcome = recordOutcome(*job);
    start(*job);
    if (!waitForAnswer(*job, *outcome, m_answerWait))
        return std::nullopt;
    return passwordText(*outcome);
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::readAsync(QString account)
{
    if (const auto pending = m_pending->constFind(account); pending != m_pending->constEnd())
        co_return pending->value;
    QKeychain::ReadPasswordJob *job = newReadJob(m_service, account);
    const std::shared_ptr<JobOutcome> outcome = recordOutcome(*job);
    start(*job);
    if (!co_await awaitAnswer(job, outcome, m_answerWait))
        co_return std::nullopt;
    co_return passwordText(*outcome);
}

void KeychainSecretStore::save(const QString &account, const QString &value)
{
    // The Secret Service replaces an item in place, so the old value stays
    // until the new one is written.
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(account);
    job->setBinaryData(value.toUtf8());
    change(account, value, job);
}

void KeychainSecretStore::remove(const QString &account)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(account);
    change(account, std::nullopt, job);
}

void KeychainSecretStore::change(const QString &account, std::optional<QString> value, QKeychain::Job *job)
{
    const quint64 id = ++m_lastJob;
    const bool removal = !value.has_value();
    m_pending->insert(account, {id, std::move(value)});
    job->setAutoDelete(true);
    const auto finished = [pending = std::weak_ptr(m_pending), account, id, removal](QKeychain::Job *done) {
        const bool alreadyGone = removal && done->error() == QKeychain::EntryNotFound;
        if (done->error() != QKeychain::NoError && !alreadyGone)
            log().warning(removal ? QStringLiteral("secret_remove_failed") : QStringLiteral("secret_save_failed"),
                          {{QStringLiteral("account"), account}, {QStringLiteral("reason"), done->errorString()}});
        // A later change of the same item may still be under way.
        const std::shared_ptr<PendingChanges> changes = pending.lock();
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

KeychainSecretStore::Availability KeychainSecretStore::probe(QString *reason)
{
    QKeychain::ReadPasswordJob *job = newReadJob(m_service, QStringLiteral("access_token"));
    const std::shared_ptr<JobOutcome> outcome = recordOutcome(*job);
    start(*job);
    const ProbeResult result = probeOutcome(waitForAnswer(*job, *outcome, m_answerWait), *outcome);
    *reason = result.reason;
    return result.availability;
}

QCoro::Task<KeychainSecretStore::ProbeResult> KeychainSecretStore::probeAsync()
{
    QKeychain::ReadPasswordJob *job = newReadJob(m_service, QStringLiteral("access_token"));
    const std::shared_ptr<JobOutcome> outcome = recordOutcome(*job);
    start(*job);
    const bool finished = co_await awaitAnswer(job, outcome, m_answerWait);
    co_return probeOutcome(finished, *outcome);
}
