#include "Core/Auth/BrowserLauncher.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

QCoro::Task<bool> BrowserLauncher::open(QUrl url, std::chrono::milliseconds answerWait)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty())
        co_return QDesktopServices::openUrl(url);
    // Without a parent: a browser in the launcher's foreground must outlive
    // this wait and the app, so nothing ever kills the launcher.
    auto *process = new QProcess();
    process->setProgram(launcher);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    // Deleted only after the wait: an awaited sender must not go before it resumes.
    const auto ended = co_await qCoro(process, &QProcess::finished, answerWait);
    if (!ended && process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    process->deleteLater();
    if (!ended)
        co_return false; // it could not be started
    const auto [exitCode, exitStatus] = *ended;
    co_return exitStatus == QProcess::NormalExit && exitCode == 0;
}
