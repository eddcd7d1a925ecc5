#include "App/ScreenshotScreens.h"

#include "App/AppServices.h"
#include "Core/Auth/AccountApi.h"
#include "Core/Update/AppUpdater.h"
#include "Core/Update/LocaleAwareFeedDelegate.h"
#include "Core/Update/UpdaterController.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QQuickItem>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

using Result = ScreenshotStage::Result;
using UninstallOutcome = ScreenshotStage::UninstallOutcome;

namespace {

QCoro::Task<Result> uninstallFromReadyScreen(ScreenshotStage &stage, UninstallOutcome outcome)
{
    const Result ready = co_await stage.reachInitialScreen(true);
    if (!ready)
        co_return ready;
    co_return co_await stage.uninstallFromInitialScreen(outcome);
}

enum class SidebarScene { Lists, Rename, Search };

ChatSession sidebarChat(const QString &agentId, const QString &title, qint64 minutesAgo, bool pinned = false)
{
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = agentId;
    chat.title = title;
    chat.updatedAt = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    chat.createdAt = chat.updatedAt;
    chat.isPinned = pinned;
    for (qint64 i = 0; i < 2 + minutesAgo % 7; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = title;
        chat.messages.append(message);
    }
    return chat;
}

// Agents with pinned and dated chats, so that every kind of row shows.
QString seedSidebar(DashboardViewModel &dashboard)
{
    dashboard.sessionState()->setAvailableAgents({
        {QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}},
        {QStringLiteral("writer"), QStringLiteral("Writer"), {}, {}, {}, {}},
        {QStringLiteral("researcher"), QStringLiteral("Researcher"), {}, {}, {}, {}},
    });
    const QList<ChatSession> chats{
        sidebarChat(QStringLiteral("main"), QStringLiteral("Q3 planning notes"), 0),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Release checklist"), 42, true),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Gateway restart loop"), 3 * 60),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Weekly report draft"), 26 * 60),
        sidebarChat(QStringLiteral("main"), {}, 3 * 24 * 60),
        sidebarChat(QStringLiteral("main"), QStringLiteral("Trip itinerary for the spring offsite in Hangzhou"), 12 * 24 * 60),
        sidebarChat(QStringLiteral("writer"), QStringLiteral("Blog post: local agents"), 8, true),
        sidebarChat(QStringLiteral("writer"), QStringLiteral("Newsletter intro"), 5 * 24 * 60),
        sidebarChat(QStringLiteral("researcher"), QStringLiteral("Paper summary"), 2 * 24 * 60),
    };
    // Screens share one home folder: the chats are added once.
    if (dashboard.chatSessionStore()->index().isEmpty()) {
        for (const ChatSession &chat : chats)
            dashboard.chatSessionStore()->saveSession(chat);
    }
    dashboard.chatSessionStore()->waitForPendingWrites();
    const QList<ChatSessionMetadata> index = dashboard.chatSessionStore()->index();
    const auto titled = [&](const QString &title) {
        const auto found = std::find_if(index.cbegin(), index.cend(), [&](const ChatSessionMetadata &entry) { return entry.title == title; });
        return found == index.cend() ? QUuid() : found->id;
    };
    dashboard.switchSession(titled(QStringLiteral("Q3 planning notes")), QStringLiteral("main"));
    dashboard.selectTab(DashboardTab::Chat);
    return titled(QStringLiteral("Weekly report draft")).toString(QUuid::WithoutBraces).toUpper();
}

QCoro::Task<Result> showSidebar(ScreenshotStage &stage, SidebarScene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    const Result signedIn = co_await stage.signIn();
    if (!signedIn)
        co_return signedIn;
    const Result dashboardShown = co_await stage.waitForRoute(MainContentRouter::Dashboard);
    if (!dashboardShown)
        co_return dashboardShown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const QString renamedId = seedSidebar(*dashboard);
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.Features.Dashboard\n"
                                                         "SidebarView { width: 280; height: parent ? parent.height : 0 }\n"),
                                       {{QStringLiteral("dashboard"), QVariant::fromValue(dashboard)}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QObject *actions = (*sheet)->property("actions").value<QObject *>();
    if (scene == SidebarScene::Rename)
        QMetaObject::invokeMethod(actions, "requestRenameSession", Q_ARG(QString, renamedId),
                                  Q_ARG(QString, QStringLiteral("Weekly report draft")));
    if (scene == SidebarScene::Search)
        QMetaObject::invokeMethod(actions, "openGlobalSessionSearch");
    QQuickItem *sheetItem = *sheet;
    co_return co_await stage.waitUntil([sheetItem] { return sheetItem->height() > 0; },
                                       QStringLiteral("the sidebar to be laid out"));
}

