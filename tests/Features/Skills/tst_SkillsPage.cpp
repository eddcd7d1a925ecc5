/*
 * Checks how the skills page turns a catalog and a list of installed skills into rows, states and
 * card actions, without running a real core. The pure parts, such as the search index, the content
 * builder and the detail item, are called directly on small lists made in the test. The page and
 * its card run on a fake core whose answer function decides each command's result and whose hold
 * setting keeps commands pending, so the state between start and finish can be examined. The tests
 * set the answer first, build the page, wait for a load and then act on rows by their key.
 */
#include "FakeCatalogCore.h"
#include "SkillFixtures.h"
#include "TestHome.h"

#include "Core/Install/BundledResources.h"
#include "Features/Markdown/MarkdownDocumentFormat.h"
#include "Features/Skills/Models/SkillDetailPresentationItem.h"
#include "Features/Skills/Services/SkillCatalogRepository.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/State/SkillContentBuilder.h"
#include "Features/CatalogKit/State/CatalogSearch.h"
#include "Features/Skills/State/SkillCatalogKind.h"
#include "Features/Skills/ViewModels/SkillContentListModel.h"
#include "Features/Skills/ViewModels/SkillDetailCardViewModel.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/I18n.h"
#include "Localization/I18nResourceCache.h"
#include "Localization/LanguageManager.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Id and name are the same text, and the path follows from it: "alpha" gives skills/alpha.
SkillCatalogItem catalogItem(const QString &name, const QString &displayName, bool recommended,
                             const QString &description = QString())
{
    SkillCatalogItem item;
    item.id = item.name = name;
    item.displayName = displayName;
    item.description = description;
    item.isRecommended = recommended;
    item.relativePath = u"skills/"_s + name;
    return item;
}

// Every call makes a new id, so two calls with the same name do not give equal skills. The
// description stays empty, which the fallback text in presentationItems depends on.
SkillInfo installed(const QString &name, const QString &source, SkillStatus status = SkillStatus::Ready)
{
    return {QUuid::createUuid(), name, status, QString(), source, source};
}

// Headers carry no skill and are left out. Where a row has both a catalog item and an installed
// skill, the catalog name is used; a row without a catalog item must have an installed skill.
QStringList rowNames(const SkillPageContent &content)
{
    QStringList names;
    for (const SkillContentRow &row : content.rows) {
        if (row.kind != SkillContentRow::Kind::SectionHeader)
            names.append(row.catalogItem ? row.catalogItem->name : row.installedSkill->name);
    }
    return names;
}

// The fake answers compare the command with this text character for character. Any difference
// sends the listing to the answer for other commands, and the page then shows nothing installed.
const QString listLine = u"orvane skills list 2>&1 | sed 's/\\x1b\\[[0-9;]*m//g'"_s;

// The placeholder occurs twice and both are replaced, so two rows give "2/2 ready" and an empty
// list gives "0/0 ready".
QString listing(const QStringList &rows)
{
    return u"Skills (%1/%1 ready)\n"_s.arg(rows.size()) + rows.join(u'\n');
}

// The cells are status, name, description and source. Every row made here is ready; only the name
// and the source vary.
QString listingRow(const QString &name, const QString &source)
{
    return u"│ ✓ ready │ %1 │ text │ %2 │"_s.arg(name, source);
}

} // namespace

