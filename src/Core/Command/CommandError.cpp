/*
 * Builds the display text of a command error, adding the payload only for ExecutionFailed and
 * CommandNotFound; a value outside the enum gives an empty string.
 */
#include "CommandError.h"

QString CommandError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::ExecutionFailed:
        return QStringLiteral("Command execution failed: ") + m_payload;
    case Kind::CommandNotFound:
        return QStringLiteral("Command not found: ") + m_payload;
    case Kind::PermissionDenied:
        return QStringLiteral("Permission denied");
    case Kind::Timeout:
        return QStringLiteral("Command execution timed out");
    }
    return {};
}
