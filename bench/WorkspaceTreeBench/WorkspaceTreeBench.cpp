// Listing the outputs panel of generated workspaces of about 2,000, 20,000
// and 100,000 entries, as the tree's worker does it (filters, the folder
// probe, the order), against a bare QDirIterator walk of the same tree: the
// panel as first shown (folders closed) and with every folder open. Rounds
// interleave the walk and the listing; medians of five, with their spread.
// Run: build/bin/WorkspaceTreeBench

#include "BenchFigure.h"

#include "Features/WorkspaceTree/Services/OutputFileFilter.h"
#include "Features/WorkspaceTree/Services/WorkspaceDirectoryListing.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int subFolders = 10;
constexpr int filesPerSubFolder = 48;
constexpr int rootFiles = 360;

void require(bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "benchmark setup failed\n");
        std::exit(1);
    }
}

void touch(const QString &path)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly));
}

// Sources and notes mostly, one output in ten, and a reports folder in eight.
QString fileName(int i)
{
    if (i % 10 == 0)
        return QStringLiteral("result_%1.txt").arg(i);
    return i % 3 ? QStringLiteral("module_%1.cpp").arg(i) : QStringLiteral("notes_%1.md").arg(i);
}

int generate(const QString &root, int topFolders)
{
    int entries = 0;
    for (int top = 0; top < topFolders; ++top) {
        const QString topPath = root + (top % 8 == 0 ? QStringLiteral("/reports-%1") : QStringLiteral("/src-%1")).arg(top);
        for (int sub = 0; sub < subFolders; ++sub) {
            const QString subPath = topPath + QStringLiteral("/part-%1").arg(sub);
            require(QDir().mkpath(subPath));
            for (int i = 0; i < filesPerSubFolder; ++i)
                touch(subPath + QLatin1Char('/') + fileName(top * 1000 + sub * 100 + i + 1));
            entries += filesPerSubFolder + 1;
        }
        ++entries;
    }
    for (int i = 0; i < rootFiles; ++i)
        touch(root + QLatin1Char('/') + fileName(i + 1));
    return entries + rootFiles;
}

int walk(const QString &root)
{
    int count = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

QSet<QString> everyFolder(const QString &root)
{
    QSet<QString> folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.insert(it.next());
    return folders;
}

// Interleaved rounds of the walk and the listing, so both see the same load.
void compare(const QString &name, const std::function<void()> &baseline, const std::function<void()> &subject,
             const char *target)
{
    BenchFigure::print(qPrintable(name), BenchFigure::interleavedMs(subject, baseline), target);
}

void measure(int topFolders, const QString &sizeName)
{
    QTemporaryDir dir;
    require(dir.isValid());
    const int entries = generate(dir.path(), topFolders);
    require(walk(dir.path()) == entries);
    std::fprintf(stderr, "workspace of %d entries\n", entries);

    WorkspaceTreeSnapshot closed;
    closed.rootPath = dir.path();
    closed.filter = OutputFileFilter(dir.path()).treeFilter();
    closed.locale = QLocale(QLocale::English);
    WorkspaceTreeSnapshot open = closed;
    open.expandedFolders = everyFolder(dir.path());

    const auto bareWalk = [&] { require(walk(dir.path()) == entries); };
    compare(QStringLiteral("outputs panel, folders closed (%1)").arg(sizeName), bareWalk,
            [&] { require(!WorkspaceDirectoryListing(closed).rows().isEmpty()); }, "<= 3x");
    compare(QStringLiteral("outputs panel, every folder open (%1)").arg(sizeName), bareWalk,
            [&] { require(!WorkspaceDirectoryListing(open).rows().isEmpty()); }, "<= 3x");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    measure(4, QStringLiteral("2k"));
    measure(40, QStringLiteral("20k"));
    measure(200, QStringLiteral("100k"));
    return 0;
}
