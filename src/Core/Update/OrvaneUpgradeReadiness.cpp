#include "Core/Update/OrvaneUpgradeReadiness.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> OrvaneUpgradeReadiness::preferredOrvaneInvocationPath(const QString &homeDir)
{
    const QDir home(homeDir);
    const QString script = home.filePath(QStringLiteral(".npm-global/lib/node_modules/orvane/orvane.mjs"));
    if (QFileInfo(script).isFile())
        return script;
    const QString binary = home.filePath(QStringLiteral(".npm-global/bin/orvane"));
    const QFileInfo binaryInfo(binary);
    if (binaryInfo.isFile() && binaryInfo.isExecutable())
        return binary;
    return std::nullopt;
}
