#pragma once

#include <QStringList>

#include <QCoro/QCoroTask>

// Takes back what provisioning put on the machine: the gateway's service,
// the core package, the app's Node.js runtime with its backups, the gateway
// logs, the provider presets, the service definition and the PATH block. The user's
// configuration and agent data in ~/.orvane stay, and so do any other global
// npm packages in ~/.npm-global.
namespace UninstallManager {

QCoro::Task<void> uninstall();

// The profiles the PATH block may have been written to.
QStringList shellProfiles();

}
