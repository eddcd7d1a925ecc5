#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QUrl>

// Runs the stand-in hosted service on a free loopback port for one test and
// points the app's account API at it. Talks to its /__dev switches.
class HostedServiceFixture
{
public:
    HostedServiceFixture();
    ~HostedServiceFixture();
    HostedServiceFixture(const HostedServiceFixture &) = delete;
    HostedServiceFixture &operator=(const HostedServiceFixture &) = delete;

    bool isRunning() const { return m_url.isValid(); }
    qint64 pid() const { return m_process.processId(); }
    QUrl url() const { return m_url; }

    // Back to the start configuration, forgetting devices, tokens and requests.
    void reset();
    void configure(const QJsonObject &patch);
    QJsonObject state();
    // How many requests reached `path` since the last reset.
    int requestCount(const QString &path);
    void approve(const QString &deviceCode);
    void expireTokens();
    // Tokens as a finished browser sign-in hands them out.
    QJsonObject signIn();

private:
    QJsonObject call(const QByteArray &verb, const QString &path, const QJsonObject &body = {});

    QProcess m_process;
    QUrl m_url;
    QByteArray m_previousUrl;
};
