/*
 * Shows the updater's view in three states by setting up a feed and driving a real
 * UpdaterController against it. serveUpdateFeed() writes an archive, and for a running download a
 * signing key, and posts their paths with the release notes to the hosted service. showUpdater()
 * then puts the view on a sheet, checks for updates and, except for the available scene, starts
 * the download. The scene value decides both halves: it selects what the feed is told and which
 * controller state ends the wait. The feed must be configured before the controller checks it.
 */
#include "ScreenshotUpdateScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "Core/Auth/AccountApi.h"
#include "Core/Update/AppUpdater.h"
#include "Core/Update/LocaleAwareFeedDelegate.h"
#include "Core/Update/UpdaterController.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace ScreenshotUpdateScenes {

using Result = ScreenshotStage::Result;

namespace {

// 38 MiB, or 39845888 bytes. The stall point and the progress wait are both worked out from it as
// size * 42 / 100 = 16735272 in whole bytes; the two must stay equal, since a stall point below
// the awaited figure would leave the wait unmet.
constexpr qint64 updateArchiveSize = 38 * 1024 * 1024;

// A signing key of the screenshot run's own, as PEM for the stand-in service.
QByteArray screenshotSigningKeyPem()
{
    // Makes a new Ed25519 key on each call and writes it to a memory BIO, without a passphrase.
    // Both handles are owned by unique_ptrs with OpenSSL's own free functions, so the early return
    // releases them too. A failure gives an empty array, which the caller notices because writing
    // it yields no bytes.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // Copies the bytes out: data points into the BIO's own buffer, which is freed when this
    // function returns.
    return QByteArray(data, size);
}

} // namespace

// The stand-in feed offers 1.1.0 with notes and an archive from the private
// home. Only the running download is signed: the refused one has no signature.
QCoro::Task<Result> serveUpdateFeed(Scene scene)
{
    const QString archives = HomeDirectory::filePath(QStringLiteral("screenshot-update-archives"));
    QFile archive(QDir(archives).filePath(QStringLiteral("zorvath-1.1.0-linux-x64.tar.gz")));
    // The tests run in order, so the folder exists before the file is opened. resize() gives the
    // archive its full length without building 38 MiB in memory; its content plays no part in the
    // scenes.
    if (!QDir().mkpath(archives) || !archive.open(QIODevice::WriteOnly) || !archive.resize(updateArchiveSize))
        co_return std::unexpected(QStringLiteral("could not write the update archive fixture"));
    archive.close();
    const QString keyPath = QDir(archives).filePath(QStringLiteral("signing-key.pem"));
    QFile key(keyPath);
    // The key is made and written for the downloading scene alone, as the first operand stops the
    // rest for the others. Both files are closed before the request goes out, so buffered bytes
    // are on disk when the service is told the paths.
    if (scene == Scene::Downloading && !(key.open(QIODevice::WriteOnly) && key.write(screenshotSigningKeyPem()) > 0))
        co_return std::unexpected(QStringLiteral("could not write the update signing key fixture"));
    key.close();
    // For scenes other than the downloading one, the signing key and the stall point are sent as
    // explicit nulls instead of being left out. A null key path is what leaves the archive
    // unsigned, and a null stall point lets the download run on to its end.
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
        {QStringLiteral("updateSigningKeyPath"), scene == Scene::Downloading ? QJsonValue(keyPath) : QJsonValue()},
        {QStringLiteral("updateDownloadStallAfterBytes"),
         scene == Scene::Downloading ? QJsonValue(updateArchiveSize * 42 / 100) : QJsonValue()},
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

namespace {

// The updater's view over the window, driven by a controller of its own
// against the stand-in feed.
QCoro::Task<Result> showUpdater(ScreenshotStage &stage, Scene scene)
{
    auto serving = serveUpdateFeed(scene);
    const Result served = co_await serving;
    if (!served)
        co_return served;
    // Ownership moves in steps: the delegate belongs to the controller, and the controller has no
    // parent until the sheet exists. If the sheet fails, deleting the controller by hand takes the
    // delegate with it; otherwise both go away with the sheet.
    auto *delegate = new LocaleAwareFeedDelegate();
    auto *controller = new UpdaterController(delegate, AppUpdater::currentVersion());
    delegate->setParent(controller);
    // The controller arrives as a required property and is passed on as backdrop.controller. The
    // id is needed there, because a plain "controller" inside UpdaterView would name the view's
    // own property and bind it to itself.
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
                                                         "        height: implicitHeight\n"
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
    // The view is already on the sheet while the check runs, so it follows the controller to the
    // offered version. The available scene ends here, as does a failed wait.
    auto waitingForAvailable = stage.waitUntil(
        [controller] { return controller->phase() == UpdaterController::Phase::UpdateAvailable; },
        QStringLiteral("the updater to find 1.1.0"));
    const Result available = co_await std::move(waitingForAvailable);
    if (!available || scene == Scene::Available)
        co_return available;
    controller->downloadUpdate();
    if (scene == Scene::Downloading) {
        // The download stalls at this same byte count, so the progress holds still at 42% instead
        // of running on while the picture is taken.
        auto downloading = stage.waitUntil(
            [controller] { return controller->receivedBytes() >= double(updateArchiveSize * 42 / 100); },
            QStringLiteral("the update download to reach 42%"));
        co_return co_await std::move(downloading);
    }
    // With no signature configured for this scene, the finished download is refused, and the
    // Failed phase is the state to be shown.
    auto waiting = stage.waitUntil([controller] { return controller->phase() == UpdaterController::Phase::Failed; },
                                       QStringLiteral("the unsigned update to be refused"));
    co_return co_await std::move(waiting);
}

} // namespace

void registerScenes(ScreenshotSceneRegistry &registry)
{
    // These lambdas are coroutines themselves and await showUpdater(). They capture nothing, so
    // their frames need no closure to stay alive; the stage is held by reference and must outlive
    // the run of the scene.
    registry.add(QStringLiteral("app-update-available"), QStringLiteral("App update: a newer version with its notes"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, Scene::Available); });
    registry.add(QStringLiteral("app-update-downloading"), QStringLiteral("App update: the archive downloading, with progress"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, Scene::Downloading); });
    registry.add(QStringLiteral("app-update-failed"), QStringLiteral("App update: an unsigned archive refused, with retry"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showUpdater(stage, Scene::Failed); });
}

} // namespace ScreenshotUpdateScenes
