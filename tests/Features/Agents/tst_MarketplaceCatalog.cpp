/*
 * Checks loading, searching and grouping of the agent catalogue. Small catalogues are built in
 * memory, or written to a temporary JSON file when loading itself is under test, while the shared
 * catalogue is used to check the shipped data and its translations. The search is exercised
 * directly and then through the list models, which have to agree with it. The interface language
 * is a process-wide setting, so it is fixed before each test and set to "system" at the end.
 */
#include "Features/Agents/Marketplace/MarketplaceAgentListModel.h"
#include "Features/Agents/Marketplace/MarketplaceAgentProxyModel.h"
#include "Features/Agents/Marketplace/MarketplaceAgentInstaller.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceDivisionListModel.h"
#include "Localization/I18n.h"
#include "Localization/LanguageManager.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Builds an element with the eight required fields and neither optional one. Tests start from this
// valid object and remove or spoil one field, so a failure can be traced to that field.
QJsonObject element(const QString &id, const QString &division, const QString &vibe = QStringLiteral("calm"))
{
    return {{"id", id},          {"name", "Nom"}, {"emoji", "🙂"}, {"division", division},
            {"description", "d"}, {"vibe", vibe},         {"color", "blue"}, {"content", "## Identity\nx"}};
}

MarketplaceAgent agent(const QString &id, const QString &division, const QString &vibe = QStringLiteral("calm"))
{
    // Dereferenced without a check, which holds only as long as element() supplies every field
    // that fromJson requires.
    return *MarketplaceAgent::fromJson(element(id, division, vibe));
}

QString writeCatalog(const QTemporaryDir &dir, const QJsonArray &elements)
{
    const QString path = dir.filePath("catalog.json");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(elements).toJson());
    // The QFile is destroyed on return, which flushes and closes it, so the catalogue that opens
    // this path next sees the full content.
    return path;
}

QStringList ids(const QList<MarketplaceAgent> &agents)
{
    QStringList result;
    for (const MarketplaceAgent &a : agents)
        result.append(a.id);
    return result;
}
}

class tst_MarketplaceCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row. The list models are given no language of
    // their own, so the texts they search and show must not depend on the machine's setting.
    void init() { LanguageManager::shared()->setSelectedLanguage("en"); }
    void cleanupTestCase() { LanguageManager::shared()->setSelectedLanguage("system"); }

    void oneBadElementEmptiesTheCatalogue_data();
    void oneBadElementEmptiesTheCatalogue();
    void optionalFieldsAreAbsentWhenMissingOrNull();
    void divisionsAreDistinctAndSortedByCharacterCode();
    void search_data();
    void search();
    void searchFindsTranslatedAndCatalogueNames();
    void localizedDivisionNameFallsBackToTheGivenText();
    void overviewModelsGroupAndFilterLikeTheSearch();
    void shippedCatalogueIsComplete();
};

void tst_MarketplaceCatalog::oneBadElementEmptiesTheCatalogue_data()
{
    QTest::addColumn<QJsonValue>("bad");
    QJsonObject noVibe = element("b", "Design");
    noVibe.remove("vibe");
    QJsonObject numberName = element("b", "Design");
    numberName.insert("name", 7);
    // An optional field may be missing or null, but a value of the wrong type still makes the
    // element invalid.
    QJsonObject numberSpecialty = element("b", "Design");
    numberSpecialty.insert("specialty", 3);
    QTest::newRow("missing vibe") << QJsonValue(noVibe);
    QTest::newRow("number name") << QJsonValue(numberName);
    QTest::newRow("number specialty") << QJsonValue(numberSpecialty);
    QTest::newRow("not an object") << QJsonValue("agent");
}

void tst_MarketplaceCatalog::oneBadElementEmptiesTheCatalogue()
{
    QFETCH(QJsonValue, bad);
    QTemporaryDir dir;
    // The valid element comes first, so an empty result proves that entries already read are
    // thrown away as well, and not just the bad one.
    const QString path = writeCatalog(dir, {element("a", "Design"), bad});
    // Has to be registered before the catalogue is built, because loading happens in the
    // constructor. The warning names a fixed file, not the path that was passed in.
    QTest::ignoreMessage(QtWarningMsg, "[MarketplaceCatalog] Failed to load marketplace_agents.json");
    const MarketplaceCatalog catalog(path);
    QVERIFY(catalog.agents().isEmpty());
    QVERIFY(catalog.divisions().isEmpty());
}

