#include "Core/Auth/KeychainSecretStore.h"

#include "Platform/PhaseLog.h"

#include <QCoroSignal>
#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>

namespace {

// A Secret Service that does not answer within this wait counts as absent.
constexpr int jobWaitMs = 5'000;

const PhaseLog &log()
{
    static const PhaseLog instance("Auth");
    return instance;
}

// Runs a job to its end (or the wait) and reports whether it finished.
bool runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(jobWaitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

// The same without a nested event loop: the caller's coroutine waits instead.
QCoro::Task<bool> finishJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    auto finished = std::make_shared<bool>(false);
    QObject::connect(&job, &QKeychain::Job::finished, &job, [finished] { *finished = true; });
    job.start();
    if (!*finished)
        co_await qCoro(&job, &QKeychain::Job::finished, std::chrono::milliseconds(jobWaitMs));
    co_return *finished;
}

std::optional<QString> passwordText(const QKeychain::ReadPasswordJob &job)
{
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(job.binaryData());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

KeychainSecretStore::ProbeResult probeOutcome(bool finished, const QKeychain::Job &job)
{
    if (!finished)
        return {KeychainSecretStore::Availability::Unavailable, QStringLiteral("no answer")};
    switch (job.error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        return {KeychainSecretStore::Availability::Available, {}};
    default:
        return {KeychainSecretStore::Availability::Unavailable, job.errorString()};
    }
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service) : m_service(service) {}

std::optional<QString> KeychainSecretStore::read(const QString &account)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(account);
    if (!runJob(job))
        return std::nullopt;
    return passwordText(job);
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::readAsync(QString account)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(account);
    if (!co_await finishJob(job))
        co_return std::nullopt;
    co_return passwordText(job);
}

void KeychainSecretStore::save(const QString &account, const QString &value)
{
    // The Secret Service replaces an item in place, so the old value stays
    // until the new one is written.
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(account);
    job.setBinaryData(value.toUtf8());
    if (!runJob(job) || job.error() != QKeychain::NoError)
        log().warning(QStringLiteral("secret_save_failed"), {{QStringLiteral("account"), account}, {QStringLiteral("reason"), job.errorString()}});
}

void KeychainSecretStore::remove(const QString &account)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(account);
    runJob(job);
}

KeychainSecretStore::Availability KeychainSecretStore::probe(QString *reason)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(QStringLiteral("access_token"));
    const ProbeResult result = probeOutcome(runJob(job), job);
    *reason = result.reason;
    return result.availability;
}

QCoro::Task<KeychainSecretStore::ProbeResult> KeychainSecretStore::probeAsync()
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(QStringLiteral("access_token"));
    const bool finished = co_await finishJob(job);
    co_return probeOutcome(finished, job);
}
