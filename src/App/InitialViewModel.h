#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class AppServices;

Q_MOC_INCLUDE("App/AppServices.h")

// The initial screen's state: the probe's answer and the uninstall flow. The
// app's services own one, so an uninstall in progress outlives a rebuilt view.
class InitialViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool isUninstalling READ isUninstalling NOTIFY stateChanged)
    Q_PROPERTY(bool uninstallComplete READ uninstallComplete NOTIFY stateChanged)
    Q_PROPERTY(bool uninstallFailed READ uninstallFailed NOTIFY stateChanged)

public:
    // What the status area shows; the uninstall flow wins over the probe.
    enum class Status { ReadyToInstall, Checking, Installed, Uninstalling, UninstallComplete, UninstallFailed };
    Q_ENUM(Status)

    explicit InitialViewModel(QObject *parent = nullptr);

    AppServices *services() const;
    void setServices(AppServices *services);
    Status status() const;
    bool isUninstalling() const { return m_isUninstalling; }
    bool uninstallComplete() const { return m_uninstallComplete; }
    // The routine ran but the core is still found afterwards.
    bool uninstallFailed() const { return m_uninstallFailed; }

    Q_INVOKABLE void performUninstall();
    QCoro::Task<void> uninstall();

Q_SIGNALS:
    void servicesChanged();
    void stateChanged();

private:
    QPointer<AppServices> m_services;
    bool m_isUninstalling = false;
    bool m_uninstallComplete = false;
    bool m_uninstallFailed = false;
};
