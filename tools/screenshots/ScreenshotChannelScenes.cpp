/*
 * Fills the core's configuration with a set of channel accounts and then shows the channels page,
 * alone or with the add sheet over it. The configuration is written after the core is installed,
 * since it is merged into the core's own file, and before sign-in. The Weixin scene also installs
 * a plugin through the core's command line before the page opens. Each step returns a result, and
 * the first failure is passed on unchanged as the result of the scene.
 */
#include "ScreenshotChannelScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Channels/ViewModels/AddChannelDraft.h"
#include "Features/Channels/ViewModels/ChannelListViewModel.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"
#include "Features/Channels/ViewModels/WeixinChannelViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ScreenshotChannelScenes {
namespace {

using Result = ScreenshotStage::Result;

// Slack is enabled with no credentials, which makes it the half-configured one. Telegram holds a
// token of its own and a nested account, "work", so one channel yields two accounts. The keys are
// the ones the core's configuration uses, as this object is inserted there as it stands.
const char *channelsFixture = R"({
    "telegram": {"enabled": true, "token": "123:abc", "name": "Support bot",
                 "accounts": {"work": {"enabled": true, "token": "456:def"}}},
    "discord": {"enabled": true, "token": "d-token"},
    "feishu": {"enabled": true, "appId": "cli_a1", "appSecret": "s1"},
    "slack": {"enabled": true},
    "dingtalk": {"enabled": true, "clientId": "ding1", "clientSecret": "s2"}
})";

// The channels go straight into the core's configuration; one account is
// told to report a rejected token.
Result writeChannels()
{
    // Reads the existing configuration first, so that just its "channels" entry is replaced and
    // the other settings survive.
    const QString configPath = HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"));
    QJsonObject config = AtomicJsonFile::read(configPath).object();
    config.insert(QStringLiteral("channels"), QJsonDocument::fromJson(channelsFixture).object());
    if (auto written = AtomicJsonFile::write(configPath, config, AtomicJsonFile::Mode::FollowLinks); !written)
        return std::unexpected(written.error());
    // The key joins channel and account with a slash and has to match the fixture: "telegram/work"
    // is the "work" account under "telegram".
    const QJsonObject hook{{QStringLiteral("telegram/work"),
                            QJsonObject{{QStringLiteral("error"), QStringLiteral("token rejected")}}}};
    if (auto written = AtomicJsonFile::write(HomeDirectory::orvaneFilePath(QStringLiteral("standin/channels.json")),
                                             hook, AtomicJsonFile::Mode::FollowLinks);
        !written)
        return std::unexpected(written.error());
    return Result{};
}

// The command sends its error output to standard output, so the failure text built below can
// include what the core printed. Where there is no output, that part of the text is empty.
QCoro::Task<Result> installWeixinPlugin(ScreenshotStage &stage)
{
    OrvaneService *service = stage.app()->services()->orvaneService();
    auto installing = service->runCommandDetailed(
        QStringLiteral("orvane plugins install '@tencent-weixin/orvane-weixin' 2>&1"), 60);
    const ShellResult installed = co_await std::move(installing);
    if (!installed.succeeded())
        co_return std::unexpected(QStringLiteral("the stand-in core did not install the Weixin plugin: %1")
                                      .arg(installed.output.value_or(QString())));
    co_return Result{};
}

// Waits twice: for a first row to exist, then for loading to end. A row alone could appear while
// the list is still loading, and the flag alone does not show that a row was built.
QCoro::Task<Result> showPage(ScreenshotStage &stage)
{
    auto showing = stage.signInToDashboard();
    const Result shown = co_await std::move(showing);
    if (!shown)
        co_return shown;
    stage.app()->services()->dashboardViewModel()->selectTab(DashboardTab::Channels);
    auto listing = stage.waitForItem(QStringLiteral("channelRow"));
    const Result listed = co_await std::move(listing);
    if (!listed)
        co_return listed;
    ChannelListViewModel *channels = stage.app()->services()->dashboardPages()->channelsPage()->channels();
    co_return co_await stage.waitUntil([channels] { return !channels->isLoadingChannels(); },
                                       QStringLiteral("the channel list to load"));
}

// The type is taken by value because this coroutine suspends before using it, and a reference to
// the caller's temporary string might not last that long. The channel is selected after present()
// has finished, so nothing done while presenting can replace the choice.
QCoro::Task<Result> openSheet(ScreenshotStage &stage, QString type)
{
    AddChannelDraft *draft = stage.app()->services()->dashboardPages()->channelsPage()->addChannelDraft();
    auto presenting = draft->present();
    co_await std::move(presenting);
    draft->setSelectedChannel(type);
    co_return co_await stage.waitForItem(QStringLiteral("channelTypePicker"));
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    if (const Result written = writeChannels(); !written)
        co_return written;
    // The variable is set before the plugin command and the login run, so processes started from
    // here on inherit it. It stays set for the rest of the run.
    if (scene == Scene::WeixinQr) {
        // The code stays up until the picture is taken.
        qputenv("ORVANE_STANDIN_WEIXIN_AUTOSCAN_MS", "-1");
        auto installing = installWeixinPlugin(stage);
        const Result plugin = co_await std::move(installing);
        if (!plugin)
            co_return plugin;
    }
    auto showing = showPage(stage);
    const Result shown = co_await std::move(showing);
    if (!shown || scene == Scene::Channels)
        co_return shown;

    // DingTalk has credentials in the fixture but no plugin is installed for it here, so the sheet
    // ends up offering the install button, and that button is what the scene waits for.
    if (scene == Scene::AddSheet) {
        auto opening = openSheet(stage, QStringLiteral("dingtalk"));
        const Result opened = co_await std::move(opening);
        if (!opened)
            co_return opened;
        AddChannelDraft *draft = stage.app()->services()->dashboardPages()->channelsPage()->addChannelDraft();
        draft->setAccountId(QStringLiteral("ops"));
        draft->setAppKey(QStringLiteral("dingxxxxxxxx"));
        co_return co_await stage.waitForItem(QStringLiteral("installPluginButton"));
    }

    // Only WeixinQr gets this far, as the other two scenes have returned. Its plugin was installed
    // before the page was shown.
    auto opening = openSheet(stage, QStringLiteral("weixin"));
    const Result opened = co_await std::move(opening);
    if (!opened)
        co_return opened;
    WeixinChannelViewModel *weixin = stage.app()->services()->dashboardPages()->channelsPage()->weixin();
    // The login call hands back nothing to await, so its progress is followed by polling for the
    // code's image, with a limit of 30 seconds given for this wait.
    weixin->loginWeixinChannel();
    co_return co_await stage.waitUntil([weixin] { return weixin->hasQrImage(); },
                                       QStringLiteral("the Weixin login code"), std::chrono::seconds(30));
}

// These lambdas capture nothing and simply hand on the task from reach, so the stage is the one
// object that must outlive it.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("channels"),
                 QStringLiteral("Channels page: linked, half-configured and failing accounts with their tags"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Channels); });
    registry.add(QStringLiteral("channels-add"),
                 QStringLiteral("Channels page: the add-channel sheet for DingTalk, its plugin missing, with Install"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::AddSheet); });
    registry.add(QStringLiteral("channels-weixin"),
                 QStringLiteral("Channels page: the add-channel sheet showing the Weixin login code"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::WeixinQr); });
}

} // namespace ScreenshotChannelScenes
