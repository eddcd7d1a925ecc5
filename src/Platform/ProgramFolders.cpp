/*
 * Derives the paths of shipped files from the folder the program runs in. Resources and modules
 * are looked for beside the program first, then under the prefix, the folder one level up. Except
 * for icons, the prefix path is returned without checking that it exists.
 */
#include "Platform/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProgramFolders {

namespace {
QString programDirectory()
{
    return QCoreApplication::applicationDirPath();
}

QString underPrefix(const QString &relativePath)
{
    // cleanPath resolves the .. as text: a program in /opt/x/bin and share/zorvath give
    // /opt/x/share/zorvath.
    return QDir::cleanPath(programDirectory() + QStringLiteral("/../") + relativePath);
}
} // namespace

QString resourcesDirectory()
{
    const QString besideProgram = QDir(programDirectory()).filePath(QStringLiteral("resources"));
    return QFileInfo(besideProgram).isDir() ? besideProgram : underPrefix(QStringLiteral("share/zorvath"));
}

QString moduleFilePath(const QString &fileName)
{
    const QString besideProgram = QDir(programDirectory()).filePath(fileName);
    return QFileInfo::exists(besideProgram) ? besideProgram : underPrefix(QStringLiteral("lib/zorvath/") + fileName);
}

QString launchctlDirectory()
{
    return underPrefix(QStringLiteral("libexec/zorvath/launchctl"));
}

QString iconFilePath(const QString &iconName)
{
    const QString file = QStringLiteral("icons/hicolor/128x128/apps/") + iconName + QStringLiteral(".png");
    for (const QString &candidate : {underPrefix(file), underPrefix(QStringLiteral("share/") + file)}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

} // namespace ProgramFolders
