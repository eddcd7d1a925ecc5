/*
 * Pairs an error case with up to two strings and a port number, and derives its user-facing texts
 * from them on request. The constructor is private, so callers build an error through the static
 * factories, which match a case to the payload it takes. There are no setters, so a finished error
 * changes only by assignment.
 */
#pragma once

#include <QString>
#include <optional>

// The application's error vocabulary with its user-facing texts.
class AppError
{
public:
    enum class Case {
        InstallationFailed, NodeInstallationFailed, OrvaneInstallationFailed, DownloadFailed, VerificationFailed,
        ServiceStartFailed, ServiceStopFailed, ConfigurationInvalid, InvalidPort, SystemRequirementsNotMet,
        IncompatibleVersion, InsufficientDiskSpace, NetworkError, CommandExecutionFailed, FileNotFound,
        FileAccessDenied, FileCorrupted, Unknown, PermissionDenied, AuthorizationFailed, InsufficientPrivileges,
        ServiceNotInstalled, ServiceAlreadyRunning, ServiceNotResponding, ConfigurationNotFound,
        ConfigurationCorrupted,
    };

    // A case with a reason or path payload.
    static AppError withText(Case errorCase, const QString &text);
    static AppError invalidPort(int port);
    static AppError incompatibleVersion(const QString &current, const QString &required);
    static AppError insufficientDiskSpace(const QString &available, const QString &required);
    static AppError commandExecutionFailed(const QString &command, const QString &reason);
    // A case without payload.
    static AppError plain(Case errorCase);

    Case errorCase() const { return m_case; }
    QString message() const;
    QString localizedDescription() const { return message(); }
    QString failureReason() const;
    // Test the optional before use: an absent suggestion is distinct from an empty text.
    std::optional<QString> recoverySuggestion() const;

private:
    // An error made with the defaults holds two null strings and port 0, so m_port alone cannot
    // tell an unset port from port 0.
    AppError(Case errorCase, QString first = {}, QString second = {}, int port = 0);

    Case m_case;
    QString m_first;
    QString m_second;
    int m_port = 0;
};
