/*
 * Keeps the app's own short log and gives access to the gateway's log file, the dashboard and the
 * CLI version. Messages pass through addLog, which hides token values, stamps the time and drops
 * the oldest entries before it signals the change. The dashboard and the log file are opened
 * through m_urlOpener when one is set, otherwise through the desktop.
 */
#include "OrvaneService.h"

#include "CoreCliHelpers.h"

#include "Platform/HomeDirectory.h"
#include "Platform/ShellQuote.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QUrl>

namespace {

constexpr qsizetype maximumLogEntries = 100;

QString logTimestamp()
{
    // The locale's time with seconds, without a time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // In Qt time formats "t" is the time zone: "h:mm:ss AP t" becomes "h:mm:ss AP" once the
    // trailing space is trimmed.
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

} // namespace

QString OrvaneService::redactSecrets(const QString &text)
{
    // The value ends at an ampersand, white space or a quote, so "?token=abc&x=1" becomes
    // "?token=<redacted>&x=1". The captured group keeps the original spelling, such as "Token=".
    static const QRegularExpression tokenValue(QStringLiteral("(token=)[^&\\s'\"]*"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString redacted = text;
    redacted.replace(tokenValue, QStringLiteral("\\1<redacted>"));
    return redacted;
}

void OrvaneService::addLog(const QString &message)
{
    m_logs.append(QLatin1Char('[') + logTimestamp() + QStringLiteral("] ") + redactSecrets(message));
    if (m_logs.size() > maximumLogEntries)
        m_logs.remove(0, m_logs.size() - maximumLogEntries);
    Q_EMIT logsChanged();
}

void OrvaneService::openDashboard(const std::optional<QString> &authToken)
{
    QString address = m_dashboardURL;
    if (authToken && !authToken->isEmpty()) {
        address += address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        // Encoding keeps characters of the token from being read as part of the address: "a&b" is
        // sent as "a%26b".
        address += QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(*authToken));
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return;
    const UrlOpener open = m_urlOpener ? m_urlOpener : UrlOpener([](const QUrl &target) {
        return QDesktopServices::openUrl(target);
    });
    open(url);
    // Logs the plain address, not the one that carries the token.
    addLog(QStringLiteral("Opened dashboard at ") + m_dashboardURL);
}

QString OrvaneService::gatewayLogPath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("logs/gateway.log"));
}

void OrvaneService::openLogs()
{
    const QString path = gatewayLogPath();
    if (!QFileInfo::exists(path)) {
        addLog(QStringLiteral("Log file not found at ") + path);
        return;
    }
    const UrlOpener open = m_urlOpener ? m_urlOpener : UrlOpener([](const QUrl &target) {
        return QDesktopServices::openUrl(target);
    });
    open(QUrl::fromLocalFile(path));
    addLog(QStringLiteral("Opened log file at ") + path);
}

// Problems come back as a one-line list meant for display, so a caller cannot tell them from log
// lines by type.
QCoro::Task<QStringList> OrvaneService::readGatewayLogs(int lines)
{
    const QString path = gatewayLogPath();
    if (!QFileInfo::exists(path))
        co_return QStringList{QStringLiteral("Log file not found: ") + path};
    const std::optional<QString> output =
        co_await runShellQuietly(QStringLiteral("tail -n %1 ").arg(lines) + shellQuote(path), 5);
    if (!output || output->isEmpty())
        co_return QStringList{QStringLiteral("Failed to read logs")};
    co_return output->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QCoro::Task<void> OrvaneService::fetchVersion()
{
    QPointer<OrvaneService> self(this);
    const std::optional<QString> cli = co_await getOrvanePath();
    if (!self || !cli)
        co_return;
    const std::optional<QString> output = co_await runShellQuietly(shellQuote(*cli) + QStringLiteral(" --version 2>/dev/null"), 15);
    if (!self || !output)
        co_return;
    const QString extracted = CoreCliHelpers::extractVersionString(*output);
    // Output without a recognisable version leaves the last known one in place.
    if (!extracted.isEmpty())
        setVersion(extracted);
}
