#pragma once

#include "Core/Install/NodeInstallationError.h"

#include "Core/Install/ExtractionProgressTicker.h"
#include "Core/Install/InstallStepState.h"
#include "Core/Install/InstallerLog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <expected>
#include <optional>

#include <QCoro/QCoroTask>

class CommandExecutor;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Gives the core a Node.js runtime of its own in ~/.orvane/node: from the
// archive shipped with the app, or, when that is missing, the newest LTS
// release downloaded from the official distribution or its China mirror.
class NodeInstaller : public InstallStepState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the installation view model")
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY progressChanged)
    Q_PROPERTY(QString errorDescription READ errorDescription NOTIFY errorChanged)
    // The failure in the user's language; errorDescription stays the raw detail.
    Q_PROPERTY(QString errorSummary READ errorSummary NOTIFY errorChanged)

public:
    template<typename T>
    using Result = std::expected<T, NodeInstallationError>;

    struct Endpoints
    {
        QString officialBase = QStringLiteral("https://nodejs.org/dist");
        QString chinaBase = QStringLiteral("https://registry.npmmirror.com/-/binary/node");
        QStringList regionServices{QStringLiteral("https://api.ip.sb/geoip"), QStringLiteral("https://ipapi.co/json"),
                                   QStringLiteral("https://ipinfo.io/json")};
    };

    explicit NodeInstaller(CommandExecutor *commandExecutor, QObject *parent = nullptr);
    ~NodeInstaller() override;

    double downloadProgress() const { return progress(); }
    std::optional<NodeInstallationError> error() const { return m_error; }
    QString errorDescription() const { return m_error ? m_error->localizedDescription() : QString(); }
    QString errorSummary() const;
    bool isChinaRegion() const { return m_isChinaRegion; }

    static QString nodeInstallDir();
    static QString bundledNodeVersion();

    QCoro::Task<Result<void>> installNodeJS();
    QCoro::Task<Result<void>> installBundledNode();
    QCoro::Task<Result<QString>> getLatestNodeVersion();
    QCoro::Task<Result<QString>> downloadNodePkg(QString version);
    QCoro::Task<Result<void>> installNodeFromTarGz(QString archivePath);
    QCoro::Task<Result<bool>> verifyInstallation();
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE void reset();
    // Fixture states for previews and screenshots of the wizard's pages: the
    // log so far and a step at `progress`, running, done or failed.
    void showFixture(const QStringList &logLines, double progress, const QString &status, bool installing,
                     const std::optional<NodeInstallationError> &error = std::nullopt);

    // The digest of a SHASUMS256.txt line for the archive, in lower case.
    static std::optional<QString> expectedDigestFromShasums(const QByteArray &shasums, const QString &archiveName);
    // The country code of one geolocation answer ("" when it names none).
    static std::optional<QString> countryCode(const QByteArray &json);
    static std::optional<QString> sha256Hex(const QString &path);

    // Seams so that tests run in milliseconds and never leave the machine.
    void setEndpoints(const Endpoints &endpoints) { m_endpoints = endpoints; }
    void setNetworkAccessManager(QNetworkAccessManager *manager);
    void setVerificationPause(std::chrono::milliseconds pause) { m_verificationPause = pause; }
    void setTickerInterval(std::chrono::milliseconds interval) { m_extractionTicker.setInterval(interval); }
    void setMachineKind(const QString &machine) { m_machineKind = machine; }
    void setKnownNodeLocations(const QStringList &paths) { m_knownNodeLocations = paths; }

private:
    std::optional<QString> getBundledNodePath() const;
    QCoro::Task<bool> detectRegion();
    QCoro::Task<Result<void>> verifyNodeTarball(QString path, QString version, QString machine);
    QCoro::Task<Result<void>> swapIntoPlace(QString staging);
    QCoro::Task<std::optional<QByteArray>> fetch(QString url, QString *errorText);
    Result<void> fail(const NodeInstallationError &error);
    void setError(const std::optional<NodeInstallationError> &error) { assignError(m_error, error); }
    QString distributionBase() const;

    std::optional<NodeInstallationError> m_error;
    QPointer<CommandExecutor> m_commandExecutor;
    QPointer<QNetworkReply> m_downloadTask;
    QPointer<QNetworkAccessManager> m_network;
    bool m_isChinaRegion = false;
    Endpoints m_endpoints;
    QString m_machineKind;
    QStringList m_knownNodeLocations;
    std::chrono::milliseconds m_verificationPause{2000};
    ExtractionProgressTicker m_extractionTicker{0.65, [this](double progress) {
        setProgress(progress);
        setStatus(installerStatusText("install.node.status.extractingPercent", {qint64(progress * 100)}));
    }};
};
