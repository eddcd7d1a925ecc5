/*
 * Drives the running app to a known screen for a screenshot and tells when that screen has
 * settled. reset() undoes what an earlier screen left; a scene then signs in, reaches the
 * dashboard or the initial screen, swaps in fixtures or places a sheet, and waits for stillness.
 * Steps act on the app's own services and view models and then poll a condition, and a timeout
 * comes back as an error text that callers pass up. The startup hold and the uninstall outcome are
 * shared with tasks the app starts itself, which wake on holdsChanged.
 */
#include "ScreenshotStage.h"

#include "ScreenshotInspection.h"
#include "TinyVideo.h"

#include "App/AppDelegate.h"
#include "App/AppServices.h"
#include "App/InitialViewModel.h"
#include "App/OrvaneInstallerApp.h"
#include "Core/Auth/AccountApi.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneInstaller.h"
#include "Core/Install/SystemEnvironment.h"
#include "DesignSystem/Components/UnifiedTooltipPresenter.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Sessions/Services/ChatSessionListActions.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorPaneViewModel.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <functional>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QUrl>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString componentSheetUrl = QStringLiteral("qrc:/qt/qml/Zorvath/Screenshots/Views/ComponentSheet.qml");
const QString chatBubbleSheetUrl = QStringLiteral("qrc:/qt/qml/Zorvath/Screenshots/Views/ChatBubbleSheet.qml");
// Both paths are relative to the home folder. installCore() creates them as links and removeCore()
// takes them away again.
const QString globalPackageLink = QStringLiteral(".npm-global/lib/node_modules/orvane");
const QString globalCliLink = QStringLiteral(".npm-global/bin/orvane");

// g++ 12 mishandles temporaries with destructors inside a co_await
// expression (they are destroyed twice), so tasks whose arguments are such
// temporaries or copies are started in a statement of their own and awaited after.

QCoro::Task<void> whileHeld(QPointer<ScreenshotStage> stage, std::function<bool(const ScreenshotStage &)> held)
{
    // The signal does not say which hold changed, so the predicate is asked again after each one.
    // The pointer is tested first because the predicate gets a reference to the stage.
    while (stage && held(*stage))
        co_await qCoro(stage.data(), &ScreenshotStage::holdsChanged);
}

QCoro::Task<void> detectNode(QPointer<AppServices> services)
{
    // The router may run this probe after the services are gone; it then finishes without doing
    // anything.
    if (services)
        co_await services->systemEnvironment()->detectNode();
}

// Routing waits for the core check (Node.js is probed after the route is
// set), so holding the check holds the start-up check on screen.
QCoro::Task<bool> checkCoreWhenReleased(QPointer<ScreenshotStage> stage, QPointer<AppServices> services)
{
    // The real check runs once the hold is lifted, so the answer reflects the core as it is at
    // that moment. With the services gone the answer is false.
    auto released = whileHeld(stage, [](const ScreenshotStage &s) { return s.isStartupCheckHeld(); });
    co_await std::move(released);
    co_return services && co_await services->checkInstalledCore();
}

// Takes the place of the app's uninstaller. Hold parks the task, KeepCore returns with the core
// still in place, and RemoveCore deletes the links. The outcome is read again after the wait
// because it is a new outcome that ends the hold: when reset() changes Hold to KeepCore, the
// parked task ends without removing the core.
QCoro::Task<void> uninstallFixture(QPointer<ScreenshotStage> stage)
{
    auto released = whileHeld(stage, [](const ScreenshotStage &s) {
        return s.uninstallOutcome() == ScreenshotStage::UninstallOutcome::Hold;
    });
    co_await std::move(released);
    if (stage && stage->uninstallOutcome() == ScreenshotStage::UninstallOutcome::RemoveCore)
        stage->removeCore();
}

// A free function that takes its arguments by value, so the coroutine frame owns the condition and
// the text for as long as it polls, and the stage is watched through a guarded pointer instead of
// a raw this.
QCoro::Task<ScreenshotStage::Result> pollUntil(QPointer<ScreenshotStage> self, std::function<bool()> condition,
                                               QString what, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is asked before the clock, so one that already holds returns at once without
    // suspending. After each sleep the stage is checked before the condition runs again, which is
    // what lets callers capture this in their conditions.
    while (!condition()) {
        if (clock.elapsed() > timeout.count())
            co_return std::unexpected(QStringLiteral("timed out waiting for %1").arg(what));
        co_await QCoro::sleepFor(25ms);
        if (!self)
            co_return std::unexpected(QStringLiteral("the run ended"));
    }
    co_return ScreenshotStage::Result{};
}

// The status value both a Loader and an image report while they load.
constexpr int loadingStatus = 2;

QString describe(const QObject *object)
{
    // Animations and timers seldom carry a name, so the nearest named ancestor says where they
    // belong. An unnamed animation below an item called chatPage reads as its class name followed
    // by: in "chatPage". Without a named ancestor the quotes stay empty.
    const QObject *named = object;
    while (named && named->objectName().isEmpty())
        named = named->parent();
    return QStringLiteral("%1 in \"%2\"")
        .arg(QString::fromLatin1(object->metaObject()->className()), named ? named->objectName() : QString());
}

