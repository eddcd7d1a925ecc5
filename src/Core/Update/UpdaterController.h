#pragma once

#include "Core/Update/AppUpdateError.h"
#include "Core/Update/UpdateFeedItem.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <expected>
#include <optional>

#include <QCoro/QCoroTask>

class LocaleAwareFeedDelegate;
class QNetworkReply;

// The app's update framework: an interactive check of the feed and, on
// Linux, a verified download of the newest archive into the user's Downloads
// folder (an app run from its build folder or a package cannot replace itself
// while it runs). Its window follows `windowVisible`. No background schedule.
class UpdaterController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppUpdater")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY phaseChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible NOTIFY windowVisibleChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString availableVersion READ availableVersion NOTIFY itemChanged)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY itemChanged)
    // Byte counts as numbers QML reads directly.
    Q_PROPERTY(double receivedBytes READ receivedBytes NOTIFY progressChanged)
    Q_PROPERTY(double totalBytes READ totalBytes NOTIFY progressChanged)
    Q_PROPERTY(QString downloadedFilePath READ downloadedFilePath NOTIFY phaseChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY phaseChanged)

public:
    enum class Phase { Idle, Checking, UpToDate, UpdateAvailable, Downloading, Downloaded, Failed };
    Q_ENUM(Phase)

    UpdaterController(LocaleAwareFeedDelegate *delegate, QString currentVersion, QObject *parent = nullptr);
    ~UpdaterController() override;

    void startUpdater();
    // Started and not busy with a check or a download.
    bool canCheckForUpdates() const;
    QUrl feedURL() const;
    // The key archives must be signed with; the built-in one unless replaced.
    void setArchivePublicKey(const QByteArray &rawKey) { m_publicKey = rawKey; }

    Phase phase() const { return m_phase; }
    bool windowVisible() const { return m_windowVisible; }
    QString currentVersion() const { return m_currentVersion; }
    QString availableVersion() const { return m_item ? m_item->version : QString(); }
    QString releaseNotes() const { return m_item ? m_item->notes : QString(); }
    double receivedBytes() const { return double(m_receivedBytes); }
    double totalBytes() const { return double(m_totalBytes); }
    QString downloadedFilePath() const { return m_downloadedFilePath; }
    std::optional<AppUpdateError> error() const { return m_error; }
    QString errorMessage() const { return m_error ? m_error->localizedDescription() : QString(); }

    // Opens the window and checks the feed; while busy it only opens the window.
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void downloadUpdate();
    // Runs again what failed: the download when one failed, else the check.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void showInFolder() const;
    // Closes the window and stops a running check or download.
    Q_INVOKABLE void closeWindow();

    static QString downloadsFolder();

Q_SIGNALS:
    void phaseChanged();
    void windowVisibleChanged();
    void itemChanged();
    void progressChanged();

private:
    QCoro::Task<void> runCheck();
    QCoro::Task<void> runDownload();
    QCoro::Task<std::expected<QString, AppUpdateError>> downloadAndVerify(UpdateFeedItem item);
    void setPhase(Phase phase);
    void setProgress(qint64 received, qint64 total);
    void fail(const AppUpdateError &error);
    bool isCurrent(const QPointer<UpdaterController> &self, int session) const;

    QPointer<LocaleAwareFeedDelegate> m_delegate;
    QString m_currentVersion;
    QByteArray m_publicKey;
    bool m_started = false;
    Phase m_phase = Phase::Idle;
    bool m_windowVisible = false;
    std::optional<UpdateFeedItem> m_item;
    std::optional<AppUpdateError> m_error;
    bool m_failedWhileDownloading = false;
    qint64 m_receivedBytes = 0;
    qint64 m_totalBytes = 0;
    QString m_downloadedFilePath;
    QPointer<QNetworkReply> m_reply;
    // Bumped when the window closes, so a check or download still running stops.
    int m_session = 0;
};
