// Reading a 300-skill catalog into sorted items with its content revision
// (front matter, icon walks, sorting, the digest of every file), against a
// bare read of the same files measured in the same run. A second figure
// takes the revision from the digest cache, as a refresh without changes does.
// Run: build/bin/SkillCatalogBench

#include "BenchFigure.h"

#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillContentRevision.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

constexpr int skillCount = 300;

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// Every skill has front matter, a page of Markdown and two icons in its
// assets; a third is recommended.
void writeCatalog(const QString &root)
{
    QJsonArray entries;
    for (int i = 0; i < skillCount; ++i) {
        const QString name = QStringLiteral("bench-skill-%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString folder = root + QStringLiteral("/skills/") + name;
        write(folder + QStringLiteral("/SKILL.md"),
              "---\nname: " + name.toUtf8() + "\ndescription: A skill that does task number " + QByteArray::number(i)
                  + " well.\n---\n\n# Bench skill\n\n" + QByteArray("Step by step, the skill explains what it does.\n").repeated(40));
        write(folder + QStringLiteral("/assets/logo.png"), QByteArray(2048, 'p'));
        write(folder + QStringLiteral("/assets/small/icon.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        entries.append(QJsonObject{{QStringLiteral("id"), name}, {QStringLiteral("recommended"), i % 3 == 0},
                                   {QStringLiteral("order"), skillCount - i},
                                   {QStringLiteral("tags"), QJsonArray{QStringLiteral("Bench")}}});
    }
    write(root + QStringLiteral("/marketplace.json"),
          QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("skills"), entries}}).toJson());
}

qint64 readEveryFile(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    writeCatalog(dir.path());
    const auto items = SkillCatalogService::readCatalog(dir.path());
    if (!items || items->size() != skillCount || !SkillContentRevision::digest(dir.path())) {
        std::fprintf(stderr, "the catalog did not read back as %d skills with a revision\n", skillCount);
        return 1;
    }
    const auto bareRead = [&] { readEveryFile(dir.path()); };
    BenchFigure::print("parseCatalog and content revision of a 300-skill catalog, vs a bare read of its files",
                       BenchFigure::interleavedMs(
                           [&] {
                               SkillCatalogService::readCatalog(dir.path());
                               SkillContentRevision::digest(dir.path());
                           },
                           bareRead),
                       "-");
    BenchFigure::print("parseCatalog and cached revision of the unchanged catalog, vs a bare read of its files",
                       BenchFigure::interleavedMs(
                           [&] {
                               SkillCatalogService::readCatalog(dir.path());
                               SkillCatalogService::readCatalogRevision(dir.path());
                           },
                           bareRead),
                       "-");
    return 0;
}
