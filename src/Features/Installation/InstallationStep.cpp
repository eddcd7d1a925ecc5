/*
 * One table drives the step order and the title lookup in both directions, so the three cannot
 * drift apart.
 */
#include "Features/Installation/InstallationStep.h"

#include <array>
#include <utility>

namespace {
// Row order is wizard order, because nextStep() moves by position in the list built from it. A
// seventh row does not compile until the size is raised.
constexpr std::array<std::pair<InstallationStep, const char *>, 6> rawValues{{
    {InstallationStep::Welcome, "Welcome"},
    {InstallationStep::EnvironmentCheck, "Environment Check"},
    {InstallationStep::NodeInstallation, "Node.js Installation"},
    {InstallationStep::OrvaneInstallation, "Orvane Installation"},
    {InstallationStep::Configuration, "Configuration"},
    {InstallationStep::Complete, "Complete"},
}};
}

const QList<InstallationStep> &allInstallationSteps()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QList<InstallationStep> steps = [] {
        QList<InstallationStep> list;
        for (const auto &entry : rawValues)
            list.append(entry.first);
        return list;
    }();
    return steps;
}

QString installationStepRawValue(InstallationStep step)
{
    for (const auto &[value, text] : rawValues) {
        if (value == step)
            return QString::fromLatin1(text);
    }
    // Reached only for a value outside the table.
    return {};
}

std::optional<InstallationStep> installationStepFromRawValue(const QString &rawValue)
{
    for (const auto &[value, text] : rawValues) {
        if (rawValue == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}
