// The window's busy mark, toasts and the chat debug log.
#include "Features/Dashboard/DashboardViewModel.h"

#include <QLoggingCategory>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

Q_LOGGING_CATEGORY(chatDebugLog, "com.orvane.chat.debug")

} // namespace

void DashboardViewModel::setIsPerformingAction(bool value)
{
    if (m_isPerformingAction == value)
        return;
    m_isPerformingAction = value;
    Q_EMIT isPerformingActionChanged();
}

// Each kind has one timer, restarted by every message: a message stays up
// for its full time even when an earlier one was about to go.
void DashboardViewModel::showErrorMessage(const QString &message)
{
    m_errorMessage = message;
    m_showError = true;
    m_errorToastTimer->start();
    Q_EMIT toastsChanged();
}

void DashboardViewModel::showLastingErrorMessage(const QString &message)
{
    m_errorMessage = message;
    m_showError = true;
    m_errorToastTimer->stop();
    Q_EMIT toastsChanged();
}

void DashboardViewModel::showSuccessMessage(const QString &message)
{
    m_successMessage = message;
    m_showSuccess = true;
    m_successToastTimer->start();
    Q_EMIT toastsChanged();
}

QString DashboardViewModel::chatLogLine(const QDateTime &now, const QString &text)
{
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    return QStringLiteral("[%1] %2").arg(stamp.right(12), text);
}

void DashboardViewModel::logChat(const QString &line)
{
    const QString entry = chatLogLine(QDateTime::currentDateTimeUtc(), line);
    QTextStream(stdout) << entry << Qt::endl;
    qCDebug(chatDebugLog).noquote() << QStringLiteral("[CHAT] ") + entry;
}
