#pragma once

#include "Features/Channels/Services/WeixinLoginChild.h"

#include <QProcess>
#include <QTimer>

// The login command run by the login shell in a process group of its own, so
// that ending it ends everything it started: SIGTERM to the group, SIGKILL
// when the group has not gone after a short grace. Destroying a running child
// ends it the same way and waits for it.
class ProcessWeixinLoginChild : public WeixinLoginChild
{
    Q_OBJECT

public:
    static constexpr int graceMilliseconds = 2000;

    // The shell line runs with `pathValue` exported as PATH.
    ProcessWeixinLoginChild(const QString &line, const QString &pathValue, QObject *parent = nullptr);
    ~ProcessWeixinLoginChild() override;

    void start() override;
    void terminate() override;
    bool isRunning() const override;

private:
    void signalGroup(int signal) const;

    QProcess m_process;
    QTimer m_killTimer;
};
