#pragma once

#include "Core/Command/CoreCommandOperations.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class OrvaneService;

// Starts, stops, restarts and repairs the gateway service, with the window
// busy meanwhile and the outcome shown as its toast or alert.
class ServiceControl : public QObject
{
    Q_OBJECT

public:
    ServiceControl(OrvaneService *service, CoreCommandOperations core, std::function<void(bool busy)> setBusy,
                   QObject *parent = nullptr);

    QCoro::Task<> start();
    QCoro::Task<> stop();
    QCoro::Task<> restart();
    // True when the caller should offer the emergency repair.
    QCoro::Task<bool> safeRepair();
    QCoro::Task<> forceRepair();

private:
    template <typename Action>
    QCoro::Task<> run(Action action, const char *successKey, const char *failureKey);

    QPointer<OrvaneService> m_service;
    CoreCommandOperations m_core;
    std::function<void(bool busy)> m_setBusy;
};