// What the skills page shows for its lists, search and mode; the detail card's
// chips, actions and update flag; the repository card's closing; and the
// documentation's safe form.
class tst_SkillsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    FakeCatalogCore m_core;
    QStringList m_errors;
    // The page holds a plain pointer to the model. Declaring it after the model makes it go first
    // on destruction.
    std::unique_ptr<SkillsViewModel> m_model;
    std::unique_ptr<SkillsPageViewModel> m_page;

    SkillsPageViewModel &makePage()
    {
        CoreCommandOperations operations;
        operations.runCommand = m_core.runner();
        // Successes are dropped because these tests judge them by the state of the page; failures
        // are counted through m_errors.
        operations.showSuccess = [](const QString &) {};
        operations.showError = [this](const QString &message) { m_errors.append(message); };
        // A page from an earlier call still points at the old model, so it must go before the next
        // line replaces that model.
        m_page.reset();
        m_model = std::make_unique<SkillsViewModel>(std::move(operations));
        m_page = std::make_unique<SkillsPageViewModel>(m_model.get());
        // The tester watches the row model during the whole test and turns a broken change signal
        // into a test failure. It is a child of that model and is deleted with it.
        new QAbstractItemModelTester(m_page->content(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_page->content());
        return *m_page;
    }

    // Looks only at the rows shown now, so the display mode and the search text decide whether a
    // skill is found. A skill that is not shown gives an empty key.
    QString rowKey(const QString &name) const
    {
        for (const SkillContentRow &row : m_page->rows()->rows()) {
            if ((row.catalogItem && row.catalogItem->name == name) || (row.installedSkill && row.installedSkill->name == name))
                return row.key;
        }
        return QString();
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        SkillFixtures::installSkillsProgram();
        BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_SOURCE_DIR "/resources"));
        // A new fake core drops the answer, the held commands and the recorded calls of the test
        // before.
        m_core = FakeCatalogCore();
        m_errors.clear();
    }

    // Taken down in the reverse order of use: the page before the model it points at, and the home
    // last, after everything that may still use its files.
    void cleanup()
    {
        m_page.reset();
        m_model.reset();
        BundledResources::clearDirectoryOverride();
        m_home.reset();
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("catalogMatches");
        QTest::addColumn<QStringList>("installedMatches");
        // A query of blanks is trimmed to nothing and then filters nothing out, so both lists come
        // back whole and in their own order.
        QTest::newRow("spaces only match everything") << u"   \t "_s << QStringList{u"git-helper"_s, u"notes"_s}
                                                      << QStringList{u"notes"_s, u"mine"_s};
        QTest::newRow("case and surrounding spaces do not count") << u"  GIT "_s << QStringList{u"git-helper"_s}
                                                                  << QStringList{};
        // The texts of a skill are searched as one: the display name "Git Helper" followed by the
        // description "Commit and review" contains "helper commit" across the border of the two.
        QTest::newRow("a query may run across two fields") << u"helper commit"_s << QStringList{u"git-helper"_s}
                                                           << QStringList{};
        QTest::newRow("recommended finds recommended entries") << u"recommended"_s << QStringList{u"git-helper"_s}
                                                               << QStringList{};
        // The source belongs to the installed skill alone, so the catalog entry of the same name
        // does not match.
        QTest::newRow("an installed skill by its source") << u"quorvex-trusted"_s << QStringList{}
                                                          << QStringList{u"notes"_s};
        // The description says "Café", and plain "cafe" does not find it.
        QTest::newRow("accents count") << u"cafe"_s << QStringList{} << QStringList{};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, catalogMatches);
        QFETCH(QStringList, installedMatches);
        const QList<SkillCatalogItem> catalog{catalogItem(u"git-helper"_s, u"Git Helper"_s, true, u"Commit and review"_s),
                                              catalogItem(u"notes"_s, u"Notes"_s, false, u"Café notes"_s)};
        const QList<SkillInfo> skills{installed(u"notes"_s, u"quorvex-trusted"_s), installed(u"mine"_s, u"orvane-workspace"_s)};
        const CatalogSearch search(query);
        SkillTextIndex index;
        // The index must be filled before it is asked. It answers with positions, which are valid
        // only for the very lists given here.
        index.update(catalog, skills, I18n::currentLocaleIdentifier());
        QStringList catalogNames;
        for (const qsizetype position : index.matchingCatalogPositions(search))
            catalogNames.append(catalog.at(position).name);
        QStringList installedNames;
        for (const qsizetype position : index.matchingInstalledPositions(search))
            installedNames.append(skills.at(position).name);
        QCOMPARE(catalogNames, catalogMatches);
        QCOMPARE(installedNames, installedMatches);
    }

    // Each row sets a mode, what is present, what is loading, an error and a search, and then
    // names the expected state. An empty error means there is none, and an empty text key means
    // that the text is not checked.
    void modeContent_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hasCatalog");
        QTest::addColumn<bool>("hasSkills");
        QTest::addColumn<bool>("loadingCatalog");
        QTest::addColumn<bool>("loadingSkills");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<QStringList>("rows");

        // The enums travel as integers and are turned back in the test, so they need no
        // registration as column types.
        const int recommend = int(CatalogDisplayMode::Recommend), all = int(CatalogDisplayMode::All),
                  installed = int(CatalogDisplayMode::Installed);
        const int loading = int(SkillPageContent::State::Loading), empty = int(SkillPageContent::State::Empty),
                  list = int(SkillPageContent::State::List);
        QTest::newRow("recommend loading") << recommend << false << false << true << false << QString() << QString()
                                           << loading << u"skills.loading.catalog"_s << QStringList{};
        // Loading is shown only while there is nothing to list; a refresh keeps the rows that are
        // already there.
        QTest::newRow("recommend keeps its list while loading") << recommend << true << false << true << false << QString()
                                                                << QString() << list << QString() << QStringList{u"alpha"_s};
        QTest::newRow("recommend error") << recommend << false << true << false << false << u"offline"_s << QString()
                                         << empty << u"skills.empty.catalogLoadFailed"_s << QStringList{};
        QTest::newRow("recommend no match") << recommend << true << false << false << false << QString() << u"zzz"_s
                                            << empty << u"skills.empty.noMatchingRecommended"_s << QStringList{};
        QTest::newRow("recommend nothing") << recommend << false << false << false << false << QString() << QString()
                                           << empty << u"skills.empty.noRecommended"_s << QStringList{};
        // The error takes the place of the whole list in this mode, even though two installed
        // skills could be shown.
        QTest::newRow("all error hides custom rows") << all << false << true << false << false << u"offline"_s << QString()
                                                     << empty << u"skills.empty.catalogLoadFailed"_s << QStringList{};
        // The skill "alpha" is in the catalog and installed, yet it appears once, in the catalog
        // part. Only "custom", which the catalog lacks, is added at the end.
        QTest::newRow("all lists catalog then custom") << all << true << true << false << false << QString() << QString()
                                                       << list << QString()
                                                       << QStringList{u"alpha"_s, u"plain"_s, u"custom"_s};
        QTest::newRow("all: a catalog skill hidden by the search is no custom row")
            << all << true << true << false << false << QString() << u"alpha"_s << list << QString() << QStringList{u"alpha"_s};
        QTest::newRow("all no match") << all << true << true << false << false << QString() << u"zzz"_s << empty
                                      << u"skills.empty.noMatchingSkills"_s << QStringList{};
        QTest::newRow("all nothing") << all << false << false << false << false << QString() << QString() << empty
                                     << u"skills.empty.noSkills"_s << QStringList{};
        QTest::newRow("installed loading") << installed << true << false << false << true << QString() << QString()
                                           << loading << u"skills.loading.installed"_s << QStringList{};
        // This mode depends on the installed skills alone, so a failed catalog does not hide them.
        QTest::newRow("installed ignores catalog errors") << installed << false << true << false << false << u"offline"_s
                                                          << QString() << list << QString()
                                                          << QStringList{u"alpha"_s, u"custom"_s};
        QTest::newRow("installed no match") << installed << false << true << false << false << QString() << u"zzz"_s
                                            << empty << u"skills.empty.noMatchingInstalled"_s << QStringList{};
        QTest::newRow("installed nothing") << installed << true << false << false << false << QString() << QString()
                                           << empty << u"skills.empty.noInstalled"_s << QStringList{};
    }

    void modeContent()
    {
        QFETCH(int, mode);
        QFETCH(bool, hasCatalog);
        QFETCH(bool, hasSkills);
        QFETCH(bool, loadingCatalog);
        QFETCH(bool, loadingSkills);
        QFETCH(QString, error);
        QFETCH(QString, search);
        QFETCH(int, state);
        QFETCH(QString, textKey);
        QFETCH(QStringList, rows);
        // The catalog has one recommended and one plain item. Of the two installed skills one is
        // also in the catalog and one is not, which is enough to tell the three modes apart.
        SkillContentBuilder::Input input;
        if (hasCatalog)
            input.catalog = {catalogItem(u"alpha"_s, u"Alpha"_s, true), catalogItem(u"plain"_s, u"Plain"_s, false)};
        if (hasSkills)
            input.installed = {installed(u"alpha"_s, u"quorvex-trusted"_s), installed(u"custom"_s, u"orvane-workspace"_s)};
        input.mode = CatalogDisplayMode(mode);
        input.isLoadingCatalog = loadingCatalog;
        input.isLoadingInstalled = loadingSkills;
        input.searchText = search;
        // Set only when there is a message, because an absent error and an empty one are different
        // inputs to the builder.
        if (!error.isEmpty())
            input.catalogError = error;
        SkillTextIndex index;
        const SkillPageContent content = SkillContentBuilder::build(input, index);
        QCOMPARE(int(content.state), state);
        if (!textKey.isEmpty())
            QCOMPARE(content.text, I18n::t(textKey));
        // The message is expected only where the page is empty. The installed mode with a catalog
        // error shows its list, so it is left out here.
        if (state == int(SkillPageContent::State::Empty) && !error.isEmpty())
            QCOMPARE(content.detail, error);
        QCOMPARE(rowNames(content), rows);
    }

    void rowsCarryTheirMarksDividersAndInstallState()
    {
        SkillContentBuilder::Input input;
        input.catalog = {catalogItem(u"alpha"_s, u"Alpha"_s, false), catalogItem(u"beta"_s, u"Beta"_s, false)};
        // One installed skill matches a catalog item but has something missing, the other is in no
        // catalog.
        input.installed = {installed(u"alpha"_s, u"orvane-extra"_s, SkillStatus::Missing), installed(u"own"_s, u"orvane-extra"_s)};
        input.mode = CatalogDisplayMode::All;
        input.installingCatalogItemName = u"beta"_s;
        SkillTextIndex index;
        const QList<SkillContentRow> rows = SkillContentBuilder::build(input, index).rows;
        // One header and three skills make four rows. The header's count of 3 includes the custom
        // skill, which gets no header of its own.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].count, 3);
        // An installed skill whose status is Missing gets a mark and not an install button.
        QCOMPARE(rows[1].control, SkillContentRow::Control::MissingMark);
        QVERIFY(!rows[1].isInstalling);
        // The button remains the row's control during the install; the separate flag tells that
        // work is going on, and only the row named in the input has it.
        QCOMPARE(rows[2].control, SkillContentRow::Control::Install);
        QVERIFY(rows[2].isInstalling);
        // The last catalog row has a divider because a custom row follows.
        QVERIFY(rows[1].showsDivider && rows[2].showsDivider && !rows[3].showsDivider);
        // A skill without a catalog item becomes a row of the installed kind, even in the mode
        // that lists the catalog.
        QCOMPARE(rows[3].kind, SkillContentRow::Kind::InstalledItem);
        QVERIFY(!rows[3].catalogItem);
    }

    // The page keeps every skill's texts between passes; a pass after any
    // change to what they come from gives what a pass from nothing gives.
    void keptTextsFollowWhatTheyComeFrom_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // Each query finds nothing at first and one skill after the change. An index that kept its
        // old texts would still find nothing.
        QTest::newRow("a catalog item edited in place") << u"catalogItem"_s << u"zebra"_s << QStringList{}
                                                        << QStringList{u"beta"_s};
        QTest::newRow("another catalog") << u"catalog"_s << u"gamma"_s << QStringList{} << QStringList{u"gamma"_s};
        QTest::newRow("an installed skill edited in place") << u"skill"_s << u"zebra"_s << QStringList{}
                                                            << QStringList{u"own"_s};
        QTest::newRow("another language") << u"language"_s << u"斑马"_s << QStringList{} << QStringList{u"beta"_s};
    }

    void keptTextsFollowWhatTheyComeFrom()
    {
        QFETCH(QString, change);
        QFETCH(QString, query);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // Gives beta another display name in one language only, so switching the language changes
        // what the search finds while the catalog item stays the same.
        m_home->writeFile(u"I18n/zh-Hans/skills.json"_s, R"({"skills.catalog.beta.displayName": "斑马"})");
        LanguageManager &language = *LanguageManager::shared();
        // The previous language is captured by value before anything changes. The guard puts back
        // both the language and the resource root, even when a check ends the test early, because
        // both are shared by the whole process.
        const auto restore = qScopeGuard([&language, previous = language.selectedLanguage()] {
            language.setSelectedLanguage(previous);
            I18nResourceCache::shared().setResourceRoot(u":/I18n"_s);
        });
        // The root is changed before a language is selected, so the texts are looked up in the
        // test's own folder from the start.
        I18nResourceCache::shared().setResourceRoot(m_home->filePath(u"I18n"_s));
        language.setSelectedLanguage(u"en"_s);
        SkillContentBuilder::Input input;
        input.catalog = {catalogItem(u"alpha"_s, u"Alpha"_s, true), catalogItem(u"beta"_s, u"Beta"_s, false)};
        input.installed = {installed(u"alpha"_s, u"orvane-extra"_s), installed(u"own"_s, u"orvane-extra"_s)};
        input.mode = CatalogDisplayMode::All;
        input.searchText = query;
        // Used for both passes. The first one fills it, and the second must notice by itself what
        // has changed.
        SkillTextIndex kept;
        QCOMPARE(rowNames(SkillContentBuilder::build(input, kept)), before);

        // The edits touch only the input or the language. Nothing tells the index about them.
        if (change == u"catalogItem")
            input.catalog[1].displayName = u"Zebra"_s;
        else if (change == u"catalog")
            input.catalog = {catalogItem(u"gamma"_s, u"Gamma"_s, false)};
        else if (change == u"skill")
            input.installed[1].source = u"zebra-source"_s;
        else
            language.setSelectedLanguage(u"zh-Hans"_s);
        const SkillPageContent content = SkillContentBuilder::build(input, kept);
        // An index without any past gives the reference result for the same input.
        SkillTextIndex fresh;
        const SkillPageContent fromNothing = SkillContentBuilder::build(input, fresh);
        QCOMPARE(rowNames(content), after);
        // Whole rows are compared, so an outdated text would be noticed even where the names
        // agree.
        QVERIFY(content.rows == fromNothing.rows);
    }

    void presentationItems()
    {
        const SkillCatalogItem recommended = catalogItem(u"alpha"_s, u"Alpha"_s, true);
        const SkillDetailPresentationItem fromCatalog = SkillDetailPresentationItem::fromCatalog(recommended);
        // The prefix keeps the two origins apart: the same skill is catalog-alpha from the catalog
        // and installed-alpha from the installed list.
        QCOMPARE(fromCatalog.id, u"catalog-alpha"_s);
        QCOMPARE(fromCatalog.sourceTitle, I18n::t(u"catalog.section.recommend"_s));
        // With a catalog item at hand, the installed skill is presented under the catalog's name
        // and differs from the catalog's item in its id.
        const SkillDetailPresentationItem fromInstalled =
            SkillDetailPresentationItem::fromInstalled(installed(u"alpha"_s, u"orvane-extra"_s), recommended);
        QCOMPARE(fromInstalled.id, u"installed-alpha"_s);
        QCOMPARE(fromInstalled.name, fromCatalog.name);
        QCOMPARE(SkillDetailPresentationItem::fromCatalog(catalogItem(u"b"_s, u"B"_s, false)).sourceTitle,
                 I18n::t(u"catalog.section.catalog"_s));

        // Without a catalog item there is little to show: the empty description is replaced by a
        // fixed text, the documentation repeats that text, and there is no icon.
        const SkillDetailPresentationItem custom =
            SkillDetailPresentationItem::fromInstalled(installed(u"zz-own"_s, u"orvane-extra"_s), std::nullopt);
        QCOMPARE(custom.sourceTitle, I18n::t(u"catalog.section.custom"_s));
        QCOMPARE(custom.description, u"Installed skill"_s);
        QCOMPARE(custom.documentationMarkdown, custom.description);
        QVERIFY(!custom.iconURL);
    }

    void detailMarkdown_data()
    {
        QTest::addColumn<QString>("documentation");
        QTest::addColumn<QString>("shown");
        // Headings and blank lines are dropped only up to the first line of other text: two
        // headings and a blank line go, the paragraph stays.
        QTest::newRow("leading headings and blanks go") << u"# Title\n\n## Sub\nThe paragraph."_s << u"The paragraph."_s;
        // When dropping the headings leaves nothing, the description steps in. Documentation that
        // was empty from the start stays empty, as the next row shows.
        QTest::newRow("only a heading gives the description") << u"# Title"_s << u"Description"_s;
        QTest::newRow("empty stays empty") << QString() << QString();
        // The indent at the front and the newline at the end are trimmed, but a heading after the
        // first text is kept.
        QTest::newRow("a later heading stays") << u"  Intro.\n# Later\n"_s << u"Intro.\n# Later"_s;
        QTest::newRow("relative pictures are not rewritten") << u"![logo](assets/logo.png)"_s << u"![logo](assets/logo.png)"_s;
    }

    void detailMarkdown()
    {
        QFETCH(QString, documentation);
        QFETCH(QString, shown);
        SkillDetailPresentationItem item;
        // Set in each row, so a wrong fallback to the description would be visible.
        item.description = u"Description"_s;
        item.documentationMarkdown = documentation;
        QCOMPARE(item.detailMarkdown(), shown);
    }

    // Which links open is the shared rule of tst_ExternalLink; the skills sheet asks it.
    void documentationLoadsNoPicturesAndOpensOnlyWebLinks()
    {
        // The text holds a remote picture, a local one and a normal link, so the checks can tell
        // pictures from links.
        const QString html = MarkdownDocumentFormat::htmlWithoutPictures(
            u"Look ![the logo](https://example.com/logo.png) and ![local](assets/x.png) [site](https://example.com)"_s,
            Qt::gray, Qt::gray, Qt::blue, Qt::gray);
        QVERIFY(!html.contains(u"<img"_s));
        // The alternative text stays where the picture was.
        QVERIFY(html.contains(u"the logo"_s));
        QVERIFY(html.contains(u"href=\"https://example.com\""_s));
        QCOMPARE(MarkdownDocumentFormat::externalLink(u"https://example.com/a"_s), u"https://example.com/a"_s);
        // Everything after the question mark is dropped from a mail link, so a page cannot preset
        // an attachment.
        QCOMPARE(MarkdownDocumentFormat::externalLink(u"mailto:a@b.c?attach=/etc/passwd"_s), u"mailto:a@b.c"_s);
        // An empty result means that the link is not opened.
        QVERIFY(MarkdownDocumentFormat::externalLink(u"file:///etc/passwd"_s).isEmpty());
    }

    void detailCardFollowsTheSkillThroughItsActions()
    {
        // The listing succeeds with one installed skill and every other command exits with 1, so
        // the install and the removal below both fail once they are released.
        m_core.answer = [](const QString &line) {
            if (line == listLine)
                return ShellResult{listing({listingRow(u"web-research"_s, u"orvane-extra"_s)}), 0};
            return ShellResult{QString(), 1};
        };
        SkillsPageViewModel &page = makePage();
        QCoro::waitFor(page.model()->loadSkillMarket(false));
        page.presentDetail(rowKey(u"pdf-tools"_s));
        SkillDetailCardViewModel &card = *page.detailCard();
        QVERIFY(card.isPresented());
        QCOMPARE(card.detailId(), u"catalog-pdf-tools"_s);
        // A skill that is not installed has two chips, the section and the install state. An
        // installed one gets a third for its readiness.
        QCOMPARE(card.chips(), (QStringList{I18n::t(u"catalog.section.recommend"_s), I18n::t(u"catalog.status.notInstalled"_s)}));
        QVERIFY(!card.isInstalled());

        // Held commands do not finish, which keeps the card in the middle of the install long
        // enough to check that only the install flag is up.
        m_core.hold = FakeCatalogCore::everyLine;
        card.install();
        QVERIFY(card.isInstalling());
        QVERIFY(!card.isUpgrading() && !card.isRemoving());
        m_core.releaseHeld();
        QTRY_VERIFY(!card.isInstalling());
        // The failed install reports exactly one error and ends the installing state.
        QCOMPARE(m_errors.size(), 1);

        page.dismissDetail();
        QVERIFY(!card.isPresented());
        page.presentDetail(rowKey(u"web-research"_s));
        QVERIFY(card.isInstalled());
        QVERIFY(card.canRemove());
        // The section chip is skipped; this check is about the states after it.
        QCOMPARE(card.chips().mid(1), (QStringList{I18n::t(u"catalog.status.installed"_s), I18n::t(u"catalog.status.ready"_s)}));

        m_core.hold = FakeCatalogCore::everyLine;
        card.requestRemoval();
        QVERIFY(card.isRemovalPending());
        // The question to the user names the skill.
        QCOMPARE(card.removalMessage(), I18n::format(u"skills.alert.removeMessage"_s, std::nullopt, {u"web-research"_s}));
        card.cancelRemoval();
        QVERIFY(!card.isRemovalPending());
        // Asking and cancelling send nothing to the core. The command goes out only after
        // confirmRemoval.
        QCOMPARE(m_core.heldCount(), 0);
        // The cancelled question cannot be confirmed later, so the removal is asked for again.
        card.requestRemoval();
        card.confirmRemoval();
        QVERIFY(card.isRemoving());
        QVERIFY(card.isPresented());
        QCOMPARE(m_core.heldCount(), 1);
        // The name is quoted in the command line, and -y answers the program's own question, since
        // nobody is there to do it.
        QVERIFY(m_core.calls.last().line.contains(u"skills' remove 'web-research' -g -y"_s));
        m_core.releaseHeld();
        QTRY_VERIFY(!card.isRemoving());
    }

    // An upgrade takes the skill's folder away before its new copy lands; a
    // listing of the page shown again that catches that moment leaves the card
    // as it was, so its removal can still be asked for.
    void cardStaysInstalledThroughAnUpgradeAListingOverlaps()
    {
        // Any command other than the listing answers with the marker by which an upgrade counts as
        // done.
        m_core.answer = [](const QString &line) {
            if (line == listLine)
                return ShellResult{listing({listingRow(u"web-research"_s, u"orvane-extra"_s)}), 0};
            return ShellResult{u"__ORVANE_SKILL_UPGRADE_OK__"_s, 0};
        };
        SkillsPageViewModel &page = makePage();
        QCoro::waitFor(page.model()->loadSkillMarket(false));
        page.presentDetail(rowKey(u"web-research"_s));
        SkillDetailCardViewModel &card = *page.detailCard();
        QVERIFY(card.isInstalled());

        m_core.hold = FakeCatalogCore::everyLine;
        // Started before the upgrade, so the listing is the held command at index 0 and the
        // upgrade is the one at index 1.
        page.load(false);
        card.upgrade();
        QCOMPARE(m_core.heldCount(), 2);
        // Ends the listing with no skills in it, as if it had looked while the folder was away.
        // The upgrade is still pending at this point.
        m_core.finishHeld(0, ShellResult{listing({}), 0});
        QVERIFY(card.isInstalled());
        // Holding stops before the release. A further listing sent after the upgrade would
        // otherwise be held too, and the wait below would run out.
        m_core.hold = FakeCatalogCore::noLine;
        m_core.releaseHeld();
        QTRY_VERIFY(!card.isUpgrading() && !page.model()->isLoadingSkills());
        QVERIFY(card.isInstalled());
        // Only an installed, removable skill can raise this question, so it shows that the card
        // kept more than its installed look.
        card.requestRemoval();
        QVERIFY(card.isRemovalPending());
    }

    void bundledSkillsShowABadgeAndNoUpgrade()
    {
        m_core.answer = [](const QString &line) {
            // The source of the row is the only difference from the removable skill of the other
            // tests; it makes canRemove false while the skill still counts as installed.
            return ShellResult{line == listLine ? listing({listingRow(u"web-research"_s, u"orvane-bundled"_s)}) : QString(), 0};
        };
        SkillsPageViewModel &page = makePage();
        QCoro::waitFor(page.model()->loadSkillMarket(false));
        page.presentDetail(rowKey(u"web-research"_s));
        QVERIFY(page.detailCard()->isInstalled());
        QVERIFY(!page.detailCard()->canRemove());
    }

    void updateFlagFollowsTheSkillRevision()
    {
        m_core.answer = [](const QString &line) {
            if (line == listLine)
                return ShellResult{listing({listingRow(u"web-research"_s, u"orvane-extra"_s)}), 0};
            return ShellResult{QString(), 0};
        };
        SkillsPageViewModel &page = makePage();
        QCoro::waitFor(page.model()->loadSkillMarket(false));
        const std::optional<QString> catalogRevision = page.model()->skillCatalogRevision();
        QVERIFY(catalogRevision);
        // The entry has the current catalog revision and an outdated skill revision. The flag must
        // rise although the catalog revisions agree.
        SkillInstallStateStore::record(u"web-research"_s, u"an older revision"_s, catalogRevision, u"skills/web-research"_s);
        page.setDisplayMode(CatalogDisplayMode::Installed);
        // record writes straight to the file, past the model, so the model has to load again
        // before it can see the entry.
        QCoro::waitFor(page.model()->loadSkillMarket(false));

        SkillDetailCardViewModel &card = *page.detailCard();
        page.presentDetail(rowKey(u"web-research"_s));
        // The flag is waited for because it may rise after the card is already shown.
        QTRY_VERIFY(card.isUpdateAvailable());
        QCOMPARE(card.chips().last(), I18n::t(u"catalog.status.updateAvailable"_s));

        // A fresh entry for the current content ends it.
        const SkillCatalogItem item = *card.item()->catalogItem;
        // Reads the revision of the skill as it is in the working copy now. With recorded and
        // current revision equal, nothing is left to upgrade.
        SkillInstallStateStore::record(u"web-research"_s,
                                       SkillCatalogService::readSkillRevision(item, SkillCatalogService::workingCopy().catalogPath()),
                                       catalogRevision, item.relativePath);
        QCoro::waitFor(page.model()->loadSkillMarket(false));
        QVERIFY(!card.isUpdateAvailable());
    }

    void repositoryCardClosesOnlyAfterASuccessfulInstall()
    {
        // Both installs exit with 0. Only the one for owner/good prints the marker, so the other
        // counts as failed in spite of its exit code.
        m_core.answer = [](const QString &line) {
            return ShellResult{line.contains(u"skills' add 'https://github.com/owner/good'"_s)
                                   ? u"__ORVANE_MANUAL_SKILL_INSTALL_OK__"_s : QString(), 0};
        };
        SkillsPageViewModel &page = makePage();
        page.openManualInstallSheet();
        QVERIFY(page.showManualInstallSheet());

        m_core.hold = FakeCatalogCore::everyLine;
        page.installManualSkill(u"  owner/bad "_s);
        QVERIFY(page.model()->isInstallingManualSkill());
        // A click beside the card is ignored while an install is running.
        page.dismissManualInstallSheetByBackdrop();
        QVERIFY(page.showManualInstallSheet());
        m_core.releaseHeld();
        QTRY_VERIFY(!page.model()->isInstallingManualSkill());
        // After a failure the card stays open, so the text can be corrected and sent again.
        QVERIFY(page.showManualInstallSheet());
        QCOMPARE(m_errors.size(), 1);

        m_core.hold = FakeCatalogCore::noLine;
        // The short owner/good form reaches the command as a full GitHub address, which is what
        // the answer above looks for. Success closes the card without a further call.
        page.installManualSkill(u"owner/good"_s);
        QTRY_VERIFY(!page.showManualInstallSheet());
        page.openManualInstallSheet();
        // With no install running, the same click does close it.
        page.dismissManualInstallSheetByBackdrop();
        QVERIFY(!page.showManualInstallSheet());
    }

    void headerCountCountsEveryInstalledSkill()
    {
        m_core.answer = [](const QString &line) {
            return ShellResult{line == listLine ? listing({listingRow(u"a"_s, u"orvane-extra"_s), listingRow(u"b"_s, u"orvane-extra"_s)})
                                                : QString(), 0};
        };
        SkillsPageViewModel &page = makePage();
        // Before the first load the count is unknown, so the text is empty and does not claim
        // zero.
        QVERIFY(page.installedCountText().isEmpty());
        QCoro::waitFor(page.model()->loadSkillMarket(false));
        const QString two = I18n::format(u"catalog.count.installed"_s, std::nullopt, {qint64(2)});
        QCOMPARE(page.installedCountText(), two);
        // The search matches neither skill, yet the count stays at two, since it is taken from the
        // installed skills and not from the rows.
        page.setSearchText(u"zzz"_s);
        QCOMPARE(page.installedCountText(), two);
    }

    void leavingThePageStartsAfresh()
    {
        SkillsPageViewModel &page = makePage();
        QCoro::waitFor(page.model()->loadSkillMarket(false));
        // Counts the starts and ends of catalog loads, so an empty spy means that no load has
        // begun.
        QSignalSpy catalogLoads(page.model(), &SkillsViewModel::isLoadingSkillCatalogChanged);
        page.pageShown();
        // A catalog read once is not read again while the page shows.
        QVERIFY(catalogLoads.isEmpty());
        // Changes everything the page keeps for itself, so that each part can be seen going back
        // to its start value.
        page.setSearchText(u"x"_s);
        page.setDisplayMode(CatalogDisplayMode::All);
        page.openManualInstallSheet();
        page.pageHidden();
        QCOMPARE(page.searchText(), QString());
        QCOMPARE(page.displayMode(), CatalogDisplayMode::Recommend);
        QVERIFY(!page.showManualInstallSheet());
        // The model is the composer's too: it stays, and reads the catalog again on the next showing.
        QCOMPARE(page.model(), m_model.get());
        page.pageShown();
        // The load begins within pageShown, so the signal is there without waiting.
        QVERIFY(!catalogLoads.isEmpty());
        // Waits for the load to end, so that cleanup does not take the model away in the middle of
        // it.
        QTRY_VERIFY(!page.model()->isLoadingSkillCatalog());
    }

    // A view of the page may go after the next one came: only the last one's going starts afresh,
    // and the page counts as shown until then.
    void onlyTheLastViewGoingStartsAfresh()
    {
        SkillsPageViewModel &page = makePage();
        QVERIFY(!page.isShown());
        // Two views come and one goes, which leaves one: the search text stays and the page still
        // counts as shown. The second one going leaves none and clears the text.
        page.pageShown();
        page.pageShown();
        page.setSearchText(u"x"_s);
        page.pageHidden();
        QCOMPARE(page.searchText(), u"x"_s);
        QVERIFY(page.isShown());
        page.pageHidden();
        QCOMPARE(page.searchText(), QString());
        QVERIFY(!page.isShown());
        // A hide without a view must not count below zero. If it did, the next showing would only
        // bring the count from minus one to zero, and the page would not count as shown.
        page.pageHidden();
        page.pageShown();
        QVERIFY(page.isShown());
        page.setSearchText(u"y"_s);
        page.pageHidden();
        QCOMPARE(page.searchText(), QString());
        QVERIFY(!page.isShown());
    }
};

// The row model and the card are used without any QML or window, so a core application serves here
// as well.
QTEST_GUILESS_MAIN(tst_SkillsPage)
#include "tst_SkillsPage.moc"
