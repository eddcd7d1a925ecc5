#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The six pages of the first-run wizard, in the order they come.
namespace InstallationStepType {
Q_NAMESPACE
QML_NAMED_ELEMENT(InstallationStep)

enum class Value { Welcome, EnvironmentCheck, NodeInstallation, OrvaneInstallation, Configuration, Complete };
Q_ENUM_NS(Value)
}

using InstallationStep = InstallationStepType::Value;

// The steps in wizard order.
const QList<InstallationStep> &allInstallationSteps();
// The step's English title, such as "Node.js Installation".
QString installationStepRawValue(InstallationStep step);
// Exactly the six titles, same case and spaces; anything else gives no step.
std::optional<InstallationStep> installationStepFromRawValue(const QString &rawValue);
