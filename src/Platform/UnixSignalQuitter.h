#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a clean quit of the event loop, so
// destructors run and pending saves are written at logout or shutdown. The
// handler only writes the signal number to a pipe; the rest happens on the
// event loop. One instance at a time; the previous handlers come back with it.
class UnixSignalQuitter : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalQuitter(QObject *parent = nullptr);
    ~UnixSignalQuitter() override;

    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void quitRequested(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[3]{}; // SIGTERM, SIGINT, SIGHUP
};
