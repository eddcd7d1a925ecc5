#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// How the install sheet takes a plugin that is not in the catalog, in the
// order of its picker.
namespace InstallMethodType {
Q_NAMESPACE
QML_NAMED_ELEMENT(InstallMethod)

enum class Value { Npm, File, Link };
Q_ENUM_NS(Value)
} // namespace InstallMethodType

using InstallMethod = InstallMethodType::Value;

// "npm", "File", "Link".
QString installMethodRawValue(InstallMethod method);
// "plugins.install.method.npm", "….file", "….link".
QString installMethodTitleKey(InstallMethod method);
