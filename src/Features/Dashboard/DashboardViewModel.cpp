#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/MembershipManager.h"
#include "Shared/Models/AppSettingsManager.h"

DashboardViewModel::DashboardViewModel(OrvaneService *orvaneService, AppSettingsManager *settings,
                                       QObject *systemEnvironment, CommandExecutor *commandExecutor, QObject *parent)
    : QObject(parent)
    , m_orvaneService(orvaneService)
    , m_settings(settings)
    , m_systemEnvironment(systemEnvironment)
    , m_commandExecutor(commandExecutor)
{
}

MembershipManager *DashboardViewModel::membershipManager() const
{
    return qobject_cast<MembershipManager *>(m_membershipManager.data());
}

void DashboardViewModel::setMembershipManager(MembershipManager *manager)
{
    m_membershipManager = manager;
}

void DashboardViewModel::setEditedPort(const QString &port)
{
    if (m_editedPort == port)
        return;
    m_editedPort = port;
    emit editedFieldsChanged();
}

void DashboardViewModel::setEditedAuthToken(const QString &token)
{
    if (m_editedAuthToken == token)
        return;
    m_editedAuthToken = token;
    emit editedFieldsChanged();
}

void DashboardViewModel::syncEditedFieldsFromSettings()
{
    setEditedPort(QString::number(m_settings->settings().gatewayPort));
    setEditedAuthToken(m_settings->settings().gatewayAuthToken);
}
