#include "NodeInstallationError.h"

QString NodeInstallationError::localizedDescription() const
{
    switch (kind) {
    case Kind::DownloadFailed:
        return QStringLiteral("Failed to download Node.js: ") + message;
    case Kind::InstallationFailed:
        return QStringLiteral("Failed to install Node.js: ") + message;
    case Kind::NetworkError:
        return QStringLiteral("Network error: ") + message;
    case Kind::VerificationFailed:
        break;
    }
    return QStringLiteral("Node.js installation could not be verified");
}
