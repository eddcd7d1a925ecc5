#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>

#include <QCoro/QCoroTask>

class LocaleAwareFeedDelegate;
class UpdaterController;
Q_MOC_INCLUDE("Core/Update/UpdaterController.h")

// The application's updater, one per process: the interactive update through
// its `UpdaterController`, and a silent check of its own that reads the newest
// version from the feed and publishes whether it is newer (for the sidebar).
class AppUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool isCheckingVersion READ isCheckingVersion NOTIFY isCheckingVersionChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(bool checkSucceeded READ checkSucceeded NOTIFY checkSucceededChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(UpdaterController *updaterController READ updaterController CONSTANT)

public:
    explicit AppUpdater(QObject *parent = nullptr);

    // Set by the application before its launch check, so that check runs once.
    bool hasCheckedLatestVersionThisLaunch = false;

    LocaleAwareFeedDelegate *feedDelegate() const { return m_feedDelegate; }
    UpdaterController *updaterController() const { return m_updaterController; }
    bool isCheckingVersion() const { return m_isCheckingVersion; }
    bool updateAvailable() const { return m_updateAvailable; }
    QString latestVersion() const { return m_latestVersion; }
    bool checkSucceeded() const { return m_checkSucceeded; }

    // The application's version, or "?" when it has none.
    static QString currentVersion();

    // The user-started, interactive check with the updater's window.
    Q_INVOKABLE void checkForUpdates();
    // The silent check; `showSuccessPulse` lights `checkSucceeded` briefly
    // when nothing newer is found. A call while one runs does nothing.
    QCoro::Task<void> checkLatestVersion(bool showSuccessPulse);
    // The same, started from a view and left running.
    Q_INVOKABLE void startLatestVersionCheck(bool showSuccessPulse);

    void setSuccessPulseDuration(std::chrono::milliseconds duration) { m_successPulseDuration = duration; }

Q_SIGNALS:
    void isCheckingVersionChanged();
    void updateAvailableChanged();
    void latestVersionChanged();
    void checkSucceededChanged();

private:
    void setCheckingVersion(bool checking);
    void setUpdateAvailable(bool available);
    void setLatestVersion(const QString &version);
    void setCheckSucceeded(bool succeeded);

    LocaleAwareFeedDelegate *m_feedDelegate;
    UpdaterController *m_updaterController;
    bool m_isCheckingVersion = false;
    bool m_updateAvailable = false;
    QString m_latestVersion;
    bool m_checkSucceeded = false;
    std::chrono::milliseconds m_successPulseDuration{2000};
};
