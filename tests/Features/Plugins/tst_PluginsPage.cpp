/*
 * Tests the page's view model against a fake core that answers command lines from memory, and the
 * icon cache and icon addresses against temporary files and plain URLs. init() gives each test a
 * new core, a new page and an empty message list. Page tests load the plugin list first, then
 * change mode, search or selection and read the rows and texts that follow. The update test holds
 * a command back to catch the page in the middle of an operation.
 */
#include "FakeCatalogCore.h"

#include "Features/Plugins/ViewModels/PluginContentListModel.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Features/Plugins/State/PluginPageContent.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "DesignSystem/Icons/IconImageCache.h"
#include "Features/CatalogKit/Views/CatalogIconImageProvider.h"
#include "Localization/I18n.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One global and one bundled plugin: the first makes hasGlobalPlugins() true, and with both the
// installed count is 2.
const QString listing = uR"({"plugins": [
    {"id": "browser", "enabled": true, "origin": "global"},
    {"id": "speech", "enabled": false, "origin": "bundled"}
]})"_s;

// Compares the start only, so listing commands with further options count as well.
bool isListLine(const QString &line)
{
    return line.startsWith(u"orvane plugins list"_s);
}

} // namespace

// The plugins page's state over its own plugin list, and its icon cache.
class tst_PluginsPage : public QObject
{
    Q_OBJECT

    FakeCatalogCore m_core;
    QStringList m_successes;
    // Declared after the core and the messages, so it is destroyed before what its callbacks use.
    std::unique_ptr<PluginsPageViewModel> m_page;

private Q_SLOTS:
    void init()
    {
        m_core = FakeCatalogCore();
        // Each command succeeds with exit code 0, but only a listing gets output. Tests that need
        // another course set m_core.hold afterwards, which still takes effect on the page made
        // below.
        m_core.answer = [](const QString &line) {
            return FakeCatalogCore::exited(isListLine(line) ? listing : QString(), 0);
        };
        m_successes.clear();
        CoreCommandOperations operations;
        operations.runCommand = m_core.runner();
        operations.showSuccess = [this](const QString &message) { m_successes.append(message); };
        m_page = std::make_unique<PluginsPageViewModel>(std::move(operations));
        // Watches the row model through all page tests and reports inconsistent signals or indexes
        // as test failures. The content model is its parent, so both go together.
        new QAbstractItemModelTester(m_page->content(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_page->content());
    }

    void cleanup() { m_page.reset(); }

    void contentFollowsTheListTheModeAndTheSearch()
    {
        PluginsPageViewModel &page = *m_page;
        // Before the first load the count is left blank and not shown as zero.
        QVERIFY(page.installedCountText().isEmpty());
        page.setDisplayMode(CatalogDisplayMode::Installed);
        QCoro::waitFor(page.model()->loadPlugins());

        QVERIFY(page.hasGlobalPlugins());
        QVERIFY(!page.installedCountText().isEmpty());
        QCOMPARE(page.installedCountText(), I18n::format(u"catalog.count.installed"_s, std::nullopt, {qint64(2)}));
        QCOMPARE(page.contentState(), PluginPageContent::State::List);
        // One section header and the two plugins. The search for speech below leaves its header
        // and one row, hence 2.
        QCOMPARE(page.content()->rowCount(), 3);

        page.setSearchText(u"  SPEECH "_s);
        QCOMPARE(page.content()->rowCount(), 2);
        page.setSearchText(u"nothing like it"_s);
        QCOMPARE(page.contentState(), PluginPageContent::State::Empty);
        QCOMPARE(page.contentStateText(), I18n::t(u"plugins.empty.noMatchingInstalled"_s));
        // The answer concerns what is installed, so a search that hides all rows does not alter
        // it.
        QVERIFY(page.hasGlobalPlugins());

        // A mode change keeps the search.
        page.setDisplayMode(CatalogDisplayMode::All);
        QCOMPARE(page.searchText(), u"nothing like it"_s);
        // The same search now gives the text of the new mode, so the state text is worked out anew
        // on a mode change.
        QCOMPARE(page.contentStateText(), I18n::t(u"plugins.empty.noMatchingPlugins"_s));
    }

    void aRowOpensItsOwnPluginsDetail()
    {
        PluginsPageViewModel &page = *m_page;
        page.setDisplayMode(CatalogDisplayMode::Installed);
        QCoro::waitFor(page.model()->loadPlugins());
        // The last row is speech, as it follows browser in the section. The detail is opened by
        // the row's key and not by its position.
        const QModelIndex speech = page.content()->index(page.content()->rowCount() - 1);
        page.presentDetail(speech.data(PluginContentListModel::RowKeyRole).toString());
        QVERIFY(page.hasSelectedPluginDetail());
        QCOMPARE(page.selectedPluginDetailItem()->installedPlugin->pluginId, u"speech"_s);
        page.dismissDetail();
        QVERIFY(!page.hasSelectedPluginDetail());
        // A header is no plugin.
        page.presentDetail(page.content()->index(0).data(PluginContentListModel::RowKeyRole).toString());
        QVERIFY(!page.hasSelectedPluginDetail());
    }

    void leavingThePageLetsARunningUpdateReportBeforeItsListGoes()
    {
        PluginsPageViewModel &page = *m_page;
        // Only the update is held, so the listing in the next line completes normally.
        m_core.hold = [](const QString &line) { return line.contains(u"update --all"_s); };
        QCoro::waitFor(page.model()->loadPlugins());
        page.setSearchText(u"browser"_s);
        page.setDisplayMode(CatalogDisplayMode::Installed);
        page.setShowInstallSheet(true);
        page.updateAllPlugins();
        // Waits until the update has reached the core; starting afresh earlier would not test a
        // running command.
        QTRY_COMPARE(m_core.heldCount(), 1);

        // A QPointer turns null when the object is deleted, which lets the test see the old list's
        // end without keeping it alive.
        QPointer<PluginListViewModel> left = page.model();
        page.startAfresh();
        QVERIFY(page.model() != left);
        QVERIFY(page.model()->plugins().isEmpty());
        QCOMPARE(page.searchText(), QString());
        QCOMPARE(page.displayMode(), CatalogDisplayMode::Recommend);
        QVERIFY(!page.showInstallSheet());
        QVERIFY(!page.hasGlobalPlugins());
        // The page already has a new list, but the old one must outlive its pending command to
        // handle the result.
        QVERIFY(left);

        m_core.finishHeld(0, FakeCatalogCore::exited(u"done"_s, 0));
        // Once the command ends, the old list reports its success, reloads and is deleted. The
        // last recorded call is therefore a listing, although the new page has asked for none.
        QTRY_VERIFY(!left);
        QCOMPARE(m_successes, QStringList{I18n::t(u"plugins.toast.allUpdated"_s)});
        QVERIFY(isListLine(m_core.calls.last().line));
        // The old list's reload does not reach the new page.
        QVERIFY(page.model()->plugins().isEmpty());
    }

    void anIdleListGoesWhenThePageStartsAfresh()
    {
        QPointer<PluginListViewModel> left = m_page->model();
        m_page->startAfresh();
        // With no command running nothing delays the deletion, but it may still need a turn of the
        // event loop, so the check waits.
        QTRY_VERIFY(!left);
    }

    void iconCacheKeepsOnlyDecodedImages()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"logo.png"_s);
        const QUrl url = QUrl::fromLocalFile(path);
        IconImageCache &cache = IconImageCache::shared();
        // The file does not exist yet. This miss must not be remembered, or the picture saved
        // below under the same URL would not be found.
        QVERIFY(cache.image(url).isNull());

