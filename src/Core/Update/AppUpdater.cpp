/*
 * Two separate paths look for updates: the interactive one is handed to the controller, and the
 * silent one fetches the feed here, parses it and publishes the outcome through properties. The
 * silent check marks itself as running, clears the old outcome, suspends for the network and then
 * stores the new one. Each property setter signals only real changes, so bound views are not
 * refreshed for nothing.
 */
#include "Core/Update/AppUpdater.h"

#include "Core/Auth/AccountApi.h"
#include "Core/Update/LocaleAwareFeedDelegate.h"
#include "Core/Update/UpdateFeedParser.h"
#include "Core/Update/UpdaterController.h"
#include "Core/Update/VersionComparison.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int feedTimeoutMs = 60'000;
}

// The delegate is declared before the controller in the class, so it already exists when the
// controller receives it. The updater starts last, with both in place.
AppUpdater::AppUpdater(QObject *parent)
    : QObject(parent)
    , m_feedDelegate(new LocaleAwareFeedDelegate(this))
    , m_updaterController(new UpdaterController(m_feedDelegate, currentVersion(), this))
{
    m_updaterController->startUpdater();
}

QString AppUpdater::currentVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("?") : version;
}

void AppUpdater::checkForUpdates()
{
    const QUrl feed = m_updaterController->feedURL();
    qInfo().noquote() << QStringLiteral("[AppUpdater] checkForUpdates called, canCheck=%1")
                             .arg(m_updaterController->canCheckForUpdates() ? QStringLiteral("true") : QStringLiteral("false"));
    qInfo().noquote() << QStringLiteral("[AppUpdater] feedURL=%1")
                             .arg(feed.isEmpty() ? QStringLiteral("nil") : feed.toString(QUrl::FullyEncoded));
    m_updaterController->checkForUpdates();
}

// The returned task is dropped on purpose; a QCoro task keeps running without its handle.
void AppUpdater::startLatestVersionCheck(bool showSuccessPulse)
{
    checkLatestVersion(showSuccessPulse);
}

QCoro::Task<void> AppUpdater::checkLatestVersion(bool showSuccessPulse)
{
    if (m_isCheckingVersion)
        co_return;
    // The updater can be destroyed while the request is under way, so this pointer is tested after
    // the await before any member is touched.
    QPointer<AppUpdater> self(this);
    setCheckingVersion(true);
    // The earlier outcome is cleared up front, so a check that fails leaves no stale "available".
    // `m_latestVersion` is kept until a new one is read.
    setUpdateAvailable(false);
    setCheckSucceeded(false);

    const QUrl url(LocaleAwareFeedDelegate::resolveFeedURL());
    if (url.isEmpty() || !url.isValid()) {
        setCheckingVersion(false);
        co_return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(feedTimeoutMs);
    auto fetch = AccountApi::send(request, QByteArrayLiteral("GET"));
    const AccountApi::Reply reply = co_await fetch;
    if (!self)
        co_return;
    // Any answer is read, whatever its status; only a failed transfer stops here.
    if (!reply.isHttp()) {
        qInfo().noquote() << QStringLiteral("[AppUpdater] checkLatestVersion error: ") + reply.errorString;
        setCheckingVersion(false);
        co_return;
    }
    // A body without a readable version changes nothing more: no update is shown, and no success
    // pulse either.
    if (const std::optional<QString> found = UpdateFeedParser::parse(reply.body)) {
        setLatestVersion(*found);
        // True is taken as "the feed's version is newer". Otherwise the pulse is lit, but only if
        // the caller asked for it.
        if (compareVersions(*found, currentVersion())) {
            setUpdateAvailable(true);
        } else if (showSuccessPulse) {
            setCheckSucceeded(true);
            // With `this` as context, the timer does not fire after the updater is gone.
            QTimer::singleShot(m_successPulseDuration, this, [this] { setCheckSucceeded(false); });
        }
    }
    // Cleared last, so whoever reacts to the end of the check already sees its results.
    setCheckingVersion(false);
}

// Like the setters below, stores the value before signalling, so a handler that reads the property
// gets the new one.
void AppUpdater::setCheckingVersion(bool checking)
{
    if (m_isCheckingVersion == checking)
        return;
    m_isCheckingVersion = checking;
    Q_EMIT isCheckingVersionChanged();
}

void AppUpdater::setUpdateAvailable(bool available)
{
    if (m_updateAvailable == available)
        return;
    m_updateAvailable = available;
    Q_EMIT updateAvailableChanged();
}

void AppUpdater::setLatestVersion(const QString &version)
{
    if (m_latestVersion == version)
        return;
    m_latestVersion = version;
    Q_EMIT latestVersionChanged();
}

void AppUpdater::setCheckSucceeded(bool succeeded)
{
    if (m_checkSucceeded == succeeded)
        return;
    m_checkSucceeded = succeeded;
    Q_EMIT checkSucceededChanged();
}
