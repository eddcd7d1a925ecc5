/*
 * Drives AddChannelDraft through a host played by the test, and checks ChannelType and
 * ChannelRowPresentation directly. The draft reaches plugins, installs and adds through the
 * callbacks of Host::operations(); all but the plugin lookup note their call in one ordered list,
 * which the tests compare. Most tests first run present() to its end, because a plugin counts as
 * missing only after the first reload. They then choose the type before filling the fields, since
 * a change of type empties them. Tasks are run with QCoro::waitFor, and where a test needs to look
 * at the draft midway it holds the reload open.
 */
#include "Features/Channels/Models/ChannelRowPresentation.h"
#include "Features/Channels/Models/ChannelType.h"
#include "Features/Channels/ViewModels/AddChannelDraft.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Test tables carry their values in QVariant, so addColumn and QFETCH need PluginInfo as a
// metatype. The macro has to stand outside any namespace and ahead of its first use in a table.
Q_DECLARE_METATYPE(PluginInfo)

namespace {

// Without a channel the plugin's id is used for it, so plugin("telegram") has "telegram" in both
// fields while channelIds stays empty.
PluginInfo plugin(const QString &pluginId, const QString &channel = {}, const QStringList &channelIds = {})
{
    PluginInfo info;
    info.pluginId = pluginId;
    info.channel = channel.isEmpty() ? pluginId : channel;
    info.channelIds = channelIds;
    return info;
}

// The sheet's host, played by the test: installed plugins, a reload it can
// hold open, and a record of what was installed, added and reset.
struct Host : QObject
{
    Q_OBJECT

public:
    QList<PluginInfo> plugins;
    // Replaces the whole of plugins when either installer runs. A plugin that should still be
    // there after the install has to be listed here again.
    QList<PluginInfo> pluginsAfterInstall;
    // Read once, when a reload starts. Set it before the call that reloads; a change afterwards
    // does not affect a reload already waiting.
    bool holdReload = false;
    // Kept in call order, with the arguments joined into the text. Tests clear it after the
    // set-up, because opening the sheet already records a "load".
    QStringList calls;

    // A signal is not remembered: this releases only a reload that is already waiting. Emitted too
    // early it is lost, and the reload would wait for good.
    void finishReload() { Q_EMIT reloadReleased(); }

    // The callbacks hold a pointer to this Host, so it has to outlive the returned operations and
    // whatever task they started.
    AddChannelOperations operations()
    {
        AddChannelOperations ops;
        // Records the call before it waits, so a held reload already shows in calls. With
        // holdReload off it finishes without ever suspending.
        ops.loadPlugins = [this]() -> QCoro::Task<> {
            calls.append(u"load"_s);
            if (holdReload)
                co_await qCoro(this, &Host::reloadReleased);
        };
        // Hands out a copy of the list as it is at that moment, so the effect of an install shows
        // on the next read.
        ops.installedPlugins = [this] { return plugins; };
        // The list changes before the task ends, so a reload that follows the install finds the
        // new plugins. The co_return is what makes a body without co_await a coroutine.
        ops.installPlugin = [this](QString spec) -> QCoro::Task<> {
            calls.append(u"install "_s + spec);
            plugins = pluginsAfterInstall;
            co_return;
        };
        ops.installWeixinPlugin = [this]() -> QCoro::Task<> {
            calls.append(u"install weixin"_s);
            plugins = pluginsAfterInstall;
            co_return;
        };
        // The bars make blanks and empty values visible: token " t ", account "  work " and no
        // name give "token|telegram| t |  work |", where the last bar is followed by the empty
        // name.
        ops.addTokenChannel = [this](QString type, QString token, QString account, QString name) -> QCoro::Task<> {
            calls.append(QStringList{u"token"_s, type, token, account, name}.join(u'|'));
            co_return;
        };
        ops.addAppKeyChannel = [this](QString type, QString key, QString secret, QString account,
                                      QString name) -> QCoro::Task<> {
            calls.append(QStringList{u"appkey"_s, type, key, secret, account, name}.join(u'|'));
            co_return;
        };
        // A plain function rather than a task, so the reset is in calls as soon as the setter that
        // caused it returns.
        ops.resetWeixinLogin = [this] { calls.append(u"reset weixin"_s); };
        return ops;
    }

Q_SIGNALS:
    void reloadReleased();
};

// One draft with its own host, made anew in each test so that no state passes from one to the
// next. It is not opened here; the test decides when present() runs.
struct Sheet
{
    explicit Sheet(QList<PluginInfo> installed = {})
    {
        host.plugins = std::move(installed);
        draft = std::make_unique<AddChannelDraft>(host.operations());
    }
    // Declared before draft, so it is destroyed after it. In the other order the draft's callbacks
    // would point at a dead host while the draft is torn down.
    Host host;
    std::unique_ptr<AddChannelDraft> draft;
};

} // namespace