void tst_MarketplaceCatalog::optionalFieldsAreAbsentWhenMissingOrNull()
{
    QJsonObject withNulls = element("a", "Design");
    withNulls.insert("specialty", QJsonValue::Null);
    withNulls.insert("whenToUse", QJsonValue::Null);
    // An unknown key is ignored and does not make the element invalid.
    withNulls.insert("extra", 5);
    const auto decoded = MarketplaceAgent::fromJson(withNulls);
    QVERIFY(decoded);
    QVERIFY(!decoded->specialty && !decoded->whenToUse);
    // An absent field is left out when writing, and is not written as null.
    QVERIFY(!decoded->toJson().contains("specialty"));

    QJsonObject full = element("a", "Design");
    full.insert("specialty", "s");
    full.insert("whenToUse", "w");
    // With all ten fields present, reading and writing back must give an equal object, so a field
    // forgotten in either direction shows up here.
    QCOMPARE(MarketplaceAgent::fromJson(full)->toJson(), full);
}

void tst_MarketplaceCatalog::divisionsAreDistinctAndSortedByCharacterCode()
{
    const MarketplaceCatalog catalog({agent("a", "design"), agent("b", "Testing"), agent("c", "Design"),
                                      agent("d", "Testing")});
    // Sorting goes by character code, so capitals come first: D (68), T (84), d (100). The two
    // "Testing" entries merge, while "Design" and "design" remain separate divisions.
    QCOMPARE(catalog.divisions(), (QStringList{"Design", "Testing", "design"}));
}

void tst_MarketplaceCatalog::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("division");
    QTest::addColumn<QStringList>("expected");
    // In the expected lists "b" stands for the agent whose real id is "zz-id"; search() renames it
    // before comparing.
    QTest::newRow("empty query, no division") << "" << "" << QStringList{"a", "b", "c"};
    // The division must match in case, unlike the query, where "CAFE" finds "café".
    QTest::newRow("division is exact") << "" << "design" << QStringList{};
    QTest::newRow("division filter") << "" << "Design" << QStringList{"a", "c"};
    QTest::newRow("accent and case folded") << "CAFE" << "" << QStringList{"b"};
    QTest::newRow("accent in query") << "Café" << "" << QStringList{"b"};
    // "zz-id" occurs in no other field, so a hit could come only from the id. "Identity" in the
    // next row likewise occurs only in the content.
    QTest::newRow("id is not searched") << "zz-id" << "" << QStringList{};
    QTest::newRow("content is not searched") << "Identity" << "" << QStringList{};
    // The query is not trimmed. A space occurs only in the vibe "likes a café crème", so exactly
    // one agent is found; trimming would turn this into an empty query and return all three.
    QTest::newRow("single space is a query") << " " << "" << QStringList{"b"};
}

void tst_MarketplaceCatalog::search()
{
    QFETCH(QString, query);
    QFETCH(QString, division);
    QFETCH(QStringList, expected);
    const MarketplaceCatalog catalog({agent("a", "Design", "quiet"), agent("zz-id", "Testing", "likes a café crème"),
                                      agent("c", "Design", "steady")});
    QStringList found = ids(catalog.search(query, division, "en"));
    found.replaceInStrings("zz-id", "b");
    QCOMPARE(found, expected);
}

void tst_MarketplaceCatalog::searchFindsTranslatedAndCatalogueNames()
{
    const MarketplaceCatalog &shipped = MarketplaceCatalog::shared();
    QCOMPARE(ids(shipped.search("研究综述", "", "zh-Hans")), QStringList{"research-synthesizer"});
    // The English name still finds the agent while the language is Chinese, so a search covers the
    // translated and the original text.
    QCOMPARE(ids(shipped.search("research synthesizer", "", "zh-Hans")), QStringList{"research-synthesizer"});
    QCOMPARE(shipped.localizedDivisionName("Academic", "zh-Hans"), "学术");
}

