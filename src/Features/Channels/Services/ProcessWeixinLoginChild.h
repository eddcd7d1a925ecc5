#pragma once

#include "Features/Channels/Services/WeixinLoginChild.h"

#include <QProcess>
#include <QTimer>

#include <optional>

// The login command run by the login shell in a process group of its own, so
// that ending it ends everything it started: SIGTERM to the group, SIGKILL
// when the group has not gone after a short grace. A terminated child reports
// its end once the whole group has gone. Destroying a running child ends it
// the same way and waits for it.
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
    void handleFinished(int exitCode);
    void killGroup();
    void signalGroup(int signal) const;
    bool groupIsAlive() const;

    QProcess m_process;
    QTimer m_killTimer;
    qint64 m_groupId = 0;
    bool m_terminating = false;
    std::optional<int> m_pendingEnd;
};
