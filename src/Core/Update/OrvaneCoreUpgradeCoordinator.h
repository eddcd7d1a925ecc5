#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class CommandExecutor;
class OrvaneService;

// Keeps the installed core at the version shipped with the app. At most one
// upgrade runs at a time, and an unforced one is attempted once per launch.
class OrvaneCoreUpgradeCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    OrvaneCoreUpgradeCoordinator(CommandExecutor *commandExecutor, OrvaneService *orvaneService,
                                 QObject *parent = nullptr);

    bool isRunning() const { return m_isRunning; }
    bool hasAttemptedThisLaunch() const { return m_hasAttemptedThisLaunch; }

    QCoro::Task<void> ensureBundledCoreIsCurrent(bool force);

Q_SIGNALS:
    void isRunningChanged();

private:
    void setRunning(bool running);

    CommandExecutor *m_commandExecutor;
    OrvaneService *m_orvaneService;
    bool m_isRunning = false;
    bool m_hasAttemptedThisLaunch = false;
};
