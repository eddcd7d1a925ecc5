#pragma once

#include <QString>

// Why installing the core failed.
struct OrvaneInstallationError
{
    enum class Kind { InstallFailed, OnboardingFailed, VerificationFailed, BundleNotFound };

    Kind kind = Kind::InstallFailed;
    QString message;

    static OrvaneInstallationError installFailed(const QString &message) { return {Kind::InstallFailed, message}; }
    static OrvaneInstallationError verificationFailed() { return {Kind::VerificationFailed, {}}; }
    static OrvaneInstallationError bundleNotFound() { return {Kind::BundleNotFound, {}}; }

    QString localizedDescription() const;
    // The string-table key of what a user reads about it; the description is the detail.
    QString summaryKey() const;
    bool operator==(const OrvaneInstallationError &) const = default;
};
