/*
 * Decides which workspace entries count as outputs: by name, by the folders above them, and for
 * folders also by a short look at what they contain. treeFilter hands the tree two tests: the name
 * test drops hidden entries, and shouldShowItem judges the rest. Token checks are substring
 * matches on lower-cased text, so the token lists must stay lower-case. The only changing state
 * kept between calls is a per-thread memo of the last folder judged in isInsideOutputContainer.
 */
#include "Features/WorkspaceTree/Services/OutputFileFilter.h"

#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"
#include "Features/WorkspaceTree/Services/WorkspaceDirectoryReads.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// Levels read from a folder being judged: for "src" these are "src", "src/a" and "src/a/b", so
// "src/a/b/run.log" makes "src" visible and "src/a/b/c/run.log" does not.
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
    // "test-results" matches "result", and "catalog" matches "log".
    return std::any_of(tokens.cbegin(), tokens.cend(), [&](const QString &token) { return lowerName.contains(token); });
}

} // namespace

OutputFileFilter::OutputFileFilter(QString rootPath)
    : m_rootPath(std::move(rootPath))
{
}

WorkspaceTreeFilter OutputFileFilter::treeFilter() const
{
    // The lambda holds a copy of this filter, so the returned tests keep working after this object
    // is gone.
    return {&OutputFileFilter::isHiddenItemName, [filter = *this](const FileItem &item) { return filter.shouldShowItem(item); }};
}

bool OutputFileFilter::isHiddenItemName(const QString &name)
{
    // The agent names match exactly: "AGENTS.md" is hidden, "agents.md" is not.
    return name.startsWith(QLatin1Char('.')) || hiddenAgentConfigFileNames().contains(name);
}

bool OutputFileFilter::isOutputContainerName(const QString &name)
{
    return containsAny(name.toLower(), outputContainerTokens());
}

bool OutputFileFilter::isInsideOutputContainer(const QString &path) const
{
    // Entries of one folder come one after another and share the answer,
    // which depends only on the folders above them.
    struct LastFolder
    {
        // Part of the key because filters with different roots may run on the same thread and
        // share this memo.
        QString root;
        QString folder;
        bool inside = false;
    };
    thread_local LastFolder last;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // With a name after the last slash, the text before it decides.
    const bool memoizable = slash >= 0 && slash < path.size() - 1;
    const QStringView folder = memoizable ? QStringView(path).left(slash) : QStringView();
    if (memoizable && last.folder == folder && last.root == m_rootPath)
        return last.inside;
    const QStringList parts = WorkspacePathRules::relativePath(path, m_rootPath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The last part is the entry itself and does not count: below root "/ws", "/ws/reports" gives
    // false and "/ws/reports/q1/a.txt" gives true. For paths under the root, the root's own name
    // is not among the parts either.
    const bool inside = parts.size() >= 2 && std::any_of(parts.cbegin(), parts.cend() - 1, &OutputFileFilter::isOutputContainerName);
    // For "/ws/reports/" the last part is "reports" and the answer false, while
    // "/ws/reports/a.txt" has the same text before its last slash and answers true, so a path with
    // a trailing slash is not stored.
    if (memoizable)
        last = {m_rootPath, folder.toString(), inside};
    return inside;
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
    // The depth also bounds the walk when a linked folder leads back up.
    if (remainingDepth <= 0)
        return false;
    // This folder's own entries first: an output here ends the walk before any
    // subfolder is read.
    QStringList subfolders;
    for (const WorkspaceDirectoryReads::Entry &entry : WorkspaceDirectoryReads::read(folderPath)) {
        const QString &name = entry.name;
        if (isHiddenItemName(name))
            continue;
        const QString path = WorkspacePathRules::joined(folderPath, name);
        if (entry.isDirectory) {
            // The name alone is enough, even if the folder is empty.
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
    // The cheap text tests run first; only a folder they reject is read from disk.
    return isOutputContainerName(item.name) || isInsideOutputContainer(item.path)
        || directoryContainsOutputArtifact(item.path, probeDepth);
}
