#include "Core/Update/AppUpdater.h"

#include <QDebug>

AppUpdater::AppUpdater(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<void> AppUpdater::checkLatestVersion(bool showSuccessPulse)
{
    Q_UNUSED(showSuccessPulse)
    // The update feed lands with the self-update subsystem; until then no
    // newer version is ever announced.
    ++m_checkCount;
    co_return;
}

void AppUpdater::checkForUpdates()
{
    qInfo().noquote() << "[AppUpdater] canCheckForUpdates: false";
    qInfo().noquote() << "[AppUpdater] feedURL: nil";
}
