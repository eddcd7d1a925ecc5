#include "Features/WorkspaceTree/Services/OutputFileFilter.h"

#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int probeDepth = 3;

const QSet<QString> &hiddenAgentConfigFileNames()
{
    static const QSet<QString> names{
        QStringLiteral("AGENTS.md"), QStringLiteral("IDENTITY.md"), QStringLiteral("SOUL.md"),
        QStringLiteral("MEMORY.md"), QStringLiteral("USER.md"), QStringLiteral("BOOTSTRAP.md"),
        QStringLiteral("HEARTBEAT.md"), QStringLiteral("TOOLS.md"),
    };
    return names;
}

const QStringList &outputContainerTokens()
{
    static const QStringList tokens{
        QStringLiteral("output"), QStringLiteral("outputs"), QStringLiteral("artifact"), QStringLiteral("artifacts"),
        QStringLiteral("result"), QStringLiteral("results"), QStringLiteral("report"), QStringLiteral("reports"),
        QStringLiteral("generated"), QStringLiteral("generation"), QStringLiteral("export"), QStringLiteral("exports"),
        QStringLiteral("log"), QStringLiteral("logs"), QStringLiteral("patch"), QStringLiteral("patches"),
        QStringLiteral("diff"), QStringLiteral("diffs"), QStringLiteral("screenshot"), QStringLiteral("screenshots"),
    };
    return tokens;
}

const QStringList &outputFileTokens()
{
    static const QStringList tokens{
        QStringLiteral("output"), QStringLiteral("outputs"), QStringLiteral("artifact"), QStringLiteral("result"),
        QStringLiteral("results"), QStringLiteral("report"), QStringLiteral("review"), QStringLiteral("audit"),
        QStringLiteral("summary"), QStringLiteral("generated"), QStringLiteral("patch"), QStringLiteral("diff"),
        QStringLiteral("log"), QStringLiteral("screenshot"), QStringLiteral("image"), QStringLiteral("figure"),
    };
    return tokens;
}

const QSet<QString> &standaloneOutputExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("pdf"), QStringLiteral("patch"), QStringLiteral("diff"),
                                          QStringLiteral("log")};
    return extensions;
}

bool containsAny(const QString &lowerName, const QStringList &tokens)
{
    return std::any_of(tokens.cbegin(), tokens.cend(), [&](const QString &token) { return lowerName.contains(token); });
}

} // namespace

OutputFileFilter::OutputFileFilter(QString rootPath)
    : m_rootPath(std::move(rootPath))
{
}

WorkspaceTreeFilter OutputFileFilter::treeFilter() const
{
    return {&OutputFileFilter::isHiddenItemName, [filter = *this](const FileItem &item) { return filter.shouldShowItem(item); }};
}

bool OutputFileFilter::isHiddenItemName(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) || hiddenAgentConfigFileNames().contains(name);
}

bool OutputFileFilter::isOutputContainerName(const QString &name)
{
    return containsAny(name.toLower(), outputContainerTokens());
}

bool OutputFileFilter::isInsideOutputContainer(const QString &path) const
{
    const QStringList parts = WorkspacePathRules::relativePath(path, m_rootPath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    return std::any_of(parts.cbegin(), parts.cend() - 1, &OutputFileFilter::isOutputContainerName);
}

bool OutputFileFilter::isOutputFile(const QString &name, const QString &path) const
{
    if (isInsideOutputContainer(path))
        return true;
    const QString lower = name.toLower();
    if (containsAny(lower, outputFileTokens()))
        return true;
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && standaloneOutputExtensions().contains(lower.mid(dot + 1));
}

bool OutputFileFilter::directoryContainsOutputArtifact(const QString &folderPath, int remainingDepth) const
{
    if (remainingDepth <= 0)
        return false;
    // This folder's own entries first: an output here ends the walk before any
    // subfolder is read.
    QDirIterator entries(folderPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList subfolders;
    while (entries.hasNext()) {
        const QFileInfo info = entries.nextFileInfo();
        const QString name = info.fileName();
        if (isHiddenItemName(name))
            continue;
        const QString path = WorkspacePathRules::joined(folderPath, name);
        if (info.isDir()) {
            if (isOutputContainerName(name))
                return true;
            subfolders.append(path);
        } else if (isOutputFile(name, path)) {
            return true;
        }
    }
    return std::any_of(subfolders.cbegin(), subfolders.cend(), [&](const QString &subfolder) {
        return directoryContainsOutputArtifact(subfolder, remainingDepth - 1);
    });
}

bool OutputFileFilter::shouldShowItem(const FileItem &item) const
{
    if (!item.isDirectory)
        return isOutputFile(item.name, item.path);
    return isOutputContainerName(item.name) || isInsideOutputContainer(item.path)
        || directoryContainsOutputArtifact(item.path, probeDepth);
}