        QImage picture(300, 150, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        const QImage first = cache.image(url);
        // Scaled to fit 128 by 128 with its proportions kept: 300 becomes 128, and 150 * 128 / 300
        // gives 64.
        QCOMPARE(first.size(), QSize(128, 64));

        // Once decoded, the file is not read again.
        QVERIFY(QFile::remove(path));
        QCOMPARE(cache.image(url).size(), QSize(128, 64));

        QFile broken(dir.filePath(u"broken.png"_s));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        // A file that exists but cannot be decoded gives a null image, just like a missing one.
        QVERIFY(cache.image(QUrl::fromLocalFile(broken.fileName())).isNull());
    }

    // Beyond its bytes the cache lets the least recently asked icon go: with
    // its file gone that one reads as missing, the others are still kept.
    void iconCacheHoldsAtMostItsBytes()
    {
        QTemporaryDir dir;
        QImage picture(128, 128, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        // Room for exactly two pictures: 128 * 128 pixels at 4 bytes are 65536 bytes each, so the
        // limit is 131072 and a third picture exceeds it.
        IconImageCache cache(2 * picture.sizeInBytes());
        QList<QUrl> urls;
        for (const QString &name : {u"a.png"_s, u"b.png"_s, u"c.png"_s}) {
            QVERIFY(picture.save(dir.filePath(name)));
            urls.append(QUrl::fromLocalFile(dir.filePath(name)));
        }
        QVERIFY(!cache.image(urls.at(0)).isNull());
        QVERIFY(!cache.image(urls.at(1)).isNull());
        // Asked again, the first is now the most recent; the third pushes the second out.
        QVERIFY(!cache.image(urls.at(0)).isNull());
        QVERIFY(!cache.image(urls.at(2)).isNull());
        // With the files gone, an image that is still returned can only come from the cache.
        for (const QUrl &url : urls)
            QVERIFY(QFile::remove(url.toLocalFile()));
        QVERIFY(!cache.image(urls.at(0)).isNull());
        QVERIFY(!cache.image(urls.at(2)).isNull());
        QVERIFY(cache.image(urls.at(1)).isNull());
    }

    void iconSourcesCarryAnyPath()
    {
        // The blank, the accent, "#" and "?" all have a meaning or an encoding of their own in
        // URLs. Unescaped, the part from "#" on would be taken for a fragment and the path cut
        // short.
        const QUrl url = QUrl::fromLocalFile(u"/tmp/a folder/ïcon #1?.svg"_s);
        const QString source = CatalogIconImageProvider::imageSource(url);
        QVERIFY(source.startsWith(u"image://catalogicons/"_s));
        // fileURL() takes the address without the scheme and provider name, so the test strips
        // that prefix before turning it back.
        QCOMPARE(CatalogIconImageProvider::fileURL(source.mid(QStringLiteral("image://catalogicons/").size())), url);
        // No icon gives an empty source and not a provider address without a path.
        QVERIFY(CatalogIconImageProvider::imageSource(QUrl()).isEmpty());
    }
};

QTEST_MAIN(tst_PluginsPage)
#include "tst_PluginsPage.moc"
