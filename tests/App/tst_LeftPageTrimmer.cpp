#include "../Features/Dashboard/PageAreaHost.h"

#include "App/LeftPageTrimmer.h"
#include "App/SignedInStartFiles.h"
#include "Features/Dashboard/DashboardPageViews.h"
#include "QmlWarningGuard.h"
#include "QuickItemSearch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

// The page area as the window builds it, with the engine dropping the
// compiled files of the pages left: what shows, what is compiled ahead and
// what a page opened later needs are whole, and no view warns of a component
// that is not ready.
class tst_LeftPageTrimmer : public QObject
{
    Q_OBJECT

private:
    struct Host : PageAreaHost
    {
        std::unique_ptr<LeftPageTrimmer> trimmer;

        bool build()
        {
            if (!PageAreaHost::build())
                return false;
            trimmer = std::make_unique<LeftPageTrimmer>(engine, harness.vm());
            return true;
        }
        void select(DashboardTab tab) { harness.vm().selectTab(tab); }
        bool shows(const QStringList &names) const
        {
            return std::all_of(names.cbegin(), names.cend(), [this](const QString &name) {
                const QQuickItem *item = find(name);
                return item && item->isVisible();
            });
        }
    };

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    void aLeftPageComesBackWholeAfterTheTrim_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("skills") << int(DashboardTab::Skills)
                                << QStringList{"skillsTabView", "installFromRepositoryButton"};
        QTest::newRow("status") << int(DashboardTab::Status)
                                << QStringList{"statusTabView", "controlButtonsSection", "startServiceButton"};
        QTest::newRow("market") << int(DashboardTab::Market) << QStringList{"marketplacePage"};
    }

    void aLeftPageComesBackWholeAfterTheTrim()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, items);
        Host host;
        QVERIFY(host.build());
        QSignalSpy trimmed(host.trimmer.get(), &LeftPageTrimmer::trimmed);
        for (int visit = 0; visit < 2; ++visit) {
            host.select(DashboardTab(tab));
            QTRY_VERIFY(host.shows(items));
            host.select(DashboardTab::Chat);
            QTRY_COMPARE(trimmed.count(), visit + 1);
            QVERIFY(!host.find(items.first()));
        }
        host.select(DashboardTab(tab));
        QTRY_VERIFY(host.shows(items));
    }

    // A file the engine still holds is ready at once; a dropped one loads again.
    void theFilesOfThePageLeftLastStayAndThoseOfEarlierPagesGo()
    {
        Host host;
        QVERIFY(host.build());
        QSignalSpy trimmed(host.trimmer.get(), &LeftPageTrimmer::trimmed);
        host.select(DashboardTab::Skills);
        QTRY_VERIFY(host.find(QStringLiteral("skillsTabView")));
        host.select(DashboardTab::Status);
        QTRY_VERIFY(host.find(QStringLiteral("statusTabView")));
        host.select(DashboardTab::Chat);
        QTRY_COMPARE(trimmed.count(), 1);

        const auto file = [](DashboardTab tab) {
            return QUrl(QStringLiteral("qrc:/qt/qml/") + DashboardPageViews::viewFile(tab));
        };
        QQmlComponent status(&host.engine, file(DashboardTab::Status), QQmlComponent::Asynchronous);
        QVERIFY(status.isReady());
        QQmlComponent skills(&host.engine, file(DashboardTab::Skills), QQmlComponent::Asynchronous);
        QVERIFY(skills.isLoading());
        QTRY_VERIFY(skills.isReady());
    }

    // The trim falls while another page shows; that page and the one left
    // are whole after it, and a quick run of changes trims once, after the last.
    void pagesSwitchedQuicklyBackAndForthStayWhole()
    {
        Host host;
        QVERIFY(host.build());
        QSignalSpy trimmed(host.trimmer.get(), &LeftPageTrimmer::trimmed);
        for (DashboardTab tab : {DashboardTab::Skills, DashboardTab::Status, DashboardTab::Skills, DashboardTab::Status})
            host.select(tab);
        QVERIFY(host.find(QStringLiteral("statusTabView")));
        QTRY_COMPARE(trimmed.count(), 1);
        QVERIFY(host.shows({QStringLiteral("statusTabView"), QStringLiteral("startServiceButton")}));
        host.select(DashboardTab::Skills);
        QTRY_VERIFY(host.shows({QStringLiteral("skillsTabView"), QStringLiteral("installFromRepositoryButton")}));
        QTRY_COMPARE(trimmed.count(), 2);
        QVERIFY(host.shows({QStringLiteral("skillsTabView"), QStringLiteral("installFromRepositoryButton")}));
    }

    // The chat stays built through trims, and its timeline, compiled ahead
    // while no chat with messages shows, is still made from its component.
    // Every file an opened or an empty chat compiles ahead is found and
    // compiles: a moved one would only make the start slower.
    void theChatAndTheTimelineCompiledAheadStay()
    {
        Host host;
        QVERIFY(host.build());
        QObject emptyOwner;
        SignedInStartFiles::preloadChat(host.engine, &emptyOwner, false);
        const QList<QQmlComponent *> emptyChat = emptyOwner.findChildren<QQmlComponent *>();
        QCOMPARE(emptyChat.size(), SignedInStartFiles::emptyChat().size());
        QObject owner;
        SignedInStartFiles::preloadChat(host.engine, &owner, true);
        const QList<QQmlComponent *> compiled = owner.findChildren<QQmlComponent *>();
        QCOMPARE(compiled.size(), SignedInStartFiles::openChat().size());
        for (const QQmlComponent *component : compiled + emptyChat)
            QTRY_VERIFY2(component->isReady(), qPrintable(component->url().toString() + component->errorString()));
        const auto timeline = std::find_if(compiled.cbegin(), compiled.cend(), [](const QQmlComponent *component) {
            return component->url().fileName() == QLatin1String("ChatTimelineSurface.qml");
        });
        QVERIFY(timeline != compiled.cend());
        QQmlComponent *ahead = *timeline;
        QTRY_VERIFY(ahead->isReady());
        QObject *editor = host.find(QStringLiteral("composerEditor"));
        QVERIFY(editor);
        editor->setProperty("text", QStringLiteral("half-written question"));
        QSignalSpy trimmed(host.trimmer.get(), &LeftPageTrimmer::trimmed);

        host.select(DashboardTab::Plugins);
        QTRY_VERIFY(host.find(QStringLiteral("pluginsTabView")));
        host.select(DashboardTab::Chat);
        QTRY_COMPARE(trimmed.count(), 1);

        QVERIFY(ahead->isReady());
        QCOMPARE(host.find(QStringLiteral("composerEditor")), editor);
        QCOMPARE(editor->property("text").toString(), QStringLiteral("half-written question"));
        host.harness.chat().setMessages(host.harness.nav().selectedAgentId(),
                                        {DashboardHarness::user(QStringLiteral("hello")),
                                         DashboardHarness::reply(QStringLiteral("hi"))});
        QTRY_VERIFY(host.shows({QStringLiteral("chatTimeline"), QStringLiteral("chatComposer")}));
    }
};

QTEST_MAIN(tst_LeftPageTrimmer)
#include "tst_LeftPageTrimmer.moc"
