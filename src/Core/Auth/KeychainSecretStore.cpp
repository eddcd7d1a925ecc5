#include "Core/Auth/KeychainSecretStore.h"

#include "Platform/PhaseLog.h"

#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>
#include <qt6keychain/keychain.h>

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

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service) : m_service(service) {}

std::optional<QString> KeychainSecretStore::read(const QString &account)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(account);
    if (!runJob(job) || job.error() != QKeychain::NoError)
        return std::nullopt;
    const QByteArray bytes = job.binaryData();
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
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
    if (!runJob(job)) {
        *reason = QStringLiteral("no answer");
        return Availability::Unavailable;
    }
    switch (job.error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        return Availability::Available;
    default:
        *reason = job.errorString();
        return Availability::Unavailable;
    }
}
