#pragma once

#include <QObject>

// Tells when the machine is about to sleep and when it woke, from logind's
// PrepareForSleep signal on the system bus. Where there is no system bus or
// no logind, it never signals.
class SystemSleepMonitor : public QObject
{
    Q_OBJECT

public:
    explicit SystemSleepMonitor(QObject *parent = nullptr);

    // Whether logind's signal is being listened to.
    bool isListening() const { return m_listening; }

Q_SIGNALS:
    void willSleep();
    void didWake();

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    bool m_listening = false;
};
