#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

// The application's own updater.
class AppUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY hasUpdateChanged)

public:
    explicit AppUpdater(QObject *parent = nullptr);

    bool hasCheckedLatestVersionThisLaunch = false;

    bool hasUpdate() const { return m_hasUpdate; }
    int checkCount() const { return m_checkCount; }

    QCoro::Task<void> checkLatestVersion(bool showSuccessPulse);
    Q_INVOKABLE void checkForUpdates();

Q_SIGNALS:
    void hasUpdateChanged();

private:
    bool m_hasUpdate = false;
    int m_checkCount = 0;
};
