#pragma once

#include <QString>

// Files the build puts beside the app (the Node.js archive, the core bundle
// and its manifest), and the facts about them fixed at build time.
namespace BundledResources {

QString directory();
QString filePath(const QString &name);
void setDirectoryOverride(const QString &path); // tests
void clearDirectoryOverride();

// "v24.18.0", with its leading "v".
QString bundledNodeVersion();
// "arm64" on 64-bit ARM machines, "x64" on anything else.
QString machineKind();
QString machineKind(const QString &cpuArchitecture);
// "node-<version>-linux-<machine>.tar.gz"
QString nodeArchiveName(const QString &version, const QString &machine);
// The SHA-256 of the shipped archive for a machine kind; empty when the build
// made none for it.
QString pinnedNodeTarballSHA256(const QString &machine);

inline const QString coreBundleName = QStringLiteral("orvane-bundle.tar.gz");

}
