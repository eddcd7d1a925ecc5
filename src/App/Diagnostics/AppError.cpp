/*
 * Holds an error as a case plus up to two texts and a port, and turns it into words on request.
 * The factory functions decide which of the fields a case fills, and the three text functions
 * switch on the case and rely on that choice. The message names the details, the failure reason is
 * a short title shared by related cases, and the recovery suggestion may be absent. An error is
 * fully described by its fields, so asking for its texts changes nothing.
 */
#include "App/Diagnostics/AppError.h"

namespace {
// Used by the suggestion alone. The messages for missing privileges have their own wording, so a
// change here does not reach them.
const QString restartWithAccess = QStringLiteral("Restart the application and grant administrator access when prompted.");
// Shared by the message and the suggestion for an invalid port, so both name the same limits. It
// is text and checks nothing: code that validates ports has to keep to the same range by itself.
const QString portRange = QStringLiteral("between 1024 and 65535");
}

// What the two texts mean depends on the case: a version pair, a pair of disk sizes, a command and
// its reason, or one detail in the first text.
AppError::AppError(Case errorCase, QString first, QString second, int port)
    : m_case(errorCase)
    , m_first(std::move(first))
    , m_second(std::move(second))
    , m_port(port)
{
}

// Meant for the cases whose message uses one detail. A case with two details would leave the
// second place blank, so those have factories of their own.
AppError AppError::withText(Case errorCase, const QString &text) { return AppError(errorCase, text); }
// The number goes into the port field and both texts stay empty; the message for this case reads
// no text.
AppError AppError::invalidPort(int port) { return AppError(Case::InvalidPort, {}, {}, port); }
// The order matters: the first text is printed as the current version, the second as the required
// one.
AppError AppError::incompatibleVersion(const QString &current, const QString &required)
{
    return AppError(Case::IncompatibleVersion, current, required);
}
// The sizes arrive as finished text, units included, since they are printed unchanged.
AppError AppError::insufficientDiskSpace(const QString &available, const QString &required)
{
    return AppError(Case::InsufficientDiskSpace, available, required);
}
AppError AppError::commandExecutionFailed(const QString &command, const QString &reason)
{
    return AppError(Case::CommandExecutionFailed, command, reason);
}
// For the cases whose message is a fixed sentence. A case that appends a detail would end after
// its colon.
AppError AppError::plain(Case errorCase) { return AppError(errorCase); }

QString AppError::message() const
{
    // There is no default label, so compilers can point out a new case that lacks a message. A
    // value without a label leaves the switch and gives an empty string.
    switch (m_case) {
    case Case::InstallationFailed: return QStringLiteral("Installation failed: ") + m_first;
    case Case::NodeInstallationFailed: return QStringLiteral("Node.js installation failed: ") + m_first;
    case Case::OrvaneInstallationFailed: return QStringLiteral("Orvane installation failed: ") + m_first;
    case Case::DownloadFailed: return QStringLiteral("Download failed: ") + m_first;
    case Case::VerificationFailed: return QStringLiteral("Installation verification failed: ") + m_first;
    case Case::ServiceStartFailed: return QStringLiteral("Failed to start the service: ") + m_first;
    case Case::ServiceStopFailed: return QStringLiteral("Failed to stop the service: ") + m_first;
    case Case::ConfigurationInvalid: return QStringLiteral("Configuration is invalid: ") + m_first;
    case Case::InvalidPort:
        // Port 80 gives "Port 80 is invalid. Please choose a port between 1024 and 65535." The
        // first arg call fills the lowest marker, the second the one that remains.
        return QStringLiteral("Port %1 is invalid. Please choose a port %2.").arg(m_port).arg(portRange);
    case Case::SystemRequirementsNotMet: return QStringLiteral("Your system does not meet the requirements: ") + m_first;
    case Case::IncompatibleVersion:
        // With both values in one arg call, the markers are replaced in a single pass, so a
        // percent sign and digit inside a value is not taken for a marker.
        return QStringLiteral("Incompatible version detected. Current: %1, Required: %2 or higher.").arg(m_first, m_second);
    case Case::InsufficientDiskSpace:
        return QStringLiteral("Insufficient disk space. Available: %1, Required: %2").arg(m_first, m_second);
    case Case::NetworkError:
        // The detail is followed by a full stop, so it should come without one: "timeout" gives
        // "Network error: timeout. Please check your internet connection."
        return QStringLiteral("Network error: ") + m_first + QStringLiteral(". Please check your internet connection.");
    // The single call matters here, since a command may contain "%2" itself; in two chained calls
    // the reason would be put inside the command.
    case Case::CommandExecutionFailed: return QStringLiteral("Command '%1' failed: %2").arg(m_first, m_second);
    case Case::FileNotFound: return QStringLiteral("File not found: ") + m_first;
    case Case::FileAccessDenied: return QStringLiteral("Access denied to file: ") + m_first;
    case Case::FileCorrupted: return QStringLiteral("File is corrupted: ") + m_first;
    case Case::Unknown: return QStringLiteral("An unexpected error occurred: ") + m_first;
    case Case::PermissionDenied:
        return QStringLiteral("Administrator privileges are required. Please restart the application and grant access when prompted.");
    case Case::AuthorizationFailed:
        return QStringLiteral("Failed to obtain administrator privileges. The application cannot proceed without elevated permissions.");
    case Case::InsufficientPrivileges:
        return QStringLiteral("Your user account does not have sufficient privileges to perform this operation.");
    case Case::ServiceNotInstalled: return QStringLiteral("Orvane is not installed. Please run the installation wizard first.");
    case Case::ServiceAlreadyRunning: return QStringLiteral("The service is already running.");
    case Case::ServiceNotResponding: return QStringLiteral("The service is not responding. Try restarting it.");
    case Case::ConfigurationNotFound:
        return QStringLiteral("Configuration file not found. The application may need to be reinstalled.");
    case Case::ConfigurationCorrupted:
        return QStringLiteral("Configuration file is corrupted. Try resetting to default settings.");
    }
    return QString();
}

