#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>

class DashboardViewModel;
class OrvaneService;
class SessionNavigationState;

// Adds and removes agents through the core's CLI and judges the outcome by
// the agent list read back afterwards, as the core may return before or
// without doing what it was asked.
class SidebarAgentOperations : public QObject
{
    Q_OBJECT

public:
    SidebarAgentOperations(DashboardViewModel *dashboard, SessionNavigationState *navigation, OrvaneService *service,
                           QObject *parent = nullptr);

    // On failure, the text to show.
    QCoro::Task<std::expected<void, QString>> deleteAgent(QString agentId);

private:
    bool isListed(const QString &agentId) const;

    QPointer<DashboardViewModel> m_dashboard;
    SessionNavigationState *m_navigation;
    QPointer<OrvaneService> m_service;
};
