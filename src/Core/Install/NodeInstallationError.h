#pragma once

#include <QString>

// Why installing the app's own Node.js runtime failed.
struct NodeInstallationError
{
    enum class Kind { DownloadFailed, InstallationFailed, NetworkError, VerificationFailed };

    Kind kind = Kind::InstallationFailed;
    QString message;

    static NodeInstallationError downloadFailed(const QString &message) { return {Kind::DownloadFailed, message}; }
    static NodeInstallationError installationFailed(const QString &message) { return {Kind::InstallationFailed, message}; }
    static NodeInstallationError networkError(const QString &message) { return {Kind::NetworkError, message}; }
    static NodeInstallationError verificationFailed() { return {Kind::VerificationFailed, {}}; }

    QString localizedDescription() const;
    bool operator==(const NodeInstallationError &) const = default;
};
