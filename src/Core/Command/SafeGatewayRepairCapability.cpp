/*
 * Judges whether the installed core can do the safe restart by looking for its options in the
 * restart help, and pulls a version number out of the version output for display. The version is
 * never compared with the minimum.
 */
#include "SafeGatewayRepairCapability.h"

#include <QRegularExpression>

std::optional<QString> SafeGatewayRepairCapability::extractVersion(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Takes the first run of two to four dotted numbers with an optional numeric suffix: "orvane
    // 2026.7.1-2" gives "2026.7.1-2", while a lone "7" does not match.
    static const QRegularExpression version(QStringLiteral("\\d+(?:\\.\\d+){1,3}(?:-\\d+)?"));
    const QRegularExpressionMatch match = version.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

SafeGatewayRepairCapabilityState SafeGatewayRepairCapability::evaluate(const std::optional<QString> &versionOutput,
                                                                       const std::optional<QString> &restartHelpOutput)
{
    const std::optional<QString> installed = extractVersion(versionOutput);
    // Absent help becomes empty text, which fails the checks below and so asks for an upgrade.
    const QString help = restartHelpOutput.value_or(QString());
    // The version is only shown; the help text alone decides.
    const bool offered = help.contains(QStringLiteral("--safe")) && help.contains(QStringLiteral("--json"))
        && help.contains(QStringLiteral("gateway.reload.deferralTimeoutMs"))
        && help.contains(QStringLiteral("indefinite"), Qt::CaseInsensitive);
    if (offered)
        return SafeGatewayRepairCapabilityState::supported(installed);
    return SafeGatewayRepairCapabilityState::upgradeRequired(installed, QString::fromLatin1(minimumVersion));
}
