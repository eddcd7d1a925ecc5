/*
 * Turns an install method into its raw name, and that name in lower case into a title key.
 */
#include "Features/Plugins/Models/InstallMethod.h"

QString installMethodRawValue(InstallMethod method)
{
    switch (method) {
    case InstallMethod::Npm:
        return QStringLiteral("npm");
    case InstallMethod::File:
        return QStringLiteral("File");
    case InstallMethod::Link:
        break;
    }
    // Link breaks out of the switch to here.
    return QStringLiteral("Link");
}

QString installMethodTitleKey(InstallMethod method)
{
    return QStringLiteral("plugins.install.method.") + installMethodRawValue(method).toLower();
}
