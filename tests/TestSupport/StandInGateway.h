#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>

class TestHome;

// The stand-in core's gateway running in the foreground on a free loopback
// port with the test home's HOME. Stopped (SIGTERM, then kill) when it goes.
class StandInGateway
{
public:
    explicit StandInGateway(const TestHome &home);
    ~StandInGateway();
    StandInGateway(const StandInGateway &) = delete;
    StandInGateway &operator=(const StandInGateway &) = delete;

    // Written into ~/.orvane/orvane.json as gateway.auth.token before starting.
    void setToken(const QString &token) { m_token = token; }

    // Starts the gateway (on the same port again after a stop) and waits
    // until GET /health answers. False when it does not come up in time.
    bool start(int timeoutMs = 15000);
    void stop();
    bool restart();

    // Freezes and thaws the process (SIGSTOP/SIGCONT): the socket stays open
    // but nothing, not even a pong, answers.
    void pause();
    void resume();

    // The gateway's test hooks (~/.orvane/standin/gateway.json), read at every connect.
    void writeHooks(const QJsonObject &hooks) const;

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString token() const { return m_token; }
    // Everything the gateway printed so far.
    QByteArray output();

private:
    void writeConfig() const;
    bool waitForHealth(int timeoutMs);

    const TestHome &m_home;
    QProcess m_process;
    QByteArray m_output;
    QString m_token;
    int m_port = 0;
};
