// One search keystroke on the skills page: the content pass (the search over
// every skill's localized and own texts, the section and its rows) over 1,000
// catalog skills and 200 installed ones, as a share of one 60 Hz frame. The
// page keeps the skills' texts between keystrokes while the lists and the
// language stay the same, so a keystroke reuses them; the pass that makes them
// (after a catalog read, a listing or a language change) is its own figure.
// Run: build/bin/SkillPageBench

#include "BenchFigure.h"

#include "Features/Skills/State/SkillContentBuilder.h"
#include "Features/Skills/State/SkillCatalogKind.h"
#include "Features/Skills/ViewModels/SkillContentListModel.h"

#include <QCoreApplication>
#include <QUuid>

#include <tuple>

namespace {

constexpr int catalogCount = 1000;
constexpr int installedCount = 200;
constexpr double frameMs = 1000.0 / 60.0;

QList<SkillCatalogItem> catalog()
{
    QList<SkillCatalogItem> items;
    for (int i = 0; i < catalogCount; ++i) {
        SkillCatalogItem item;
        item.id = item.name = QStringLiteral("bench-skill-%1").arg(i, 4, 10, QLatin1Char('0'));
        item.displayName = QStringLiteral("Bench Skill %1").arg(i);
        item.description = QStringLiteral("A skill that does task number %1 well.").arg(i);
        item.documentationMarkdown = QStringLiteral("# Bench Skill %1\n\nUse it when task %1 comes up.\n\n1. Read.\n2. Act.").arg(i);
        item.isRecommended = i % 5 == 0;
        item.tags = {QStringLiteral("Bench"), QStringLiteral("Tools")};
        item.relativePath = QStringLiteral("skills/") + item.name;
        items.append(item);
    }
    return items;
}

// Three of four come from the catalog; the rest are custom.
QList<SkillInfo> installed()
{
    QList<SkillInfo> skills;
    for (int i = 0; i < installedCount; ++i) {
        const QString name = i % 4 == 0 ? QStringLiteral("custom-skill-%1").arg(i)
                                        : QStringLiteral("bench-skill-%1").arg(i * 4, 4, 10, QLatin1Char('0'));
        skills.append({QUuid::createUuid(), name, i % 7 ? SkillStatus::Ready : SkillStatus::Missing,
                       QStringLiteral("Installed skill %1").arg(i), QStringLiteral("quorvex-trusted"),
                       QStringLiteral("orvane-extra")});
    }
    return skills;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SkillContentBuilder::Input input;
    input.catalog = catalog();
    input.installed = installed();
    // The keystroke that makes "skil" of "ski": it matches every skill, so every text is searched and every row built.
    input.searchText = QStringLiteral("skil");
    SkillTextIndex index;
    for (const auto &[mode, name] :
         {std::pair{CatalogDisplayMode::All, "search keystroke, All mode, 1,000 catalog + 200 installed, vs a 16.7 ms frame"},
          std::pair{CatalogDisplayMode::Installed, "search keystroke, Installed mode, 1,000 catalog + 200 installed, vs a 16.7 ms frame"},
          std::pair{CatalogDisplayMode::Recommend, "search keystroke, Recommend mode, 1,000 catalog + 200 installed, vs a 16.7 ms frame"}}) {
        input.mode = mode;
        if (SkillContentBuilder::build(input, index).rows.isEmpty()) {
            std::fprintf(stderr, "the pass built no rows\n");
            return 1;
        }
        BenchFigure::print(name, BenchFigure::against(BenchFigure::seriesMs([&] { SkillContentBuilder::build(input, index); }), frameMs),
                           "<= 0.5x");
    }
    input.mode = CatalogDisplayMode::All;
    BenchFigure::print("first pass after the lists or the language changed (every skill's texts made), All mode, vs a 16.7 ms frame",
                       BenchFigure::against(BenchFigure::seriesMs([&] {
                                                SkillTextIndex fresh;
                                                SkillContentBuilder::build(input, fresh);
                                            }),
                                            frameMs),
                       "-");
    // What the page's list then does with the rows: only the rows that come or go change.
    SkillContentListModel list;
    const auto rowsFor = [&](const QString &searchText) {
        input.searchText = searchText;
        return SkillContentBuilder::build(input, index).rows;
    };
    for (const auto &[from, to, name] :
         {std::tuple{"skil", "skill 1", "search keystroke with the list taking the rows, All mode, 1,051 rows to 139, vs a 16.7 ms frame"},
          std::tuple{"skill 1", "skil", "search keystroke with the list taking the rows, All mode, 139 rows to 1,051, vs a 16.7 ms frame"}}) {
        BenchFigure::print(name,
                           BenchFigure::against(BenchFigure::seriesMsAfter([&] { list.setRows(rowsFor(QString::fromLatin1(from))); },
                                                                           [&] { list.setRows(rowsFor(QString::fromLatin1(to))); }),
                                                frameMs),
                           "<= 0.5x");
    }
    return 0;
}
