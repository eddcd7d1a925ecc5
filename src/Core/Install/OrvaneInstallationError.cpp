/*
 * Maps the kind of an installation failure to an English description and to the string-table key
 * of its summary. Only the install and onboarding descriptions append the message.
 */
#include "OrvaneInstallationError.h"

QString OrvaneInstallationError::localizedDescription() const
{
    switch (kind) {
    case Kind::InstallFailed:
        return QStringLiteral("Failed to install Orvane: ") + message;
    case Kind::OnboardingFailed:
        return QStringLiteral("Failed to configure Orvane: ") + message;
    case Kind::VerificationFailed:
        return QStringLiteral("Orvane installation could not be verified");
    // Leaves the switch for the return below it, which also gives a kind outside the enumeration a
    // defined result.
    case Kind::BundleNotFound:
        break;
    }
    return QStringLiteral("Bundled Orvane package not found in app resources");
}

QString OrvaneInstallationError::summaryKey() const
{
    switch (kind) {
    case Kind::InstallFailed:
        return QStringLiteral("install.orvane.error.installFailed");
    case Kind::OnboardingFailed:
        return QStringLiteral("install.orvane.error.onboardingFailed");
    case Kind::VerificationFailed:
        return QStringLiteral("install.orvane.error.verificationFailed");
    case Kind::BundleNotFound:
        break;
    }
    return QStringLiteral("install.orvane.error.bundleNotFound");
}