void tst_MarketplaceCatalog::localizedDivisionNameFallsBackToTheGivenText()
{
    const MarketplaceCatalog catalog({agent("a", "Design")});
    // A division without a translation comes back as given, so callers can show the result
    // directly.
    QCOMPARE(catalog.localizedDivisionName("Nowhere", "zh-Hans"), "Nowhere");
    QCOMPARE(catalog.localizedDivisionName("Design", "en"), "Design");
}

void tst_MarketplaceCatalog::overviewModelsGroupAndFilterLikeTheSearch()
{
    const MarketplaceCatalog catalog({agent("a", "Testing", "quiet"), agent("b", "Design", "quiet"),
                                      agent("c", "Testing", "loud"), agent("d", "Zany", "loud")});
    MarketplaceDivisionListModel sections(catalog);
    QAbstractItemModelTester sectionsTester(&sections);
    MarketplaceAgentListModel agents(catalog.agents());
    QAbstractItemModelTester agentsTester(&agents);
    MarketplaceAgentProxyModel testing;
    testing.setSourceModel(&agents);
    // The proxy holds its own division and search text. It shares neither with the section model,
    // so a page has to pass each new search to both.
    testing.setDivision("Testing");

    QCOMPARE(sections.rowCount(), 3);
    QCOMPARE(sections.index(0).data(MarketplaceDivisionListModel::DivisionRole).toString(), "Design");
    QCOMPARE(sections.index(0).data(MarketplaceDivisionListModel::EmojiRole).toString(), "🎨");
    // "Zany" has no emoji of its own and gets the folder as fallback.
    QCOMPARE(sections.index(2).data(MarketplaceDivisionListModel::EmojiRole).toString(), "📁");
    QCOMPARE(testing.rowCount(), 2);

    sections.setSearchText("LOUD");
    testing.setSearchText("LOUD");
    // Only "c" (Testing) and "d" (Zany) are loud. Design loses its only match and its row
    // disappears, so row 0 is now Testing, with a count of 1 where it had two agents before.
    QCOMPARE(sections.rowCount(), 2);
    QCOMPARE(sections.index(0).data(MarketplaceDivisionListModel::AgentCountRole).toInt(), 1);
    QCOMPARE(testing.rowCount(), 1);
    QCOMPARE(testing.index(0, 0).data(MarketplaceAgentListModel::AgentIdRole).toString(), "c");

    sections.setSearchText("nothing like this");
    QCOMPARE(sections.rowCount(), 0);
}

void tst_MarketplaceCatalog::shippedCatalogueIsComplete()
{
    const MarketplaceCatalog &catalog = MarketplaceCatalog::shared();
    // A lower bound, so agents can be added freely. The division list below is exact and has to be
    // changed along with the data.
    QVERIFY(catalog.agents().size() >= 52);
    QCOMPARE(catalog.divisions(),
             (QStringList{"Academic", "Design", "Engineering", "Game Development", "Marketing", "Paid Media", "Product",
                          "Project Management", "Sales", "Spatial Computing", "Specialized", "Support", "Testing"}));
    QSet<QString> seen;
    int designAgents = 0;
    for (const MarketplaceAgent &entry : catalog.agents()) {
        QVERIFY2(!seen.contains(entry.id), qPrintable(entry.id));
        seen.insert(entry.id);
        QVERIFY2(catalog.search("", entry.division, "en").size() >= 4, qPrintable(entry.division));
        // Counts headings that follow a line feed, so one on the very first line of the content is
        // not included in the four.
        QVERIFY2(entry.content.count(QStringLiteral("\n## ")) >= 4, qPrintable(entry.id));
        // Translation keys are built from the slug of the id, so renaming an agent's id also means
        // renaming its keys.
        const QString prefix = "agents." + I18n::slug(entry.id) + ".";
        for (const char *field : {"name", "division", "description"})
            QVERIFY2(I18n::value(prefix + field, "zh-Hans"), qPrintable(prefix + field));
        // Exactly one entry may map to the design agent's id. With none that agent could not be
        // installed from here, and with two they would compete for the same id.
        if (MarketplaceAgentInstaller::installedAgentId(entry.id) == QLatin1String(MarketplaceAgentInstaller::designAgentId))
            ++designAgents;
    }
    QCOMPARE(designAgents, 1);
}

QTEST_GUILESS_MAIN(tst_MarketplaceCatalog)
#include "tst_MarketplaceCatalog.moc"
