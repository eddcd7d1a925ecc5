/*
 * Turns logind's single sleep signal, which carries a flag, into two separate Qt signals.
 */
#include "Features/Dashboard/SystemSleepMonitor.h"

#include <QDBusConnection>

SystemSleepMonitor::SystemSleepMonitor(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // The slot is found by its text signature at run time, so renaming it or changing its
    // parameter must be matched here.
    m_listening = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                              SLOT(prepareForSleep(bool)));
}

void SystemSleepMonitor::prepareForSleep(bool starting)
{
    if (starting)
        Q_EMIT willSleep();
    else
        Q_EMIT didWake();
}
