#pragma once

#include "Core/Install/OrvaneInstallationError.h"

#include "Core/Install/ExtractionProgressTicker.h"
#include "Core/Install/InstallStepState.h"
#include "Core/Install/InstallerLog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <expected>
#include <optional>

#include <QCoro/QCoroTask>

class CommandExecutor;
class QTimer;

// Puts the core shipped with the app into ~/.npm-global: unpacks the bundle
// into a staging folder, swaps the package in, links bin/orvane, checks the
// CLI it installed and puts both bin folders on the shell's PATH.
class OrvaneInstaller : public InstallStepState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the installation view model")
    Q_PROPERTY(double installationProgress READ installationProgress NOTIFY progressChanged)
    Q_PROPERTY(QString errorDescription READ errorDescription NOTIFY errorChanged)
    // The failure in the user's language; errorDescription stays the raw detail.
    Q_PROPERTY(QString errorSummary READ errorSummary NOTIFY errorChanged)

public:
    using Result = std::expected<void, OrvaneInstallationError>;

    explicit OrvaneInstaller(CommandExecutor *commandExecutor, QObject *parent = nullptr);

    double installationProgress() const { return progress(); }
    std::optional<OrvaneInstallationError> error() const { return m_error; }
    QString errorDescription() const { return m_error ? m_error->localizedDescription() : QString(); }
    QString errorSummary() const;
    std::optional<QString> verifiedOrvanePath() const { return m_verifiedOrvanePath; }

    static QString installFolder();
    static QString packageFolder();

    QCoro::Task<Result> installOrvane();
    QCoro::Task<Result> verifyInstallation();
    Q_INVOKABLE void reset();
    // Fixture states for previews and screenshots of the wizard's pages: the
    // log so far and a step at `progress`, running, done or failed.
    void showFixture(const QStringList &logLines, double progress, const QString &status, bool installing,
                     const std::optional<OrvaneInstallationError> &error = std::nullopt);

    void setVerificationPause(std::chrono::milliseconds pause) { m_verificationPause = pause; }
    void setTickerInterval(std::chrono::milliseconds interval) { m_extractionTicker.setInterval(interval); }

private:
    QCoro::Task<Result> swapPackageIn(QString staging);
    Result linkBinary();
    QCoro::Task<void> ensureBinInPath();
    Result fail(const OrvaneInstallationError &error);
    void setError(const std::optional<OrvaneInstallationError> &error) { assignError(m_error, error); }

    std::optional<OrvaneInstallationError> m_error;
    std::optional<QString> m_verifiedOrvanePath;
    QPointer<CommandExecutor> m_commandExecutor;
    std::chrono::milliseconds m_verificationPause{1000};
    ExtractionProgressTicker m_extractionTicker{0.75, [this](double progress) {
        setProgress(progress);
        setStatus(installerStatusText("install.orvane.status.extractingPercent", {qint64(progress * 100)}));
    }};
};
