/*
 * Gives a tree its filter by name alone: hidden names drop out, and every item left is shown
 * without reading the disk.
 */
#include "Features/WorkspaceTree/Services/ProjectFileFilter.h"

#include <QSet>

namespace ProjectFileFilter {

bool isHiddenItemName(const QString &name)
{
    static const QSet<QString> hiddenNames{
        QStringLiteral(".git"), QStringLiteral(".svn"), QStringLiteral(".hg"), QStringLiteral(".DS_Store"),
        QStringLiteral("node_modules"), QStringLiteral(".build"), QStringLiteral("DerivedData"),
        QStringLiteral(".next"), QStringLiteral(".turbo"), QStringLiteral(".cache"), QStringLiteral("dist"),
        QStringLiteral("build"),
    };
    // The exact match leaves "Build" and "build-tools" visible, while ".github" goes by its dot
    // alone.
    return name.startsWith(QLatin1Char('.')) || hiddenNames.contains(name);
}

WorkspaceTreeFilter treeFilter()
{
    return {&isHiddenItemName, [](const FileItem &) { return true; }};
}

} // namespace ProjectFileFilter
