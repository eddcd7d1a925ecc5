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
    // The string-table key of what a user reads about it; the description is the detail.
    QString summaryKey() const;
    bool operator==(const NodeInstallationError &) const = default;
};
