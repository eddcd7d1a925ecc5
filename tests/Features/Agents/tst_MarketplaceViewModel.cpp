/*
 * Checks how the catalogue page opens, closes and marks agents, using a null service so that
 * nothing can be run. The model takes either a catalogue or a function that supplies one, and
 * creates a detail model for the selected entry. While that detail reports that dismissal is
 * disabled, the selection is locked. Installed marks come from folders in the temporary home and
 * are refreshed when the detail checks them.
 */
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"

#include "TestHome.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {
// The id doubles as the name, and the two optional fields at the end are left unset.
MarketplaceAgent entry(const QString &id)
{
    return {id, id, "🙂", "Testing", "d", "v", "", "c", std::nullopt, std::nullopt};
}
}

// The catalogue page's selection rules and installed marks, without a core.
class tst_MarketplaceViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detailOpensAndClosesButNotWhileRecruiting();
    void installedMarkFollowsTheAgentFolder();
    void theCatalogueIsReadWhenThePageFirstNeedsIt();
};

void tst_MarketplaceViewModel::detailOpensAndClosesButNotWhileRecruiting()
{
    const MarketplaceCatalog catalog({entry("a"), entry("b")});
    MarketplaceViewModel model(nullptr, catalog, {});
    QSignalSpy selection(&model, &MarketplaceViewModel::selectionChanged);

    // An id missing from the catalogue opens nothing and, as the final count shows, emits no
    // selection signal.
    model.presentDetail("missing");
    QVERIFY(!model.detail());
    model.presentDetail("a");
    QCOMPARE(model.selectedAgentId(), "a");
    QVERIFY(model.detail()->showContent());
    QVERIFY(!model.detail()->hasColor());

    // The detail's signal is emitted by hand to put the page in the recruiting state, since no
    // install can run without a service.
    Q_EMIT model.detail()->dismissDisabledChange(true);
    QVERIFY(model.isRecruiting());
    // Opening another entry and closing the page are both ignored during recruiting, so "a" stays
    // selected.
    model.presentDetail("b");
    model.closeDetail();
    QCOMPARE(model.selectedAgentId(), "a");

    Q_EMIT model.detail()->dismissDisabledChange(false);
    model.closeDetail();
    QVERIFY(!model.detail());
    // The two signals are the opening of "a" and the last close; the unknown id and the two
    // blocked calls add none.
    QCOMPARE(selection.count(), 2);
}

void tst_MarketplaceViewModel::installedMarkFollowsTheAgentFolder()
{
    TestHome home;
    const MarketplaceCatalog catalog({entry("Probe Agent")});
    MarketplaceViewModel model(nullptr, catalog, {});
    model.presentDetail("Probe Agent");
    model.detail()->checkInstalled();
    QVERIFY(!model.isInstalled("Probe Agent"));
    QVERIFY(!model.detail()->isInstalled());

    // The mark depends on this folder, named with the lowercased, dashed id. It appears only after
    // checkInstalled() runs again.
    QVERIFY(QDir().mkpath(home.filePath(".orvane/agents/probe-agent/agent")));
    model.detail()->checkInstalled();
    QVERIFY(model.isInstalled("Probe Agent"));
    QVERIFY(model.detail()->isInstalled());
    // Installed is final: the page offers nothing to press.
    model.detail()->installAgent();
    QVERIFY(!model.detail()->isInstalling());
}

// A window that never shows the catalogue never reads it; the lists, a search
// and the detail read it when asked for.
void tst_MarketplaceViewModel::theCatalogueIsReadWhenThePageFirstNeedsIt()
{
    const MarketplaceCatalog catalog({entry("a"), entry("b")});
    int reads = 0;
    // The explicit return type matters: without it the lambda would return a copy of the catalogue
    // instead of a reference to the one above.
    const auto source = [&]() -> const MarketplaceCatalog & {
        ++reads;
        return catalog;
    };
    MarketplaceViewModel model(nullptr, source, {});
    QCOMPARE(reads, 0);
    QCOMPARE(model.searchText(), QString());
    QVERIFY(!model.detail());
    QCOMPARE(reads, 0);

    QCOMPARE(model.agents()->rowCount(), 2);
    // The entries differ only in id and name, so both fall into one section.
    QCOMPARE(model.sections()->rowCount(), 1);
    // Any number of reads above zero will do, so the model is free to ask the source more than
    // once.
    QVERIFY(reads > 0);
    // Repeated calls must hand back the same list object.
    QCOMPARE(model.agents(), model.agents());
    model.setSearchText("zzz");
    QCOMPARE(model.sections()->rowCount(), 0);
    // The search for "zzz" is still active and hides every section, yet "b" opens: the detail
    // looks in the whole catalogue, not in the search result.
    model.presentDetail("b");
    QCOMPARE(model.selectedAgentId(), "b");
}

QTEST_GUILESS_MAIN(tst_MarketplaceViewModel)
#include "tst_MarketplaceViewModel.moc"
