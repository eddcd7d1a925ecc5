/*
 * Asks logind over the system bus for a lock against sleep and idling, and keeps the descriptor it
 * gets open while the lock is wanted. hold() and release() set m_wanted, and the reply handler in
 * request() reads it to decide whether an arriving descriptor is stored. Failures go to the log
 * through reportUnavailable().
 */
#include "Platform/LogindSleepInhibitor.h"

#include "Platform/PhaseLog.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const PhaseLog &inhibitorLog()
{
    static const PhaseLog log("Power");
    return log;
}

} // namespace

LogindSleepInhibitor::LogindSleepInhibitor(QObject *parent)
    : LogindSleepInhibitor(QDBusConnection::systemBus(), parent)
{
}

LogindSleepInhibitor::LogindSleepInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

LogindSleepInhibitor::~LogindSleepInhibitor()
{
    release();
}

void LogindSleepInhibitor::hold(const QString &reason)
{
    m_wanted = true;
    // At most one request is in flight. A hold() that follows a release() before the answer sends
    // nothing new: m_wanted is true again, so the pending reply supplies the lock.
    if (m_lock.isValid() || m_requesting)
        return;
    request(reason);
}

void LogindSleepInhibitor::release()
{
    m_wanted = false;
    // Closing the descriptor ends the lock.
    m_lock = QDBusUnixFileDescriptor();
}

void LogindSleepInhibitor::request(const QString &reason)
{
    if (!m_bus.isConnected()) {
        reportUnavailable(m_bus.lastError().message());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QCoreApplication::applicationName() << reason << QStringLiteral("block");
    m_requesting = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        // Cleared on failure too, so that a later hold() can ask again.
        m_requesting = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        if (reply.isError())
            reportUnavailable(reply.error().message());
        else if (m_wanted)
            m_lock = reply.value();
        Q_EMIT answered();
    });
}

void LogindSleepInhibitor::reportUnavailable(const QString &error)
{
    // Every failed request ends here; the flag keeps the log to one line per object.
    if (m_reportedUnavailable)
        return;
    m_reportedUnavailable = true;
    inhibitorLog().warning(QStringLiteral("sleep_inhibitor_unavailable"), {{QStringLiteral("error"), error}});
}
