/*
 * Turns an upgrade error into one line of text, adding context where the payload is only a name,
 * path or version.
 */
#include "OrvaneCoreUpgradeError.h"

QString OrvaneCoreUpgradeError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::BundleNotFound:
        return QStringLiteral("Bundled Orvane core package not found: ") + m_payload;
    // With expected version 1.2.0 and no version found, this reads "Expected 1.2.0, got unknown".
    case Kind::StagedCoreVerificationFailed:
        return QStringLiteral("Staged Orvane core verification failed. Expected ") + m_payload
            + QStringLiteral(", got ") + m_actual.value_or(QStringLiteral("unknown"));
    case Kind::InstallDirectoryMissing:
        return QStringLiteral("Orvane install directory is missing: ") + m_payload;
    case Kind::CommandFailed:
    case Kind::NodeRequirementUnsatisfiable:
    case Kind::External:
        return m_payload;
    }
    return m_payload;
}
