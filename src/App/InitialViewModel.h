#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class AppServices;

Q_MOC_INCLUDE("App/AppServices.h")

// The uninstall flow of the initial screen. Lives as view state: it starts
// over whenever the window content is rebuilt.
class InitialViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool isUninstalling READ isUninstalling NOTIFY stateChanged)
    Q_PROPERTY(bool uninstallComplete READ uninstallComplete NOTIFY stateChanged)
    Q_PROPERTY(bool uninstallFailed READ uninstallFailed NOTIFY stateChanged)

public:
    explicit InitialViewModel(QObject *parent = nullptr);

    AppServices *services() const;
    void setServices(AppServices *services);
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
