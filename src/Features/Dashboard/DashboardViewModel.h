#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppSettingsManager;
class CommandExecutor;
class MembershipManager;
class OrvaneService;

Q_MOC_INCLUDE("Shared/Models/AppSettingsManager.h")

// The main window's central state object, built once per process.
class DashboardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(AppSettingsManager *settings READ settings CONSTANT)
    Q_PROPERTY(QString editedPort READ editedPort WRITE setEditedPort NOTIFY editedFieldsChanged)
    Q_PROPERTY(QString editedAuthToken READ editedAuthToken WRITE setEditedAuthToken NOTIFY editedFieldsChanged)

public:
    DashboardViewModel(OrvaneService *orvaneService, AppSettingsManager *settings, QObject *systemEnvironment,
                       CommandExecutor *commandExecutor, QObject *parent = nullptr);

    AppSettingsManager *settings() const { return m_settings; }
    OrvaneService *orvaneService() const { return m_orvaneService; }

    MembershipManager *membershipManager() const;
    void setMembershipManager(MembershipManager *manager);

    QString editedPort() const { return m_editedPort; }
    void setEditedPort(const QString &port);
    QString editedAuthToken() const { return m_editedAuthToken; }
    void setEditedAuthToken(const QString &token);

    // Copies the loaded settings into the settings form fields.
    Q_INVOKABLE void syncEditedFieldsFromSettings();

Q_SIGNALS:
    void editedFieldsChanged();

private:
    OrvaneService *m_orvaneService;
    AppSettingsManager *m_settings;
    QObject *m_systemEnvironment;
    CommandExecutor *m_commandExecutor;
    QPointer<QObject> m_membershipManager; // weak: owned by the application
    QString m_editedPort;
    QString m_editedAuthToken;
};
