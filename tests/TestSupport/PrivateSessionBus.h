#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A D-Bus session bus of the test's own, stopped when it goes.
class PrivateSessionBus
{
public:
    static QString daemonPath() { return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")); }

    PrivateSessionBus()
    {
        m_daemon.start(daemonPath(), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty when the daemon did not start or named no address.
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