QString AppError::failureReason() const
{
    // Groups cases under one title and reads no detail, so two errors with different texts can
    // share a title. As in the message, a case without a label gives an empty string.
    switch (m_case) {
    case Case::InstallationFailed:
    case Case::NodeInstallationFailed:
    case Case::OrvaneInstallationFailed: return QStringLiteral("Installation Failed");
    case Case::DownloadFailed: return QStringLiteral("Download Failed");
    case Case::VerificationFailed: return QStringLiteral("Verification Failed");
    case Case::ServiceStartFailed:
    case Case::ServiceStopFailed: return QStringLiteral("Service Error");
    // An invalid, a missing and a corrupted configuration share this title; the message tells them
    // apart.
    case Case::ConfigurationInvalid:
    case Case::ConfigurationNotFound:
    case Case::ConfigurationCorrupted: return QStringLiteral("Configuration Error");
    case Case::InvalidPort: return QStringLiteral("Invalid Port");
    case Case::SystemRequirementsNotMet: return QStringLiteral("System Requirements Not Met");
    case Case::IncompatibleVersion: return QStringLiteral("Incompatible Version");
    case Case::InsufficientDiskSpace: return QStringLiteral("Insufficient Disk Space");
    case Case::NetworkError: return QStringLiteral("Network Error");
    case Case::CommandExecutionFailed: return QStringLiteral("Command Failed");
    case Case::FileNotFound:
    case Case::FileAccessDenied:
    case Case::FileCorrupted: return QStringLiteral("File Error");
    case Case::Unknown: return QStringLiteral("Error");
    case Case::PermissionDenied:
    case Case::AuthorizationFailed:
    case Case::InsufficientPrivileges: return QStringLiteral("Permission Error");
    case Case::ServiceNotInstalled: return QStringLiteral("Service Not Installed");
    case Case::ServiceAlreadyRunning: return QStringLiteral("Service Already Running");
    case Case::ServiceNotResponding: return QStringLiteral("Service Not Responding");
    }
    return QString();
}

std::optional<QString> AppError::recoverySuggestion() const
{
    // Unlike the two switches above, this one has a default, so a new case compiles without a
    // warning and simply has no suggestion.
    switch (m_case) {
    case Case::InvalidPort: return QStringLiteral("Choose a different port number %1.").arg(portRange);
    case Case::IncompatibleVersion: return QStringLiteral("Update to a compatible version.");
    case Case::InsufficientDiskSpace: return QStringLiteral("Free up disk space and try again.");
    case Case::NetworkError: return QStringLiteral("Check your internet connection and try again.");
    case Case::PermissionDenied:
    // Both cases are answered by granting access at the next start. Insufficient privileges are
    // kept apart, because there the account itself lacks the rights.
    case Case::AuthorizationFailed: return restartWithAccess;
    case Case::InsufficientPrivileges:
        return QStringLiteral("Contact your system administrator to grant you the necessary privileges.");
    case Case::ServiceNotInstalled: return QStringLiteral("Run the installation wizard to install Orvane.");
    case Case::ServiceNotResponding:
        return QStringLiteral("Try restarting the service. If the problem persists, reinstall Orvane.");
    case Case::ConfigurationCorrupted:
        return QStringLiteral("Reset the configuration to default settings or reinstall the application.");
    // A failed download, a missing file or a service that already runs ends here, for example.
    // Callers have to test for a value before showing it.
    default: return std::nullopt;
    }
}
