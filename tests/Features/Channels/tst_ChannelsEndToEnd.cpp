#include "../Dashboard/DashboardHarness.h"

#include "Features/Channels/ViewModels/AddChannelDraft.h"
#include "Features/Channels/ViewModels/ChannelListViewModel.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"
#include "Features/Channels/ViewModels/WeixinChannelViewModel.h"
#include "Features/Channels/ViewModels/WeixinQrImageProvider.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "QuickItemSearch.h"
#include "StandInCli.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// Matches the whole text, not a part of it. Hidden items are passed over, so null means that the
// text is not on display, which the check after a removal relies on. An item without a text
// property reads as an empty string.
QQuickItem *textItem(QQuickItem *root, const QString &text)
{
    return findItemWhere(root, [&text](const QQuickItem *item) {
        return item->isVisible() && item->property("text").toString() == text;
    });
}

} // namespace

// The channel operations, wired as the app wires them, against the stand-in
// core in a temporary home, and the status page's channel card over the same list.
class tst_ChannelsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addListShowAndRemoveATelegramAccount()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        // The gateway port has nothing to do with channels; it is read again at the end to show
        // that adding and removing an account leave other sections alone.
        h.home.writeFile(u".orvane/orvane.json"_s, R"({"gateway": {"port": 1}})");
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01}); // notices stay up past the reload
        DashboardPages &pages = h.buildPages();
        ChannelsPageViewModel &channelsPage = *pages.channelsPage();
        ChannelListViewModel &channels = *channelsPage.channels();
        StatusPageViewModel &status = *pages.statusPage();
        // Both pages must hold the same list object, or the status card would miss changes made on
        // the channels page.
        QCOMPARE(status.channels(), &channels);

        // The quote in the token shows that it survives the quoting of the command line. The blank
        // account must come back as "default", and the name must arrive trimmed.
        const QString token = u"123456:it's-secret"_s;
        QCoro::waitFor(channelsPage.addChannel(u"telegram"_s, token, u" "_s, u" Support bot "_s));
        QVERIFY2(h.vm().showSuccess(), qPrintable(h.vm().errorMessage()));
        QCOMPARE(h.vm().successMessage(), u"Added the Telegram account “Support bot”"_s);
        QVERIFY(!h.vm().isPerformingAction());
        QCOMPARE(channels.channelCount(), 1);
        const ChannelInfo added = channels.channels().first();
        QCOMPARE(added.name, u"Telegram"_s);
        QCOMPARE(added.account, u"default"_s);
        QVERIFY(added.configured && added.linked);
        // Reads the file itself, so the token and name are checked as stored and not as the app
        // shows them. A missing level yields an empty object, which makes the comparisons fail
        // rather than crash.
        const QJsonObject entry = QJsonDocument::fromJson(h.home.readFile(u".orvane/orvane.json"_s))
                                      .object()
                                      .value(u"channels"_s)
                                      .toObject()
                                      .value(u"telegram"_s)
                                      .toObject();
        QCOMPARE(entry.value(u"token"_s).toString(), token);
        QCOMPARE(entry.value(u"name"_s).toString(), u"Support bot"_s);

        // The status page, shown while the gateway runs, loads the same list into its channel card.
        status.follow(nullptr);
        status.setServiceState(ServiceStatus::Running, 1, 0, QString());
        // Locals are destroyed in reverse order, so declaring the engine first lets it outlive the
        // component and the view made with it.
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        // The view is compiled from a string; the URL gives it a base for resolving names and a
        // label in error messages.
        component.setData("import Zorvath.Features.Status\nStatusTabView { width: 900; height: 1200 }",
                          QUrl(u"qrc:/tst_ChannelsEndToEnd.qml"_s));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{u"page"_s, QVariant::fromValue(&status)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        auto *page = qobject_cast<QQuickItem *>(view.get());
        // Sets the visual parent only. Ownership stays with view, which deletes the page after the
        // window, declared later, is gone.
        page->setParentItem(window.contentItem());
        window.resize(900, 1200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem *card = findItem(page, u"channelStatusCard"_s);
        QVERIFY(card);
        // Both conditions are needed: the flag is also down before a load has started, and the
        // text may already show while a reload is running.
        QTRY_VERIFY_WITH_TIMEOUT(!channels.isLoadingChannels() && textItem(card, u"Telegram"_s), 30000);
        QCOMPARE(card->property("channelCount").toInt(), 1);

        // The entry is taken afresh from the list, because the copy made after the add predates
        // the status page's load.
        QCoro::waitFor(channelsPage.removeChannel(channels.channels().first()));
        QVERIFY2(h.vm().showSuccess(), qPrintable(h.vm().errorMessage()));
        QCOMPARE(channels.channelCount(), 0);
        // A failed load could also leave the list empty, so the missing error is what shows that
        // no channels remain.
        QVERIFY(!channels.channelsLoadError());
        QTRY_VERIFY(!textItem(card, u"Telegram"_s));
        // The core dropped the account; the app left the entry switched off.
        const QJsonObject after = QJsonDocument::fromJson(h.home.readFile(u".orvane/orvane.json"_s)).object();
        // Compares the whole object, so the token and the name must be gone too, not just the
        // enabled flag switched off.
        QCOMPARE(after.value(u"channels"_s).toObject().value(u"telegram"_s).toObject(),
                 (QJsonObject{{u"enabled"_s, false}}));
        QCOMPARE(after.value(u"gateway"_s).toObject().value(u"port"_s).toInt(), 1);
    }

    // The plugin list the page shares with the window says nothing; the sheet
    // tells the outcome of its own install in one line.
    void thePagesPluginListStaysSilent()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, "{}");
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01});
        DashboardPages &pages = h.buildPages();
        PluginListViewModel &plugins = *pages.plugins();

        // The path names a folder the test never creates, so the install has to fail. The failure
        // comes back as the return value and must not appear in the window.
        QVERIFY(!QCoro::waitFor(plugins.installPluginAndReturnSuccess(h.home.filePath(u"no-such-plugin"_s), false)));
        // The result of the update is not read; the two checks that follow are about the window
        // staying quiet after both operations.
        QCoro::waitFor(plugins.updateAllPlugins());
        QVERIFY(!h.vm().showError());
        QVERIFY(!h.vm().showSuccess());

        AddChannelDraft &draft = *pages.channelsPage()->addChannelDraft();
        QCoro::waitFor(draft.present());
        draft.setSelectedChannel(u"dingtalk"_s);
        // The plugin must be missing at this point, or the check after the install would prove
        // nothing.
        QVERIFY(!draft.isPluginInstalled());
        QCoro::waitFor(draft.installRequiredPlugin());
        QVERIFY2(draft.isPluginInstalled(), qPrintable(h.vm().errorMessage()));
        QCOMPARE(h.vm().successMessage(), u"The Dingtalk plugin is installed."_s);
        QVERIFY(!h.vm().showError());
    }

    // A refused add reports the core's words with the token hidden, never a success.
    void refusedAddHidesTheToken()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, R"({"plugins": {"entries": {"slack": {"enabled": false}}}})");
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01});
        ChannelsPageViewModel &channelsPage = *h.buildPages().channelsPage();

        QCoro::waitFor(channelsPage.addChannel(u"slack"_s, u"xoxb-secret"_s, u"team"_s, QString()));
        QVERIFY(h.vm().showError());
        QVERIFY(!h.vm().showSuccess());
        QVERIFY(h.vm().errorMessage().contains(u"no plugin provides channel slack"_s));
        QVERIFY(!h.vm().errorMessage().contains(u"xoxb-secret"_s));
        // The refused account must not show up in the list either, as it would if the page added
        // entries without asking the core.
        QCOMPARE(channelsPage.channels()->channelCount(), 0);
    }

    // The stand-in's login: its code shows as an image in the sheet, the scan
    // hook links the account, and the list then shows Weixin.
    void weixinLoginShowsTheCodeAndLinksTheAccount()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, R"({"gateway": {"port": 1}})");
        // The login must not complete by itself, because the test first looks at the code and then
        // makes the scan on its own. The variable is set before any process starts, since a child
        // inherits the environment as it is at that moment.
        qputenv("ORVANE_STANDIN_WEIXIN_AUTOSCAN_MS", "-1");
        QProcess install;
        // Installs the plugin through the command line before the app is built, so the sheet finds
        // it present and the test can go straight to the login.
        install.start(cli.cliPath(), {u"plugins"_s, u"install"_s, u"@tencent-weixin/orvane-weixin"_s});
        // This is also false when the process cannot start, so the exit code is read only after a
        // run that ended.
        QVERIFY(install.waitForFinished(30000));
        QCOMPARE(install.exitCode(), 0);
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01});
        ChannelsPageViewModel &channelsPage = *h.buildPages().channelsPage();
        WeixinChannelViewModel &weixin = *channelsPage.weixin();

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        // QML asks the engine for provider images by URL, so the provider is registered before the
        // page that shows the code is created.
        WeixinQrImageProvider::install(engine, &weixin);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Channels\nChannelsTabView { width: 900; height: 900 }",
                          QUrl(u"qrc:/tst_ChannelsEndToEnd_weixin.qml"_s));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{u"page"_s, QVariant::fromValue(&channelsPage)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        qobject_cast<QQuickItem *>(view.get())->setParentItem(window.contentItem());
        window.resize(900, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        AddChannelDraft &draft = *channelsPage.addChannelDraft();
        QCoro::waitFor(draft.present());
        draft.setSelectedChannel(u"weixin"_s);
        QVERIFY(draft.isPluginInstalled());
        // The login is not awaited here: it stays open until the scan, which this same test makes
        // further down.
        weixin.loginWeixinChannel();
        QTRY_VERIFY_WITH_TIMEOUT(weixin.hasQrImage(), 30000);
        QQuickItem *image = findItem(window.contentItem(), u"qrImage"_s);
        QVERIFY(image);
        // The view model has its image before the QML item has loaded it, so the item's status is
        // polled separately.
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        // Works out to 116 by 120 pixels; an image of another size would fail here even if it
        // loaded.
        QCOMPARE(image->property("sourceSize").toSize(), QSize(29 * 4, 15 * 8));
        QVERIFY(image->isVisible());

        // The file is empty because its presence alone stands for the scan.
        h.home.writeFile(u".orvane/standin/weixin-scan"_s, QByteArray());
        QTRY_COMPARE_WITH_TIMEOUT(weixin.loginPhase(), WeixinLoginPhase::Success, 15000);
        // The list fills through a load of its own, which may end after the login has succeeded.
        // The empty check comes first so that first() is not called on an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(!channelsPage.channels()->channels().isEmpty()
                                     && channelsPage.channels()->channels().first().name == u"Weixin"_s,
                                 30000);
        QVERIFY(channelsPage.channels()->channels().first().linked);
        QVERIFY(findItem(window.contentItem(), u"qrSuccess"_s)->isVisible());
        // The variable belongs to the whole process and would otherwise reach the child processes
        // of later tests.
        qunsetenv("ORVANE_STANDIN_WEIXIN_AUTOSCAN_MS");
    }

    // The channel-type list: the hovered row is not white on white, and the
    // list is shorter than its rows and scrolls down to the last types.
    void theChannelTypeListScrollsAndShowsItsHover()
    {
        DashboardHarness h;
        h.build();
        ChannelsPageViewModel &channelsPage = *h.buildPages().channelsPage();
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Channels\nChannelsTabView { width: 900; height: 700 }",
                          QUrl(u"qrc:/tst_ChannelsEndToEnd_types.qml"_s));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{u"page"_s, QVariant::fromValue(&channelsPage)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        qobject_cast<QQuickItem *>(view.get())->setParentItem(window.contentItem());
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The picker sits in the sheet for adding a channel, so the sheet has to be presented
        // before the search below can find it.
        QCoro::waitFor(channelsPage.addChannelDraft()->present());

        QQuickItem *picker = nullptr;
        // The search is part of the polled expression, so it is repeated on each try and the
        // pointer is set once the wait succeeds.
        QTRY_VERIFY((picker = findItem(window.contentItem(), u"channelTypePicker"_s)) && picker->isVisible());
        const QObject *palette = picker->property("palette").value<QObject *>();
        QVERIFY(palette);
        // Text and background of the hovered row are taken from these two palette colours; equal
        // values would make the row unreadable.
        QVERIFY(palette->property("highlightedText").value<QColor>() != palette->property("light").value<QColor>());
        // The popup is known here only as a QObject, so it is opened by method name. The call
        // returns false if there is no such method.
        QVERIFY(QMetaObject::invokeMethod(picker->property("popup").value<QObject *>(), "open"));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = findItem(window.contentItem(), u"channelTypeList"_s)) && list->height() > 0);
        // The content must be taller than the visible list, or there would be nothing to scroll
        // and the flick below would prove nothing.
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        // Shorter than its rows and free to scroll, as the wheel needs; a flick reaches the last type.
        QVERIFY(list->property("interactive").toBool());
        // A negative vertical velocity, in pixels per second, moves the content up and so heads
        // for the end of the list.
        QVERIFY(QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -4000)));
        // At the end the scroll position plus the visible height equals the content height: a list
        // 300 high with 500 of rows rests at 200. The comparison is polled because the flick takes
        // time to slow down.
        QTRY_COMPARE(list->property("contentY").toReal() + list->height(), list->property("contentHeight").toReal());
    }

    void withoutACoreNothingSucceeds()
    {
        DashboardHarness h;
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01});
        ChannelsPageViewModel &channelsPage = *h.buildPages().channelsPage();
        QCoro::waitFor(channelsPage.addChannel(u"telegram"_s, u"t"_s, u"default"_s, QString()));
        QVERIFY(h.vm().showError());
        QVERIFY(!h.vm().showSuccess());
        QVERIFY(!h.vm().isPerformingAction());
    }
};

// These tests open windows, so they need a full GUI application object and not just a core one.
QTEST_MAIN(tst_ChannelsEndToEnd)
#include "tst_ChannelsEndToEnd.moc"
