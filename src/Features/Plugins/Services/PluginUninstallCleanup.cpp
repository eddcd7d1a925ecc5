/*
 * Works out, from text alone, which folder a plugin with a "global:" source occupies; nothing here
 * looks at the disk or removes anything. The name is picked first, names that step elsewhere are
 * refused, and the cleaned path is then compared with the root once more.
 */
#include "Features/Plugins/Services/PluginUninstallCleanup.h"

#include <QDir>
#include <QStringList>

namespace {

QString folderNameOfSource(const QString &afterPrefix, const QString &pluginID)
{
    // Empty parts are skipped, so "/foo/index.js" still gives "foo".
    const QStringList segments = afterPrefix.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString fromSource = segments.isEmpty() ? QString() : segments.first().trimmed();
    return fromSource.isEmpty() ? pluginID.trimmed() : fromSource;
}

bool leadsElsewhere(const QString &folderName)
{
    return folderName == QLatin1String(".") || folderName == QLatin1String("..")
           || folderName.contains(QLatin1Char('/')) || folderName.contains(QLatin1Char('\\'));
}

} // namespace

namespace PluginUninstallCleanup {

std::optional<QString> globalInstallURL(const QString &pluginID, const QString &source, const QString &extensionsRoot)
{
    const QLatin1String prefix("global:");
    if (!source.startsWith(prefix))
        return std::nullopt;
    const QString folderName = folderNameOfSource(source.mid(prefix.size()), pluginID);
    if (folderName.isEmpty() || leadsElsewhere(folderName))
        return std::nullopt;
    const QString root = QDir::cleanPath(extensionsRoot);
    const QString folder = QDir::cleanPath(root + QLatin1Char('/') + folderName);
    // The slash in the prefix matters: with the root "/a/ext", the folder "/a/ext-old" must not
    // count as inside.
    if (!folder.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    return folder;
}

} // namespace PluginUninstallCleanup