// A spinner loops for ever (its loop count reads negative): only animations
// that end are waited for.
bool animationRuns(const QObject *animation)
{
    // A paused animation still reports that it is running, so both properties are read; it would
    // otherwise hold up the wait until it timed out.
    return animation->property("running").toBool() && !animation->property("paused").toBool()
        && animation->property("loops").toInt() >= 0;
}

// Picks the types that behaviorMoves() compares with a tolerance. An int 5 and a double 5.0 then
// count as the same value.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A Behavior animates its property towards the value last written to it.
bool behaviorMoves(const QObject *behavior)
{
    // A disabled behavior lets writes through directly, so there is no motion to wait for.
    if (!behavior->property("enabled").toBool())
        return false;
    // Without a target or a property to read there is nothing to compare, and the behavior counts
    // as still.
    const QVariant target = behavior->property("targetValue");
    const auto property = behavior->property("targetProperty").value<QQmlProperty>();
    if (!target.isValid() || !property.isValid())
        return false;
    const QVariant current = property.read();
    // qFuzzyCompare scales its tolerance by the smaller value and so fails around zero. Adding 1
    // to both sides avoids that: 0 against 1e-14 would count as different, while 1 against 1 +
    // 1e-14 counts as equal.
    if (isNumber(current) && isNumber(target))
        return !qFuzzyCompare(1.0 + current.toDouble(), 1.0 + target.toDouble());
    return current != target;
}

// A short one-shot timer finishes what a change began (a focus handed on once
// a switch has settled); a repeating or long one is the app's own pace.
bool settlingTimerRuns(const QObject *timer)
{
    // A one-shot timer of 500 ms still counts as motion and one of 501 ms does not. Raising the
    // limit makes stillness wait for slower timers too, and those may outlast the timeout.
    constexpr int longestSettlingMs = 500;
    return timer->property("running").toBool() && !timer->property("repeat").toBool()
        && timer->property("interval").toInt() <= longestSettlingMs;
}

// Types are matched by class name because several of these Qt classes are private and cannot be
// named through public headers. An object of a type not listed here counts as still, so a new kind
// of motion needs a branch of its own.
bool objectMoves(const QObject *object)
{
    if (object->inherits("QQuickAbstractAnimation"))
        return animationRuns(object);
    if (object->inherits("QQmlTimer"))
        return settlingTimerRuns(object);
    if (object->inherits("QQuickTransition"))
        return object->property("running").toBool();
    if (object->inherits("QQuickBehavior"))
        return behaviorMoves(object);
    if (object->inherits("QQuickFlickable"))
        return object->property("moving").toBool();
    // Just the loading state counts. An image that failed, or a Loader without a source, reports
    // another status and does not block the wait.
    if (object->inherits("QQuickLoader") || object->inherits("QQuickImageBase"))
        return object->property("status").toInt() == loadingStatus;
    // A page in another palette loads again after a change of appearance; a
    // view that names the page it asked for moves until that page is shown.
    if (object->inherits("QQuickWebEngineView")) {
        // A view without a pageUrl property yields an invalid value and is judged by its loading
        // flag alone. With one, a mismatch between asked and shown page counts as motion even
        // while loading is false, which covers the gap before the load starts.
        const QVariant asked = object->property("pageUrl");
        return object->property("loading").toBool()
               || (asked.isValid() && asked.toUrl() != object->property("shownUrl").toUrl());
    }
    return false;
}

// Animations, transitions and behaviors hang off items as plain QObject
// children (a popup's transitions off the popup); items are reached through
// the item tree, where Loaders and Repeaters put theirs.
void collectObjectMotion(const QObject *object, QStringList &moving)
{
    if (objectMoves(object))
        moving.append(describe(object));
    for (const QObject *child : object->children()) {
        // Child items are left to collectItemMotion(). Following them here as well would report
        // them twice and would reach into hidden items.
        if (!qobject_cast<const QQuickItem *>(child))
            collectObjectMotion(child, moving);
    }
}

// A hidden item's own animations still count (a fade-in starts from
// invisible); what lies inside it does not.
void collectItemMotion(const QQuickItem *item, QStringList &moving)
{
    // What lies inside a web view is the web engine's own, of types its
    // library hides: the view itself says whether it is still loading.
    if (item->inherits("QQuickWebEngineView")) {
        if (objectMoves(item))
            moving.append(describe(item));
        return;
    }
    collectObjectMotion(item, moving);
    if (!item->isVisible())
        return;
    for (const QQuickItem *child : ScreenshotInspection::ownChildItems(item))
        collectItemMotion(child, moving);
}

// Enough for the app to take the core as installed; the gateway is not started.
QJsonObject coreFixtureConfig()
{
    // installCore() writes this as orvane.json, and removeCore() deletes that file.
    return QJsonObject{{QStringLiteral("gateway"),
                        QJsonObject{{QStringLiteral("mode"), QStringLiteral("local")},
                                    {QStringLiteral("port"), 18789}}}};
}

} // namespace