// The add-channel sheet's rules: which plugin serves a type, when Add is
// enabled, what a change of type resets, the plugin install and the add.
class tst_AddChannelRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pluginMatchesChannel_data()
    {
        QTest::addColumn<PluginInfo>("plugin");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("matches");

        // Only the channel id can match here, as neither "tg-bridge" nor "Bridge" holds
        // "telegram". "Telegram " matches once the case and the trailing blank are ignored.
        QTest::newRow("channel id in capitals with a blank") << plugin(u"tg-bridge"_s, u"Bridge"_s, {u"Telegram "_s})
                                                             << u"telegram"_s << true;
        QTest::newRow("scoped id contains the type") << plugin(u"@acme/slack-extra"_s) << u"slack"_s << true;
        // The match looks for the alias anywhere in the text, without regard to word borders:
        // "pipe" + "line" holds "line".
        QTest::newRow("anything holding line serves line") << plugin(u"pipeline-tools"_s) << u"line"_s << true;
        QTest::newRow("dingtalk connector serves dingtalk") << plugin(u"dingtalk-connector"_s) << u"dingtalk"_s
                                                            << true;
        QTest::newRow("orvane-weixin serves weixin") << plugin(u"orvane-weixin"_s) << u"weixin"_s << true;
        QTest::newRow("another channel") << plugin(u"telegram"_s, {}, {u"telegram"_s}) << u"discord"_s << false;
    }

    void pluginMatchesChannel()
    {
        QFETCH(PluginInfo, plugin);
        QFETCH(QString, type);
        QFETCH(bool, matches);
        // The aliases come from the type's own entry, so a row checks that table along with the
        // matching.
        QCOMPARE(ChannelType::pluginMatchesChannel(plugin, ChannelType::withId(type).pluginAliases), matches);
        // With no aliases nothing matches, not even the plugins that served their type in the line
        // above.
        QVERIFY(!ChannelType::pluginMatchesChannel(plugin, {}));
    }

    void canAdd_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("appKey");
        QTest::addColumn<QString>("appSecret");
        QTest::addColumn<QString>("accountId");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("canAdd");

        QTest::newRow("token typed") << u"telegram"_s << u"t"_s << QString() << QString() << u"default"_s << false << true;
        // Spaces and tabs around a token do not count, so " \t " is as good as empty. A line break
        // does count, as the next row shows.
        QTest::newRow("token of blanks") << u"telegram"_s << u" \t "_s << QString() << QString() << u"default"_s << false
                                         << false;
        QTest::newRow("a line break counts as typed") << u"telegram"_s << u"\n"_s << QString() << QString()
                                                      << u"default"_s << false << true;
        // The account is judged differently from the token: line breaks are dropped too, so " \n "
        // is empty and Add stays off although a token is there.
        QTest::newRow("account of blanks and line breaks") << u"telegram"_s << u"t"_s << QString() << QString()
                                                           << u" \n "_s << false << false;
        QTest::newRow("window busy") << u"telegram"_s << u"t"_s << QString() << QString() << u"default"_s << true
                                     << false;
        QTest::newRow("feishu with key and secret") << u"feishu"_s << QString() << u"k"_s << u"s"_s << u"work"_s
                                                    << false << true;
        // Two things are pinned here: a secret of blanks is empty, and a typed token does not
        // stand in for it with a type that uses key and secret.
        QTest::newRow("feishu without secret") << u"feishu"_s << u"t"_s << u"k"_s << u"  "_s << u"work"_s << false
                                               << false;
        // Every field is filled and the plugin is installed, so the type alone keeps Add off.
        QTest::newRow("weixin never") << u"weixin"_s << u"t"_s << u"k"_s << u"s"_s << u"default"_s << false << false;
        // Token and account would do for Add; what is lacking is a discord plugin among the three
        // that canAdd() installs.
        QTest::newRow("missing plugin") << u"discord"_s << u"t"_s << QString() << QString() << u"default"_s << false
                                        << false;
    }

    void canAdd()
    {
        QFETCH(QString, type);
        QFETCH(QString, token);
        QFETCH(QString, appKey);
        QFETCH(QString, appSecret);
        QFETCH(QString, accountId);
        QFETCH(bool, busy);
        QFETCH(bool, canAdd);
        Sheet sheet({plugin(u"telegram"_s), plugin(u"feishu"_s), plugin(u"orvane-weixin"_s)});
        // Opening has to finish before the fields are set: it loads the plugins, and it also puts
        // the fields back to their defaults.
        QCoro::waitFor(sheet.draft->present());
        // Has to come before the setters below, because a change of type would empty what they put
        // in.
        sheet.draft->setSelectedChannel(type);
        sheet.draft->setToken(token);
        sheet.draft->setAppKey(appKey);
        sheet.draft->setAppSecret(appSecret);
        sheet.draft->setAccountId(accountId);
        sheet.draft->setPerformingAction(busy);
        QCOMPARE(sheet.draft->canAdd(), canAdd);
    }

    // Until the first reload ends nothing is missing: Add follows the token alone.
    void beforeTheReloadNoPluginIsMissing()
    {
        Sheet sheet;
        sheet.host.holdReload = true;
        // The task starts at once and runs as far as the held reload before present() returns, so
        // the checks below see the sheet open with its plugins still unknown.
        auto presenting = sheet.draft->present();
        QVERIFY(sheet.draft->isPresented());
        QVERIFY(sheet.draft->isPluginInstalled());
        sheet.draft->setToken(u"t"_s);
        QVERIFY(sheet.draft->canAdd());
        // Released before the wait: once waitFor is running, nothing in this test would be left to
        // end the reload. The task is moved because it cannot be copied.
        sheet.host.finishReload();
        QCoro::waitFor(std::move(presenting));
        QVERIFY(!sheet.draft->isPluginInstalled());
        // The token is still "t"; Add went off only because the finished reload found no plugin.
        QVERIFY(!sheet.draft->canAdd());
    }

    void aChangeOfTypeEmptiesTheFieldsAndResetsTheLogin()
    {
        Sheet sheet;
        QCoro::waitFor(sheet.draft->present());
        sheet.draft->setSelectedChannel(u"dingtalk"_s);
        sheet.draft->setAppKey(u"k"_s);
        sheet.draft->setAppSecret(u"s"_s);
        sheet.draft->setAccountId(u"work"_s);
        sheet.draft->setDisplayName(u"Ops"_s);
        // Drops the calls made by the opening and by the first change of type, so that the next
        // change is counted alone.
        sheet.host.calls.clear();

        sheet.draft->setSelectedChannel(u"feishu"_s);
        QCOMPARE(sheet.draft->appKey(), QString());
        QCOMPARE(sheet.draft->appSecret(), QString());
        QCOMPARE(sheet.draft->displayName(), QString());
        QCOMPARE(sheet.draft->accountId(), u"default"_s);
        // The login is reset exactly once, although neither dingtalk nor feishu is weixin. A
        // change of type does not reload the plugins either, or "load" would be listed.
        QCOMPARE(sheet.host.calls, QStringList{u"reset weixin"_s});

        sheet.draft->setAccountId(u"work"_s);
        // Choosing the type already selected is no change: the account stays "work" and no second
        // reset is recorded.
        sheet.draft->setSelectedChannel(u"feishu"_s);
        QCOMPARE(sheet.draft->accountId(), u"work"_s);
        QCOMPARE(sheet.host.calls.size(), 1);
    }

    void theInstallUsesTheTypesOwnWay_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("installCall");
        QTest::addColumn<PluginInfo>("installed");
        // The package asked for and the plugin that arrives have different names; the type is
        // served because "dingtalk-connector" holds "dingtalk".
        QTest::newRow("dingtalk by its package") << u"dingtalk"_s << u"install @orvane-china/dingtalk"_s
                                                 << plugin(u"dingtalk-connector"_s);
        QTest::newRow("weixin by its installer") << u"weixin"_s << u"install weixin"_s << plugin(u"orvane-weixin"_s);
    }

    void theInstallUsesTheTypesOwnWay()
    {
        QFETCH(QString, type);
        QFETCH(QString, installCall);
        QFETCH(PluginInfo, installed);
        Sheet sheet;
        // Telegram is listed too, so the host already has its plugin when the test switches to
        // that type in the middle of the install.
        sheet.host.pluginsAfterInstall = {installed, plugin(u"telegram"_s)};
        QCoro::waitFor(sheet.draft->present());
        sheet.draft->setSelectedChannel(type);
        QVERIFY(!sheet.draft->isPluginInstalled());
        QVERIFY(sheet.draft->hasInstallSpec());
        sheet.host.calls.clear();

        // Set only now, since the reload of present() had to finish. The one held here is the
        // reload after the install.
        sheet.host.holdReload = true;
        // Runs through the host's install and stops at the held reload, which leaves the draft in
        // its installing state for the checks that follow.
        auto installing = sheet.draft->installRequiredPlugin();
        QVERIFY(sheet.draft->installingRequiredPlugin());
        // Another type while it runs: the install goes on and Add stays off.
        sheet.draft->setSelectedChannel(u"telegram"_s);
        sheet.draft->setToken(u"t"_s);
        QVERIFY(!sheet.draft->canAdd());
        // Back to the type being installed, so that the last check asks about its plugin and not
        // about telegram's.
        sheet.draft->setSelectedChannel(type);
        sheet.host.finishReload();
        QCoro::waitFor(std::move(installing));
        // The first call since the clear: the install comes before the reload and before the login
        // resets caused by the two changes of type.
        QCOMPARE(sheet.host.calls.first(), installCall);
        QVERIFY(!sheet.draft->installingRequiredPlugin());
        QVERIFY(sheet.draft->isPluginInstalled());
    }

    // A type without a package offers no install.
    void aTypeWithoutAPackageInstallsNothing()
    {
        Sheet sheet;
        QCoro::waitFor(sheet.draft->present());
        QVERIFY(!sheet.draft->isPluginInstalled());
        QVERIFY(!sheet.draft->hasInstallSpec());
        sheet.host.calls.clear();
        QCoro::waitFor(sheet.draft->installRequiredPlugin());
        // The call does nothing at all for telegram, the type selected on opening: no install is
        // recorded, and no reload either.
        QVERIFY(sheet.host.calls.isEmpty());
        QVERIFY(!sheet.draft->installingRequiredPlugin());
    }

    void addHandsOnTheValuesAsTypedAndCloses_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("call");
        QTest::newRow("token") << u"telegram"_s << u"token|telegram| t |  work |"_s;
        // The token is set in this row too, but a type with key and secret hands on only those.
        // The account keeps its blanks, although canAdd() ignores them when judging it.
        QTest::newRow("app key") << u"dingtalk"_s << u"appkey|dingtalk|k|s|  work |"_s;
    }

    void addHandsOnTheValuesAsTypedAndCloses()
    {
        QFETCH(QString, type);
        QFETCH(QString, call);
        Sheet sheet({plugin(u"telegram"_s), plugin(u"dingtalk-connector"_s)});
        QCoro::waitFor(sheet.draft->present());
        sheet.draft->setSelectedChannel(type);
        sheet.draft->setToken(u" t "_s);
        sheet.draft->setAppKey(u"k"_s);
        sheet.draft->setAppSecret(u"s"_s);
        sheet.draft->setAccountId(u"  work "_s);
        sheet.host.calls.clear();
        QCoro::waitFor(sheet.draft->add());
        // The whole list is compared, so a reload or a login reset on the way to closing would
        // fail the test.
        QCOMPARE(sheet.host.calls, QStringList{call});
        QVERIFY(!sheet.draft->isPresented());

        // The next opening starts afresh.
        QCoro::waitFor(sheet.draft->present());
        // In the dingtalk row this shows the type going back to telegram. The key was set in both
        // rows, so its check below has something to clear each time.
        QCOMPARE(sheet.draft->selectedChannel(), u"telegram"_s);
        QCOMPARE(sheet.draft->accountId(), u"default"_s);
        QCOMPARE(sheet.draft->appKey(), QString());
    }

    void rowPresentation_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("error"); // "-" for none
        QTest::addColumn<int>("color");
        QTest::addColumn<bool>("errorTag");
        QTest::newRow("linked") << true << true << u"-"_s << int(ChannelStatusColor::Green) << false;
        QTest::newRow("configured, not linked") << true << false << u"-"_s << int(ChannelStatusColor::Yellow) << false;
        // Not being configured outweighs being linked, hence orange and not green.
        QTest::newRow("not configured") << false << true << u"-"_s << int(ChannelStatusColor::Orange) << false;
        QTest::newRow("linked with an error") << true << true << u" token rejected"_s << int(ChannelStatusColor::Red)
                                              << true;
        // The color and the tag are decided apart: the error still turns the row red, but its text
        // says no more than the "not configured" tag does, so it gets no tag of its own.
        QTest::newRow("error that only repeats a tag") << false << false << u"not configured"_s
                                                       << int(ChannelStatusColor::Red) << false;
    }

    void rowPresentation()
    {
        QFETCH(bool, configured);
        QFETCH(bool, linked);
        QFETCH(QString, error);
        QFETCH(int, color);
        QFETCH(bool, errorTag);
        ChannelInfo channel;
        channel.configured = configured;
        channel.linked = linked;
        // "-" leaves the error untouched, which keeps "no error" distinct from setting an empty
        // text.
        if (error != u"-"_s)
            channel.error = error;
        QCOMPARE(int(ChannelRowPresentation::statusColor(channel)), color);
        QCOMPARE(ChannelRowPresentation::showsErrorTag(channel), errorTag);
    }

    void iconsByLowerCasedName()
    {
        QCOMPARE(ChannelRowPresentation::iconName(u"Telegram"_s), u"paperplane.fill"_s);
        QCOMPARE(ChannelRowPresentation::iconName(u"Google Chat"_s), ChannelRowPresentation::iconName(u"googlechat"_s));
        QCOMPARE(ChannelRowPresentation::iconName(u"bluebubbles"_s), u"bubble.left.and.bubble.right"_s);
        // The letter after a hyphen is raised as well, not just the first of the name.
        QCOMPARE(ChannelType::capitalised(u"nextcloud-talk"_s), u"Nextcloud-Talk"_s);
        // Pins the number of types, so adding or removing one means changing it here.
        QCOMPARE(ChannelType::all().size(), 21);
    }
};

// Gives the tests a core application without a GUI; QCoro::waitFor needs its event loop. The moc
// file is included below because the classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(tst_AddChannelRules)
#include "tst_AddChannelRules.moc"