enum class UpdateScene { Available, Downloading, Failed };

constexpr qint64 updateArchiveSize = 38 * 1024 * 1024;

// A signing key of the screenshot run's own, as PEM for the stand-in service.
QByteArray screenshotSigningKeyPem()
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

// The stand-in feed offers 1.1.0 with notes and an archive from the private
// home. Only the running download is signed: the refused one has no signature.
QCoro::Task<Result> serveUpdateFeed(UpdateScene scene)
{
    const QString archives = HomeDirectory::filePath(QStringLiteral("screenshot-update-archives"));
    QFile archive(QDir(archives).filePath(QStringLiteral("zorvath-1.1.0-linux-x64.tar.gz")));
    if (!QDir().mkpath(archives) || !archive.open(QIODevice::WriteOnly) || !archive.resize(updateArchiveSize))
        co_return std::unexpected(QStringLiteral("could not write the update archive fixture"));
    archive.close();
    const QString keyPath = QDir(archives).filePath(QStringLiteral("signing-key.pem"));
    QFile key(keyPath);
    if (scene == UpdateScene::Downloading && !(key.open(QIODevice::WriteOnly) && key.write(screenshotSigningKeyPem()) > 0))
        co_return std::unexpected(QStringLiteral("could not write the update signing key fixture"));
    key.close();
    const QJsonObject config{
        {QStringLiteral("latestAppVersion"), QStringLiteral("1.1.0")},
        {QStringLiteral("latestAppNotes"),
         QStringLiteral("What's new in 1.1.0\n\n"
                        "• Chats open twice as fast on large sessions.\n"
                        "• The gateway restarts by itself after the machine wakes.\n"
                        "• Clearer messages when a provider key is blocked.\n"
                        "• Model lists refresh without restarting the gateway.\n"
                        "• Fixes for long file names in the outputs browser.")},
        {QStringLiteral("updateArchivesDir"), archives},
        {QStringLiteral("updateSigningKeyPath"), scene == UpdateScene::Downloading ? QJsonValue(keyPath) : QJsonValue()},
        {QStringLiteral("updateDownloadStallAfterBytes"),
         scene == UpdateScene::Downloading ? QJsonValue(updateArchiveSize * 42 / 100) : QJsonValue()},
    };
    const std::optional<QUrl> url = AccountApi::endpoint(QStringLiteral("/__dev/config"));
    if (!url)
        co_return std::unexpected(QStringLiteral("no usable hosted service address"));
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    auto sending = AccountApi::send(request, "POST", QJsonDocument(config).toJson(QJsonDocument::Compact));
    const AccountApi::Reply reply = co_await sending;
    if (reply.status != 200)
        co_return std::unexpected(QStringLiteral("the hosted service refused the update feed fixture (%1)").arg(reply.status));
    co_return Result{};
}

