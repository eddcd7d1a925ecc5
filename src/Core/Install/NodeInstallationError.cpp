/*
 * Turns a failure kind into a fixed English description, with the stored message appended, and
 * into a string-table key for the summary. VerificationFailed carries no message and leaves each
 * switch for the return below it.
 */
#include "NodeInstallationError.h"

QString NodeInstallationError::localizedDescription() const
{
    // Without a default branch, a compiler can warn when a new kind is not handled here.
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

QString NodeInstallationError::summaryKey() const
{
    switch (kind) {
    case Kind::DownloadFailed:
        return QStringLiteral("install.node.error.downloadFailed");
    case Kind::InstallationFailed:
        return QStringLiteral("install.node.error.installationFailed");
    case Kind::NetworkError:
        return QStringLiteral("install.node.error.networkError");
    case Kind::VerificationFailed:
        break;
    }
    return QStringLiteral("install.node.error.verificationFailed");
}
