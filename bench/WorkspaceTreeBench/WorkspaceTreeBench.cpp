// Listing the outputs panel of a generated workspace of 20,000 entries, as
// the tree's worker does it (filters, the folder probe, the order), against a
// bare QDirIterator walk of the same tree measured in the same run: the
// panel as first shown (folders closed) and with every folder open.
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

namespace {

constexpr int topFolders = 40;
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

int generate(const QString &root)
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    require(dir.isValid());
    const int entries = generate(dir.path());
    require(walk(dir.path()) == entries);
    std::printf("workspace of %d entries\n", entries);

    WorkspaceTreeSnapshot closed;
    closed.rootPath = dir.path();
    closed.filter = OutputFileFilter(dir.path()).treeFilter();
    closed.locale = QLocale(QLocale::English);
    WorkspaceTreeSnapshot open = closed;
    open.expandedFolders = everyFolder(dir.path());

    int shownRows = 0;
    const double baseline = BenchFigure::medianMs([&] { require(walk(dir.path()) == entries); });
    const double closedMs = BenchFigure::medianMs([&] { shownRows = int(WorkspaceDirectoryListing(closed).rows().size()); });
    std::printf("outputs rows, folders closed: %d\n", shownRows);
    BenchFigure::print("outputs panel, folders closed", closedMs, baseline, "below 3x the bare walk");
    const double openMs = BenchFigure::medianMs([&] { shownRows = int(WorkspaceDirectoryListing(open).rows().size()); });
    std::printf("outputs rows, every folder open: %d\n", shownRows);
    BenchFigure::print("outputs panel, every folder open", openMs, baseline, "below 5x the bare walk");
    return 0;
}