// The updater's view over the window, driven by a controller of its own
// against the stand-in feed.
QCoro::Task<Result> showUpdater(ScreenshotStage &stage, UpdateScene scene)
{
    auto serving = serveUpdateFeed(scene);
    const Result served = co_await serving;
    if (!served)
        co_return served;
    auto *delegate = new LocaleAwareFeedDelegate();
    auto *controller = new UpdaterController(delegate, AppUpdater::currentVersion());
    delegate->setParent(controller);
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.Core.Update\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Update\n"
                                                         "Rectangle {\n"
                                                         "    id: backdrop\n"
                                                         "    required property UpdaterController controller\n"
                                                         "    width: parent ? parent.width : 0\n"
                                                         "    height: parent ? parent.height : 0\n"
                                                         "    color: AppAppearance.fixedBlack(0.35)\n"
                                                         "    UpdaterView {\n"
                                                         "        anchors.centerIn: parent\n"
                                                         "        width: 520\n"
                                                         "        height: 400\n"
                                                         "        border.color: AppAppearance.separatorColor\n"
                                                         "        radius: Units.radiusL\n"
                                                         "        controller: backdrop.controller\n"
                                                         "    }\n"
                                                         "}\n"),
                                       {{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    if (!sheet) {
        delete controller;
        co_return std::unexpected(sheet.error());
    }
    controller->setParent(*sheet);
    controller->startUpdater();
    controller->checkForUpdates();
    const Result available = co_await stage.waitUntil(
        [controller] { return controller->phase() == UpdaterController::Phase::UpdateAvailable; },
        QStringLiteral("the updater to find 1.1.0"));
    if (!available || scene == UpdateScene::Available)
        co_return available;
    controller->downloadUpdate();
    if (scene == UpdateScene::Downloading)
        co_return co_await stage.waitUntil([controller] { return controller->receivedBytes() >= double(updateArchiveSize * 42 / 100); },
                                           QStringLiteral("the update download to reach 42%"));
    co_return co_await stage.waitUntil([controller] { return controller->phase() == UpdaterController::Phase::Failed; },
                                       QStringLiteral("the unsigned update to be refused"));
}

QList<ScreenshotScreen> makeScreens()
{
    return {
        {QStringLiteral("startup-check"), QStringLiteral("Start-up check: signed in, the machine being probed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             stage.holdStartupCheck(true);
             const Result signedIn = co_await stage.signIn();
             if (!signedIn)
                 co_return signedIn;
             co_return co_await stage.waitForRoute(MainContentRouter::Checking);
         }},
        {QStringLiteral("sign-in"), QStringLiteral("Sign-in gate, signed out"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await stage.waitForAuthState(AuthState::Kind::NotLoggedIn);
         }},
        {QStringLiteral("sign-in-waiting"), QStringLiteral("Sign-in gate waiting for the browser"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.startSignIn(); }},
        {QStringLiteral("sign-in-error"), QStringLiteral("Sign-in gate after the login service failed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.failSignIn(); }},
        {QStringLiteral("initial"), QStringLiteral("Initial screen without a core: start the installation"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(false); }},
        {QStringLiteral("initial-ready"), QStringLiteral("Initial screen with a core: open the dashboard or uninstall"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(true); }},
        {QStringLiteral("initial-uninstalling"), QStringLiteral("Initial screen while the core is uninstalled"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::Hold);
         }},
        {QStringLiteral("initial-uninstalled"), QStringLiteral("Initial screen after the core was uninstalled"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::RemoveCore);
         }},
        {QStringLiteral("initial-uninstall-error"), QStringLiteral("Initial screen when the core is still there after uninstalling"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::KeepCore);
         }},
        {QStringLiteral("tray-popup"), QStringLiteral("Tray popup over the initial screen"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             const Result ready = co_await stage.reachInitialScreen(false);
             if (!ready)
                 co_return ready;
             co_return co_await stage.openTrayPopup();
         }},
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard: signed in with a core installed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             const Result installed = stage.installCore();
             if (!installed)
                 co_return installed;
             const Result signedIn = co_await stage.signIn();
             if (!signedIn)
                 co_return signedIn;
             co_return co_await stage.waitForRoute(MainContentRouter::Dashboard);
         }},
        {QStringLiteral("sidebar"), QStringLiteral("Sidebar: agents with pinned, dated and untitled chats"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Lists); }},
        {QStringLiteral("sidebar-rename"), QStringLiteral("Sidebar: the chat rename card"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Rename); }},
        {QStringLiteral("sidebar-search"), QStringLiteral("Sidebar: the global chat search with recent chats"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showSidebar(stage, SidebarScene::Search); }},
        {QStringLiteral("components"), QStringLiteral("Design-system components on one sheet"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showComponentSheet(); }},
        {QStringLiteral("chat-bubbles"),
         QStringLiteral("Chat bubbles: user and assistant, attachments, media, work status, activity rows, file chips"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showChatBubbleSheet(); }},
        {QStringLiteral("app-update-available"), QStringLiteral("App update: a newer version with its notes"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, UpdateScene::Available); }},
        {QStringLiteral("app-update-downloading"), QStringLiteral("App update: the archive downloading, with progress"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, UpdateScene::Downloading); }},
        {QStringLiteral("app-update-failed"), QStringLiteral("App update: an unsigned archive refused, with retry"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, UpdateScene::Failed); }},
    };
}

} // namespace

const QList<ScreenshotScreen> &ScreenshotScreens::all()
{
    static const QList<ScreenshotScreen> screens = makeScreens();
    return screens;
}

const ScreenshotScreen *ScreenshotScreens::find(const QString &name)
{
    for (const ScreenshotScreen &screen : all()) {
        if (screen.name == name)
            return &screen;
    }
    return nullptr;
}