ScreenshotStage::ScreenshotStage(OrvaneInstallerApp *app, QQmlEngine *engine, QQuickWindow *window, QString coreFolder,
                                 QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_engine(engine)
    , m_window(window)
    , m_coreFolder(std::move(coreFolder))
{
    // The uninstaller is stored in the services and may be called when the stage is gone, so it
    // holds a guarded pointer. The wizard's operations are saved here for resetWizard() to put
    // back, so the stage has to be built before a scene replaces them.
    QPointer<ScreenshotStage> self(this);
    m_app->services()->setUninstaller([self] { return uninstallFixture(self); });
    m_wizardOperations = m_app->services()->installationViewModel()->operations();
}

ScreenshotStage::~ScreenshotStage()
{
    // A parent item does not own its child in Qt, and placeSheet() sets no other parent, so the
    // stage deletes the sheet itself.
    if (m_sheet)
        delete m_sheet.data();
}

MainContentRouter *ScreenshotStage::router() const
{
    // The router is looked up on each call rather than kept, because it belongs to the window
    // content. The result is null while that content does not exist, and callers test for it.
    if (!m_window)
        return nullptr;
    return m_window->findChild<MainContentRouter *>();
}

InitialViewModel *ScreenshotStage::initialViewModel() const
{
    if (!m_window || !m_app->services())
        return nullptr;
    return m_app->services()->initialViewModel();
}

QList<QQuickWindow *> ScreenshotStage::popupWindows() const
{
    QList<QQuickWindow *> popups;
    // Hidden windows are left out, so an empty list means that no popup is on screen. Popups drawn
    // inside the main window are not windows of their own and do not appear here.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quickWindow = qobject_cast<QQuickWindow *>(window);
        if (quickWindow && quickWindow != m_window && quickWindow->isVisible())
            popups.append(quickWindow);
    }
    return popups;
}

// Puts the app back to signed out, without a core and without extra windows. The order matters:
// holds are lifted before the wait for an earlier uninstall, which could not end otherwise, and
// sign-out comes after that uninstall. The stage is checked after each wait because it may have
// been destroyed meanwhile.
QCoro::Task<ScreenshotStage::Result> ScreenshotStage::reset()
{
    QPointer<ScreenshotStage> self(this);
    closeExtraSurfaces();
    answerRecommendedExtras();
    restoreGatewayService();
    resetWizard();
    m_holdStartupCheck = false;
    m_uninstallOutcome = UninstallOutcome::KeepCore;
    // Both hold fields are set before the signal, since the parked tasks test them when it arrives
    // and would go back to waiting on the old values.
    Q_EMIT holdsChanged();
    installRouteProbes();
    removeCore();
    // An uninstall an earlier screen held runs on once released; the next screen starts after it.
    QPointer<InitialViewModel> initial = m_app->services()->initialViewModel();
    auto uninstalled = waitUntil([initial] { return !initial || !initial->isUninstalling(); },
                                 QStringLiteral("an earlier screen's uninstall to end"));
    const Result settled = co_await std::move(uninstalled);
    if (!self || !settled)
        co_return settled;
    const Result signedOut = co_await signOut();
    if (!self || !signedOut)
        co_return signedOut;
    // Signing out in the auth manager is not the end: the router has to follow and the popups have
    // to be gone before the next scene starts.
    auto covered = waitUntil([this] { return router() && !router()->isSignedIn() && popupWindows().isEmpty(); },
                             QStringLiteral("the sign-in gate to cover the window"));
    co_return co_await std::move(covered);
}

// The one-time question would come up over any dashboard screen once the
// service runs; the screen that shows it asks again.
void ScreenshotStage::answerRecommendedExtras() const
{
    // The stored answer and the visible prompt are separate: writing the setting does not close a
    // question that is already up, so that one is declined as well.
    QSettings().setValue(RecommendedExtrasPrompt::answerKey, QStringLiteral("declined"));
    RecommendedExtrasPrompt *extras = m_app->services()->dashboardWindow().windowState->recommendedExtras();
    if (extras->isPresented())
        extras->decline();
}

// A screen may have stood in for the gateway's checks (the status page's running gateway).
void ScreenshotStage::restoreGatewayService()
{
    // Empty functions replace whatever a scene put in, such as the port probe of
    // settleGatewayStopped() that answers false for every port. A further hook that scenes replace
    // needs its line here, or it carries over into the next screen.
    OrvaneService *service = m_app->services()->dashboardWindow().service;
    service->setShellRunner({});
    service->setGatewayProbe({});
    service->setPortProbe({});
    service->setTokenCheck({});
    service->setPortHolderLookup({});
    service->setClock({});
}

// Every wizard screen starts on the first step with the real work wired,
// whatever an earlier screen swapped in or left running.
void ScreenshotStage::resetWizard()
{
    // The step state, the two installers and the gateway fields are held separately, so each is
    // reset on its own. The operations saved by the constructor go back in first.
    InstallationViewModel *wizard = m_app->services()->installationViewModel();
    wizard->setOperations(m_wizardOperations);
    wizard->cancelInstallation();
    wizard->installationState()->reset();
    wizard->nodeInstaller()->reset();
    wizard->orvaneInstaller()->reset();
    wizard->setGatewayStarted(false);
    wizard->setGatewayError(std::nullopt);
    wizard->setGatewayAuthToken(QString());
}

void ScreenshotStage::closeExtraSurfaces()
{
    // The list is a snapshot, so windows that close during the loop do not disturb it.
    for (QQuickWindow *popup : popupWindows())
        popup->close();
    if (m_sheet)
        delete m_sheet.data();
}

