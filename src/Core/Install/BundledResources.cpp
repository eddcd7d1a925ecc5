/*
 * Finds the folder of the shipped files and the facts about the Node.js archive that fits this
 * machine. filePath() builds on directory(), while the archive name and the pinned digest both
 * depend on the kind machineKind() gives.
 */
#include "BundledResources.h"

#include "Core/Install/BundledNodeArchive.h"
#include "Platform/ProgramFolders.h"

#include <QDir>
#include <QSysInfo>

namespace {
QString &directoryOverride()
{
    static QString value;
    return value;
}
}

namespace BundledResources {

// The override wins over the environment variable, which wins over the program's own folder; an
// empty value counts as unset.
QString directory()
{
    if (!directoryOverride().isEmpty())
        return directoryOverride();
    const QString fromEnvironment = qEnvironmentVariable("ZORVATH_RESOURCES_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return ProgramFolders::resourcesDirectory();
}

QString filePath(const QString &name)
{
    return QDir(directory()).filePath(name);
}

void setDirectoryOverride(const QString &path)
{
    directoryOverride() = path;
}

void clearDirectoryOverride()
{
    directoryOverride().clear();
}

QString bundledNodeVersion()
{
    return QStringLiteral(ZORVATH_BUNDLED_NODE_VERSION);
}

QString machineKind(const QString &cpuArchitecture)
{
    // Both spellings of 64-bit ARM fold into one kind; "x86_64" and "i386" alike give "x64".
    return cpuArchitecture == QLatin1String("arm64") || cpuArchitecture == QLatin1String("aarch64") ? QStringLiteral("arm64")
                                                                                                    : QStringLiteral("x64");
}

QString machineKind()
{
    return machineKind(QSysInfo::currentCpuArchitecture());
}

QString nodeArchiveName(const QString &version, const QString &machine)
{
    return QStringLiteral("node-%1-linux-%2.tar.gz").arg(version, machine);
}

// Expects a kind from machineKind(), not a raw architecture: "aarch64" matches neither branch and
// gives an empty string.
QString pinnedNodeTarballSHA256(const QString &machine)
{
    if (machine == QLatin1String("arm64"))
        return QStringLiteral(ZORVATH_BUNDLED_NODE_SHA256_ARM64);
    if (machine == QLatin1String("x64"))
        return QStringLiteral(ZORVATH_BUNDLED_NODE_SHA256_X64);
    return {};
}

}
