#pragma once

#include "Platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

// A systemd-logind inhibitor lock ("sleep:idle", mode "block"): the file
// descriptor logind hands out, kept open while held and closed to release
// it. The request goes out without waiting; a lock that arrives after its
// release is closed at once. Where logind is absent this is said once in the
// log and nothing is held. Main thread only.
class LogindSleepInhibitor : public QObject, public SleepInhibitor
{
    Q_OBJECT

public:
    explicit LogindSleepInhibitor(QObject *parent = nullptr);
    // Tests pass a bus of their own.
    explicit LogindSleepInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
    ~LogindSleepInhibitor() override;

    void hold(const QString &reason) override;
    void release() override;

    bool isHeld() const { return m_lock.isValid(); }

Q_SIGNALS:
    // A request was answered: with a lock, or with none.
    void answered();

private:
    void request(const QString &reason);
    void reportUnavailable(const QString &error);

    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_lock;
    bool m_wanted = false;
    bool m_requesting = false;
    bool m_reportedUnavailable = false;
};