// The router is built with the window content; its probes are ours from then on.
void ScreenshotStage::installRouteProbes()
{
    // Comparing with the router handled last makes repeated resets cheap, while a rebuilt router
    // gets its probes. If the content is not built yet, nothing is recorded and the next reset
    // tries again. The lambdas hold guarded pointers because the router calls them later.
    MainContentRouter *current = router();
    if (!current || current == m_probedRouter)
        return;
    QPointer<ScreenshotStage> self(this);
    QPointer<AppServices> services = m_app->services();
    MainContentRouter::Probes probes;
    probes.detectNode = [services] { return detectNode(services); };
    probes.checkCore = [self, services] { return checkCoreWhenReleased(self, services); };
    current->setProbes(std::move(probes));
    m_probedRouter = current;
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::waitUntil(std::function<bool()> condition, QString what,
                                                                std::chrono::milliseconds timeout)
{
    // Not a coroutine itself: it moves its arguments into pollUntil(), whose frame then owns them.
    return pollUntil(QPointer<ScreenshotStage>(this), std::move(condition), std::move(what), timeout);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::waitForAuthState(AuthState::Kind kind)
{
    // The key name serves the timeout message. If the auth manager goes away, the condition stays
    // false and the wait ends by timing out.
    QPointer<AuthManager> auth = m_app->authManager();
    const QString name = QString::fromLatin1(QMetaEnum::fromType<AuthState::Kind>().valueToKey(int(kind)));
    auto waiting = waitUntil([auth, kind] { return auth && auth->state().kind() == kind; },
                             QStringLiteral("the sign-in state %1").arg(name));
    co_return co_await std::move(waiting);
}

namespace {

// Searches depth first, with the root before its children, and returns the first match. With
// visibleOnly a hidden item ends the search of its whole branch.
QQuickItem *firstItemNamed(QQuickItem *root, const QString &name, bool visibleOnly)
{
    if (!root || (visibleOnly && !root->isVisible()))
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : ScreenshotInspection::ownChildItems(root)) {
        if (QQuickItem *found = firstItemNamed(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

} // namespace

// A view can sit in the window twice (the inspector keeps its panels while
// closed): the one on screen wins.
QQuickItem *ScreenshotStage::itemNamed(QQuickItem *root, const QString &name)
{
    // The second pass may return a hidden item, so a result that is not null does not mean it is
    // on screen. waitForItem() and isShown() test visibility themselves.
    if (QQuickItem *visible = firstItemNamed(root, name, true))
        return visible;
    return firstItemNamed(root, name, false);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::waitForItem(QString name)
{
    QQuickWindow *shown = window();
    auto waiting = waitUntil(
        [shown, name] {
            // An item can be visible before it is laid out, hence the test for height. Opacity is
            // not looked at, so an item that is still fading in passes; waitForPage() is the
            // stricter wait.
            QQuickItem *item = itemNamed(shown->contentItem(), name);
            return item && item->isVisible() && item->height() > 0;
        },
        QStringLiteral("\"%1\" to be shown").arg(name));
    co_return co_await std::move(waiting);
}

// Opacity is not inherited as a value, so the chain of parents is walked: a page at 1 inside a
// container fading at 0.6 does not count as shown. An item that rests below full opacity would
// therefore not pass.
bool ScreenshotStage::isShown(const QQuickItem *item)
{
    if (!item || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem *level = item; level; level = level->parentItem()) {
        if (!level->isVisible() || level->opacity() < 1)
            return false;
    }
    return true;
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::waitForPage(QString name)
{
    QQuickWindow *shown = window();
    // itemNamed() gives null while the page is not built, and isShown() takes null as not shown.
    auto waiting = waitUntil([shown, name] { return isShown(itemNamed(shown->contentItem(), name)); },
                             QStringLiteral("the page \"%1\" to be shown").arg(name));
    co_return co_await std::move(waiting);
}

QString ScreenshotStage::motion() const
{
    // An empty text means that nothing moves; otherwise it names each moving object, those of the
    // main window before those of the popups.
    QStringList moving;
    if (m_window)
        collectItemMotion(m_window->contentItem(), moving);
    for (const QQuickWindow *popup : popupWindows())
        collectItemMotion(popup->contentItem(), moving);
    return moving.join(QStringLiteral(", "));
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::waitForStillness()
{
    QPointer<ScreenshotStage> self(this);
    // Two still checks in a row are required, about 25 ms apart, because one animation may end
    // just before the next begins. The sequence still, moving, still, still counts 1, 0, 1, 2 and
    // passes at the fourth check. Both values are shared pointers since the condition is moved
    // into the polling task, while the last motion is still needed here for the error text.
    auto stillChecks = std::make_shared<int>(0);
    auto lastMotion = std::make_shared<QString>();
    auto waiting = waitUntil(
        [this, stillChecks, lastMotion] {
            *lastMotion = motion();
            *stillChecks = lastMotion->isEmpty() ? *stillChecks + 1 : 0;
            return *stillChecks >= 2;
        },
        QStringLiteral("the window to come to rest"));
    const Result still = co_await std::move(waiting);
    // Success passes unchanged. A timeout gets the list from the last check appended, so the
    // message names what kept moving.
    if (!self || still)
        co_return still;
    co_return std::unexpected(QStringLiteral("%1; still moving: %2").arg(still.error(), *lastMotion));
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::waitForRoute(MainContentRouter::ViewMode mode)
{
    const QString name = QString::fromLatin1(QMetaEnum::fromType<MainContentRouter::ViewMode>().valueToKey(mode));
    // The view mode alone does not say what is on screen, because the sign-in gate covers the
    // window while the user is signed out.
    auto waiting = waitUntil([this, mode] { return router() && router()->isSignedIn() && router()->viewMode() == mode; },
                             QStringLiteral("the route %1").arg(name));
    co_return co_await std::move(waiting);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::signOut()
{
    m_app->authManager()->logout();
    co_return co_await waitForAuthState(AuthState::Kind::NotLoggedIn);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::startSignIn()
{
    // Stops at Polling, the point at which signIn() reads the device code from the state.
    m_app->authManager()->login();
    co_return co_await waitForAuthState(AuthState::Kind::Polling);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::startSignInWithoutBrowser()
{
    QPointer<AuthManager> auth = m_app->authManager();
    // Answering false tells the sign-in that no browser could be opened, which brings up the
    // address awaited at the end.
    auth->setUrlOpener([](QUrl) -> QCoro::Task<bool> { co_return false; });
    auth->login();
    QPointer<ScreenshotStage> self(this);
    const Result polling = co_await waitForAuthState(AuthState::Kind::Polling);
    // Later scenes have a browser again; this sign-in keeps its address on screen.
    if (auth)
        auth->setUrlOpener([](QUrl) -> QCoro::Task<bool> { co_return true; });
    // This test comes after the opener has been replaced, so a failed wait does not leave later
    // sign-ins without a browser. The replacement answers true but opens nothing.
    if (!self || !polling)
        co_return polling;
    co_return co_await waitForItem(QStringLiteral("loginAddress"));
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::signInToDashboard()
{
    // Needs installCore() beforehand: without a core the route goes to the initial screen, and the
    // wait for the dashboard times out.
    QPointer<ScreenshotStage> self(this);
    const Result signedIn = co_await signIn();
    if (!self || !signedIn)
        co_return signedIn;
    const Result routed = co_await waitForRoute(MainContentRouter::Dashboard);
    if (!self || !routed)
        co_return routed;
    co_return co_await cleanDashboard();
}

// The dashboard's state outlives the signed-out gate between screens of one
// run: what an earlier screen opened, selected or stored is undone here.
QCoro::Task<ScreenshotStage::Result> ScreenshotStage::cleanDashboard()
{
    // The calls below mostly request changes that take effect over time, so the function ends with
    // three waits: for the inspector and the toasts to close, for the chat page to be shown, and
    // for stillness.
    QPointer<ScreenshotStage> self(this);
    QPointer<DashboardViewModel> dashboard = m_app->services()->dashboardViewModel();
    const DashboardWindow &parts = m_app->services()->dashboardWindow();
    DashboardWindowState *windowState = parts.windowState;
    windowState->returnToApp();
    windowState->setTerminalOpen(false);
    windowState->setShowCollabPanel(false);
    windowState->setCollabPanelCollapsed(false);
    windowState->inspector()->hide(true);
    m_app->services()->inspectorPane()->clearWorkspaceDetail(false);
    dashboard->setAgentSettingsOpen(false);
    dashboard->dismissError();
    dashboard->selectTab(DashboardTab::Chat);
    clearChats(parts);
    ChatComposerDraft *draft = m_app->services()->dashboardWindow().composer->draft();
    draft->setInputText(QString());
    draft->setAttachedFiles({});
    auto closing = waitUntil(
        [dashboard, windowState] {
            // The guarded dashboard pointer stands for the window state as well, which is held as
            // a raw pointer. An inspector that is not expanded may still be on its way open or
            // closed, so those two phases are tested too.
            const InspectorColumnState *inspector = dashboard ? windowState->inspector() : nullptr;
            return inspector && !inspector->isExpanded() && !inspector->isOpening() && !inspector->isClosing()
                && !dashboard->showSuccess() && !dashboard->showError();
        },
        QStringLiteral("the inspector and the toasts of an earlier screen to close"));
    const Result closed = co_await std::move(closing);
    if (!self || !closed)
        co_return closed;
    const Result shown = co_await waitForPage(QStringLiteral("chatPage"));
    if (!self || !shown)
        co_return shown;
    co_return co_await waitForStillness();
}

void ScreenshotStage::clearChats(const DashboardWindow &parts)
{
    // A copy, because removing a binding changes the state that the loop would otherwise be
    // reading. The list of stored chats below is copied for the same reason.
    const ProjectBindingsByAgent projects = parts.navigation->state()->projectBindingsByAgent();
    for (const QList<AgentProjectBinding> &bindings : projects) {
        for (const AgentProjectBinding &binding : bindings)
            parts.projects->remove(binding.projectId, binding.agentId);
    }
    const QList<ChatSessionMetadata> stored = parts.navigation->chatSessionStore()->index();
    for (const ChatSessionMetadata &chat : stored)
        parts.sessions->sessionList()->deleteSession(chat.id.toString());
    // Queued writes are finished here, so that a late one does not land among the chats the next
    // scene seeds.
    parts.navigation->chatSessionStore()->waitForPendingWrites();
    // Chats a screen put on the page without storing them.
    const QStringList agents = parts.navigation->state()->sessionsByAgent().keys();
    for (const QString &agentId : agents)
        parts.chat->runtimeState()->setMessages(agentId, {});
    // The fresh session is created after the deletions, so the page has an empty chat to show. The
    // mirror is rebuilt last to take in both changes.
    parts.sessions->createNewSession(parts.sessions->selectedAgentId());
    parts.sessions->rebuildSessionsMirror();
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::signIn()
{
    QPointer<ScreenshotStage> self(this);
    const Result started = co_await startSignIn();
    if (!self || !started)
        co_return started;
    // The code is known once startSignIn() has reached Polling. It is percent-encoded because the
    // body is a form: a code A+B has to go out as A%2BB, as a bare plus reads as a space. The
    // approval is posted directly, and the app's own polling then picks it up.
    const QByteArray form = "code=" + QUrl::toPercentEncoding(m_app->authManager()->state().deviceCode());
    auto approving = postToHostedService(QStringLiteral("/login/approve"), "application/x-www-form-urlencoded", form);
    const Result approved = co_await std::move(approving);
    if (!self || !approved)
        co_return approved;
    co_return co_await waitForAuthState(AuthState::Kind::LoggedIn);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::failSignIn()
{
    QPointer<ScreenshotStage> self(this);
    // Asks the hosted service for one 503 on device registration. It has to be configured before
    // login() is called, since that sends the request.
    const QJsonObject failure{{QStringLiteral("path"), QStringLiteral("/api/auth/device-register")},
                              {QStringLiteral("status"), 503},
                              {QStringLiteral("count"), 1}};
    auto configuring = configureHostedService({{QStringLiteral("failNext"), QJsonArray{failure}}});
    const Result configured = co_await std::move(configuring);
    if (!self || !configured)
        co_return configured;
    m_app->authManager()->login();
    co_return co_await waitForAuthState(AuthState::Kind::Error);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::configureHostedService(QJsonObject patch)
{
    auto configuring = postToHostedService(QStringLiteral("/__dev/config"), "application/json",
                                           QJsonDocument(patch).toJson(QJsonDocument::Compact));
    co_return co_await std::move(configuring);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::postToHostedService(QString path, QByteArray contentType,
                                                                          QByteArray body)
{
    const std::optional<QUrl> url = AccountApi::endpoint(path);
    // Without an address the message names the environment variable that supplies it.
    if (!url)
        co_return std::unexpected(QStringLiteral("no usable hosted service address (%1)").arg(QLatin1String(AccountApi::environmentVariable)));
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setTransferTimeout(10'000);
    auto sending = AccountApi::send(request, "POST", body);
    const AccountApi::Reply reply = co_await std::move(sending);
    // Just 200 counts as success, so another 2xx status is reported as an error too. The transfer
    // timeout of 10 seconds keeps a silent service from stalling the run.
    if (reply.status != 200)
        co_return std::unexpected(QStringLiteral("the hosted service answered %1 with %2 %3").arg(path).arg(reply.status).arg(reply.errorString));
    co_return Result{};
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::reachInitialScreen(bool withCore)
{
    // Expects a home without a core, as reset() leaves it, because the app would otherwise route
    // to the dashboard. That is why the core is installed after the route has been reached.
    QPointer<ScreenshotStage> self(this);
    Result step = co_await signIn();
    if (!self || !step)
        co_return step;
    step = co_await waitForRoute(MainContentRouter::Initial);
    if (!self || !step)
        co_return step;
    QPointer<SystemEnvironment> environment = m_app->services()->systemEnvironment();
    // The app's own probe has to be over first, so that the detection below does not overlap with
    // it.
    auto probed = waitUntil([this, environment] { return initialViewModel() && environment && !environment->isChecking(); },
                            QStringLiteral("the initial screen to finish its probe"));
    step = co_await std::move(probed);
    // Without a core requested this is the successful end, and step holds that success.
    if (!self || !step || !withCore)
        co_return step;
    step = installCore();
    if (!step)
        co_return step;
    // Linking files does not notify the app, so detection is run explicitly after the install.
    co_await environment->detectOrvane();
    if (!self || !environment)
        co_return std::unexpected(QStringLiteral("the run ended"));
    auto detected = waitUntil([environment] { return environment && environment->hasOrvane(); },
                              QStringLiteral("the installed core to be detected"));
    co_return co_await std::move(detected);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::uninstallFromInitialScreen(UninstallOutcome outcome)
{
    QPointer<InitialViewModel> model = initialViewModel();
    if (!model)
        co_return std::unexpected(QStringLiteral("the initial screen is not shown"));
    // The outcome is set before the uninstall starts because uninstallFixture() reads it as soon
    // as it runs.
    m_uninstallOutcome = outcome;
    Q_EMIT holdsChanged();
    model->performUninstall();
    // Hold waits just for the start and leaves the task parked until a later outcome or reset()
    // frees it. The other two wait for the flag that matches them, failed or complete, and for the
    // uninstall to have ended.
    auto waiting = outcome == UninstallOutcome::Hold
                       ? waitUntil([model] { return model && model->isUninstalling(); }, QStringLiteral("the uninstall to start"))
                   : outcome == UninstallOutcome::KeepCore
                       ? waitUntil([model] { return model && model->uninstallFailed() && !model->isUninstalling(); },
                                   QStringLiteral("the uninstall to fail"))
                       : waitUntil([model] { return model && model->uninstallComplete() && !model->isUninstalling(); },
                                   QStringLiteral("the uninstall to complete"));
    co_return co_await std::move(waiting);
}

ScreenshotStage::Result ScreenshotStage::installCore() const
{
    if (m_coreFolder.isEmpty() || !QFileInfo::exists(QDir(m_coreFolder).filePath(QStringLiteral("orvane.mjs"))))
        return std::unexpected(QStringLiteral("no stand-in core at \"%1\" (--core)").arg(m_coreFolder));
    const QString package = HomeDirectory::filePath(globalPackageLink);
    const QString cli = HomeDirectory::filePath(globalCliLink);
    QDir().mkpath(QFileInfo(package).path());
    QDir().mkpath(QFileInfo(cli).path());
    // QFile::link does not replace an existing file, so an earlier core must have been removed.
    // The second link is relative to its own folder: from .npm-global/bin it leads to
    // .npm-global/lib/node_modules/orvane/orvane.mjs and from there through the first link into
    // the core folder.
    if (!QFile::link(QFileInfo(m_coreFolder).absoluteFilePath(), package)
        || !QFile::link(QStringLiteral("../lib/node_modules/orvane/orvane.mjs"), cli))
        return std::unexpected(QStringLiteral("could not link the stand-in core into %1").arg(HomeDirectory::path()));
    return AtomicJsonFile::write(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")), coreFixtureConfig(),
                                 AtomicJsonFile::Mode::OwnerOnly);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::settleGatewayStopped()
{
    QPointer<ScreenshotStage> self(this);
    QPointer<OrvaneService> service = m_app->services()->dashboardWindow().service;
    // A gateway that happens to listen on the machine would change the picture, so the port is
    // reported as closed whatever its number. The probe stays in place until the next reset().
    service->setPortProbe([](int) -> QCoro::Task<bool> { co_return false; });
    co_await service->checkStatus();
    if (!self || !service)
        co_return std::unexpected(QStringLiteral("the app went away while its gateway was checked"));
    auto stopped = waitUntil([service] { return service && service->status() == ServiceStatus::Stopped; },
                             QStringLiteral("the gateway to show as stopped"));
    co_return co_await std::move(stopped);
}

// Removes the links only, never what they point at.
void ScreenshotStage::removeCore() const
{
    // Removing a file that does not exist just returns false, so this also works in a home without
    // a core. The node folder is not a link: it holds the script from installBundledNode() and
    // goes with its contents.
    QFile::remove(HomeDirectory::filePath(globalCliLink));
    QFile::remove(HomeDirectory::filePath(globalPackageLink));
    QFile::remove(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")));
    QDir(HomeDirectory::orvaneFilePath(QStringLiteral("node"))).removeRecursively();
}

ScreenshotStage::Result ScreenshotStage::installBundledNode() const
{
    const QString node = HomeDirectory::orvaneFilePath(QStringLiteral("node/bin/node"));
    QDir().mkpath(QFileInfo(node).path());
    QFile file(node);
    // The script ignores its arguments and prints the bundled version, so a version query gets the
    // answer the app expects from its own Node.js. It has to be executable, hence the permissions
    // below.
    const QByteArray script = "#!/bin/sh\necho " + NodeInstaller::bundledNodeVersion().toUtf8() + "\n";
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script) != script.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return std::unexpected(QStringLiteral("could not write the stand-in Node.js at %1").arg(node));
    return {};
}

void ScreenshotStage::holdStartupCheck(bool hold)
{
    // An unchanged value sends no signal. Holding has to be set after reset(), which clears it,
    // and before sign-in; releasing it wakes checkCoreWhenReleased().
    if (m_holdStartupCheck == hold)
        return;
    m_holdStartupCheck = hold;
    Q_EMIT holdsChanged();
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::openTrayPopup()
{
    // A virtual display has no tray, so no icon to click: send what its click sends.
    Q_EMIT m_app->appDelegate()->popoverToggleRequested();
    auto opened = waitUntil([this] {
        // Takes the first popup window for the tray popup, so no other popup may be open. Exposure
        // and height together show that the window system has mapped it and that its content is
        // laid out.
        const QList<QQuickWindow *> popups = popupWindows();
        return !popups.isEmpty() && popups.first()->isExposed() && popups.first()->height() > 0;
    }, QStringLiteral("the tray popup to open"));
    co_return co_await std::move(opened);
}

ScreenshotStage::Result ScreenshotStage::placeSheet(const QString &url, const QVariantMap &properties)
{
    QQmlComponent component(m_engine, QUrl(url));
    if (component.isError())
        return std::unexpected(component.errorString().trimmed());
    // Creation is split in two so that the initial properties, the parent item and the stacking
    // order are in place before completeCreate() finishes the bindings and runs the completion
    // handlers.
    QObject *object = component.beginCreate(m_engine->rootContext());
    auto *sheet = qobject_cast<QQuickItem *>(object);
    // A root that is not an item, such as a window, cannot be placed in the content and is
    // deleted. Deleting null is harmless when creation gave nothing.
    if (!sheet) {
        delete object;
        return std::unexpected(QStringLiteral("the sheet %1 is not an item").arg(url));
    }
    component.setInitialProperties(sheet, properties);
    // Above the routed content; tooltips are drawn in the window's overlay, above it.
    sheet->setParentItem(m_window->contentItem());
    sheet->setZ(1000);
    component.completeCreate();
    if (component.isError())
        return std::unexpected(component.errorString().trimmed());
    m_sheet = sheet;
    return {};
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::showComponentSheet()
{
    const Result placed = placeSheet(componentSheetUrl, {});
    if (!placed)
        co_return placed;
    // The presenter is shared by the whole app, so its state tells that the sheet has got as far
    // as showing its tooltip.
    auto shown = waitUntil([] { return UnifiedTooltipPresenter::shared()->isPresented(); },
                           QStringLiteral("the sheet's tooltip to show"));
    co_return co_await std::move(shown);
}

QCoro::Task<ScreenshotStage::Result> ScreenshotStage::showChatBubbleSheet(bool chipMenuOpen)
{
    // The media files are written before the sheet is placed, because the sheet receives the
    // folder as an initial property and loads from it on creation.
    const QString folder = HomeDirectory::filePath(QStringLiteral("Media"));
    QDir().mkpath(folder);
    QImage picture(480, 300, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 480, 300);
    gradient.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    gradient.setColorAt(1, QColor(0x00, 0xd2, 0xff));
    painter.fillRect(picture.rect(), gradient);
    // The painter has to let go of the image before it is saved.
    painter.end();
    if (!picture.save(folder + QStringLiteral("/chart.png")))
        co_return std::unexpected(QStringLiteral("could not write the picture fixture in %1").arg(folder));
    QFile audio(folder + QStringLiteral("/standup.mp3"));
    // A real video, so its card shows the first frame.
    if (!audio.open(QIODevice::WriteOnly) || audio.write("fixture") < 0
        || !TinyVideo::write(folder + QStringLiteral("/demo.mov"), 280, 180, {QColor(0x3a, 0x7b, 0xd5)}))
        co_return std::unexpected(QStringLiteral("could not write the media fixtures in %1").arg(folder));
    const Result placed = placeSheet(chatBubbleSheetUrl, {{QStringLiteral("mediaFolder"), folder}});
    if (!placed)
        co_return placed;
    auto settled = waitUntil([this] { return m_sheet && m_sheet->property("isReady").toBool(); },
                             QStringLiteral("the chat bubble sheet's picture to load"));
    const Result ready = co_await std::move(settled);
    // Covers two ends: a failed wait returns its error, and a sheet wanted without the menu
    // returns success.
    if (!ready || !chipMenuOpen)
        co_return ready;
    // Chips are repeater delegates, found through the visual tree only.
    const std::function<QQuickItem *(QQuickItem *)> firstChip = [&firstChip](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == QLatin1String("fileChip"))
            return item;
        for (QQuickItem *child : ScreenshotInspection::ownChildItems(item)) {
            if (QQuickItem *found = firstChip(child))
                return found;
        }
        return nullptr;
    };
    // The search stops at the first chip in tree order. Its menu is an ordinary child object, so
    // findChild() reaches it.
    QQuickItem *chip = firstChip(m_sheet);
    QObject *menu = chip ? chip->findChild<QObject *>(QStringLiteral("fileChipMenu")) : nullptr;
    if (!menu)
        co_return std::unexpected(QStringLiteral("the chat bubble sheet has no file chip menu"));
    // The menu is a QML type without a C++ class here, so it is opened by method name. Its opened
    // property turns true once the enter transition is over, not at the call.
    QMetaObject::invokeMethod(menu, "open");
    auto opened = waitUntil([menu] { return menu->property("opened").toBool(); },
                            QStringLiteral("the file chip menu to open"));
    co_return co_await std::move(opened);
}

std::expected<QQuickItem *, QString> ScreenshotStage::showSheet(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(m_engine);
    // The QML comes from memory, so the address serves as the base for relative references and as
    // the file name in error messages.
    component.setData(qml, QUrl(QStringLiteral("qrc:/screenshot/Sheet.qml")));
    if (component.isError())
        return std::unexpected(component.errorString().trimmed());
    // Properties are handed over at creation, so bindings see them from their first evaluation.
    QObject *object = component.createWithInitialProperties(properties, m_engine->rootContext());
    auto *sheet = qobject_cast<QQuickItem *>(object);
    if (!sheet) {
        delete object;
        return std::unexpected(component.errorString().trimmed());
    }
    sheet->setParentItem(m_window->contentItem());
    // Gone with the window, before the engine it was made in.
    sheet->setParent(m_window->contentItem());
    sheet->setZ(1000);
    // The previous sheet is deleted after the new one has been built, so QML that fails to load
    // leaves the old sheet in place. The returned pointer stays owned by the window content, and
    // callers must not delete it.
    if (m_sheet)
        delete m_sheet.data();
    m_sheet = sheet;
    return sheet;
}
