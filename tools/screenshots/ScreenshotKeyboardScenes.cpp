/*
 * Drives the running app through synthetic key presses and checks where the keyboard focus ends
 * up. registerScenes gives the run named entries, and their callbacks go through reach, which
 * brings up the dashboard, takes the keyboard and then runs one coroutine per scene; the skill and
 * plugin cards instead start from their own catalogue scenes. A scene usually walks to a control
 * with tabUntil, presses a key, then either reads the focus at once or waits on a condition. The
 * first step that fails ends the scene with a std::unexpected text, often naming the item that
 * holds the focus. A scene that succeeds leaves the window in the state it worked towards, so the
 * order of its last steps matters.
 */
#include "ScreenshotKeyboardScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "ScreenshotInspection.h"
#include "ScreenshotPluginScenes.h"
#include "ScreenshotSkillScenes.h"

#include "App/AppDelegate.h"
#include "App/AppServices.h"
#include "Pages/DashboardTab.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Pages/SettingsPageSection.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Platform/HomeDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QKeySequence>
#include <QGuiApplication>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

namespace ScreenshotKeyboardScenes {
namespace {

using Result = ScreenshotStage::Result;
using ItemTest = std::function<bool(const QQuickItem *)>;

// More Tab presses than the window has stops: a path that needs more is a trap.
constexpr int tabLimit = 150;

// Through the window system's path, as a keyboard's keys come: shortcuts first.
void pressKey(QWindow *window, Qt::Key key)
{
    // keyClick sends a press and a release. Callers such as expectAfterKey read the focus straight
    // after this returns, while effects that take longer are awaited with waitUntil.
    QTest::keyClick(window, key);
}

// Gives the text that error messages and several focus checks use for the focused item. An item
// without an object name is reported by its class name, so two unnamed items of one class read the
// same. The window must not be null.
QString focusName(const QQuickWindow *window)
{
    const QQuickItem *focused = window->activeFocusItem();
    // The word "nothing" doubles as a marker: focusFollowsScreens compares against it to rule out
    // a window without a focused item.
    if (!focused)
        return QStringLiteral("nothing");
    return focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className()) : focused->objectName();
}

// Builds an exact, case-sensitive match on the object name. Where several items share a name, as
// list rows may, the first one that Tab reaches passes.
ItemTest named(const QString &name)
{
    // The name is captured by value because the test is kept in coroutine parameters and step
    // lists, and outlives this call.
    return [name](const QQuickItem *item) { return item->objectName() == name; };
}

// Climbs from the item to the root and compares names on the way. The item itself counts as
// inside, and a null item gives false, so a window without a focused item can be passed straight
// in.
bool isInside(const QQuickItem *item, const QString &ancestorName)
{
    // parentItem is the visual parent in the scene, which can differ from the QObject parent that
    // owns the item.
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->objectName() == ancestorName)
            return true;
    }
    return false;
}

// Whether the item tree from `root` holds an item that passes.
bool showsItem(const QQuickItem *root, const ItemTest &test)
{
    // The root is tested before its children, so the search goes depth first and stops at the
    // first match. The root must not be null.
    if (test(root))
        return true;
    const QList<QQuickItem *> children = ScreenshotInspection::ownChildItems(root);
    return std::any_of(children.cbegin(), children.cend(), [&](const QQuickItem *child) { return showsItem(child, test); });
}

// Presses Tab until the focused item passes the test. The focus is tested before each press, so an
// item that already has the focus costs no press, and callers can use this to make sure of a
// position as well as to reach it. With a limit of 150, the tests run after 0 to 149 presses.
Result tabUntil(QQuickWindow *window, const ItemTest &reached, const QString &what)
{
    for (int presses = 0; presses < tabLimit; ++presses) {
        // No focused item is not an error here: the next Tab may give the focus to the first stop.
        if (const QQuickItem *focused = window->activeFocusItem(); focused && reached(focused))
            return {};
        pressKey(window, Qt::Key_Tab);
    }
    // The message names the item where the walk ended, which shows where a focus loop holds the
    // keyboard.
    return std::unexpected(QStringLiteral("Tab never reached %1; the focus is on %2").arg(what, focusName(window)));
}

// The window takes the keyboard, with the focus on no control yet.
QCoro::Task<Result> takeKeyboard(ScreenshotStage &stage)
{
    // QPointer turns null if the window is destroyed while this coroutine is suspended, and the
    // wait below tests it on each check.
    QPointer<QQuickWindow> window = stage.window();
    // requestActivate only asks the window system for the keyboard. The activation comes later, so
    // key presses must wait for isActive.
    window->requestActivate();
    auto activated = stage.waitUntil([window] { return window && window->isActive(); },
                                     QStringLiteral("the window to take the keyboard"), std::chrono::seconds(5));
    const Result active = co_await std::move(activated);
    if (!active)
        co_return active;
    // Starts later Tab walks from the window's root item, not from a control that happened to have
    // the focus before.
    window->contentItem()->forceActiveFocus();
    co_return co_await stage.waitForStillness();
}

// Brings up what the dashboard scenes share: a core first, then the signed-in dashboard, then the
// keyboard. The order matters because takeKeyboard works on the window that the sign-in has
// brought to the dashboard. The first failure is returned unchanged.
QCoro::Task<Result> reachDashboard(ScreenshotStage &stage)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto shown = stage.signInToDashboard();
    const Result dashboard = co_await std::move(shown);
    if (!dashboard)
        co_return dashboard;
    co_return co_await takeKeyboard(stage);
}

// Builds a chat in memory only; the caller still has to save it. It belongs to the "main" agent
// and holds one user message whose text is the title. Callers change agentId or projectId before
// saving when the chat belongs elsewhere.
ChatSession storedChat(const QString &title, qint64 minutesAgo)
{
    ChatSession chat;
    // A fresh id for each call keeps chats with the same title apart across repeated runs.
    chat.id = QUuid::createUuid();
    chat.agentId = QStringLiteral("main");
    chat.title = title;
    // Minutes become negative seconds: 5 gives -300 and 60 gives -3600, so "Release checklist" is
    // dated 55 minutes later than "Weekly report draft" in switchChat.
    chat.updatedAt = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    chat.createdAt = chat.updatedAt;
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessage::ChatRole::user;
    message.content = title;
    chat.messages.append(message);
    return chat;
}

// Types a message into the composer, sends it with Return, and waits first for the chat to show it
// and then for the store to hold it.
QCoro::Task<Result> sendFromComposer(ScreenshotStage &stage)
{
    QQuickWindow *window = stage.window();
    if (const Result reached = tabUntil(window, named(QStringLiteral("composerEditor")), QStringLiteral("the composer")); !reached)
        co_return reached;
    const QString text = QStringLiteral("Sent by keyboard");
    // This overload of keyClick takes a Latin-1 character, and toLatin1 gives 0 for anything
    // outside that range, so the sample text has to stay within Latin-1.
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
    QQuickItem *editor = window->activeFocusItem();
    // Reading the text back before Return separates a typing failure from a sending failure, and
    // the message shows what the composer really holds.
    if (editor->property("text").toString() != text)
        co_return std::unexpected(QStringLiteral("the composer holds \"%1\" after typing").arg(editor->property("text").toString()));
    pressKey(window, Qt::Key_Return);
    QPointer<QQuickItem> field = editor;
    // Two things must hold together: the composer has been emptied, and a shown item carries
    // exactly the sent text as its content. An empty composer alone would also pass if the text
    // were lost.
    auto sent = stage.waitUntil(
        [field, window, text] {
            return field && field->property("text").toString().isEmpty()
                   && showsItem(window->contentItem(), [&](const QQuickItem *item) {
                          // isShown keeps an item that exists in the tree but is not on screen
                          // from counting as the sent message.
                          return item->property("content").toString() == text && ScreenshotStage::isShown(item);
                      });
        },
        QStringLiteral("Return to send the message and the chat to show it"));
    if (const Result shown = co_await std::move(sent); !shown)
        co_return shown;
    // The chat is stored before the next screen's reset removes the stored chats.
    QPointer<ChatSessionStore> store = stage.app()->services()->dashboardWindow().navigation->chatSessionStore();
    // Any entry in the index satisfies this wait, so it relies on the store being empty before the
    // message was sent.
    auto stored = stage.waitUntil([store] { return store && !store->index().isEmpty(); },
                                  QStringLiteral("the sent chat to be stored"));
    const Result kept = co_await std::move(stored);
    // The index can list a chat while its write is still pending, so the writes are flushed before
    // the scene ends. This also runs when the wait failed, as long as the store still exists.
    if (store)
        store->waitForPendingWrites();
    co_return kept;
}

// Stores two chats, opens the first, then moves from one row to another with Down and opens that
// one with Return. Which row comes first is not assumed: it only matters that the focus moves to a
// different row and that this row opens.
QCoro::Task<Result> switchChat(ScreenshotStage &stage)
{
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    const ChatSession first = storedChat(QStringLiteral("Release checklist"), 5);
    parts.navigation->chatSessionStore()->saveSession(first);
    parts.navigation->chatSessionStore()->saveSession(storedChat(QStringLiteral("Weekly report draft"), 60));
    // The saves are finished before switchSession refers to the first chat by its id.
    parts.navigation->chatSessionStore()->waitForPendingWrites();
    parts.sessions->switchSession(first.id, QStringLiteral("main"));
    dashboard->selectTab(DashboardTab::Chat);
    // Row names are the prefix plus the chat's title, so this waits for the second chat's row
    // before any Tab is pressed.
    auto listed = stage.waitForItem(QStringLiteral("sessionRow_Weekly report draft"));
    if (const Result rows = co_await std::move(listed); !rows)
        co_return rows;
    QQuickWindow *window = stage.window();
    const auto isRow = [](const QQuickItem *item) { return item->objectName().startsWith(QLatin1String("sessionRow_")); };
    if (const Result reached = tabUntil(window, isRow, QStringLiteral("a chat row")); !reached)
        co_return reached;
    // Rows are compared by name, which works because the two titles differ; chats with equal
    // titles would look like no movement at all.
    const QString firstRow = focusName(window);
    pressKey(window, Qt::Key_Down);
    QPointer<QQuickItem> next = window->activeFocusItem();
    // Rejects three outcomes: no focus at all, focus on something other than a chat row, and focus
    // that stayed where it was.
    if (!next || !isRow(next) || next->objectName() == firstRow)
        co_return std::unexpected(QStringLiteral("Down from %1 moved the focus to %2").arg(firstRow, focusName(window)));
    pressKey(window, Qt::Key_Return);
    // The row reports through its isOpen property that its chat is the one opened. The pointer is
    // tested first because the list may rebuild its rows meanwhile.
    auto opened = stage.waitUntil([next] { return next && next->property("isOpen").toBool(); },
                                  QStringLiteral("Return to open %1").arg(next->objectName()));
    co_return co_await std::move(opened);
}

// Opens the settings panel from its sidebar row and checks that a Tab press lands inside the panel
// and not on the page behind it.
QCoro::Task<Result> openSettings(ScreenshotStage &stage)
{
    QQuickWindow *window = stage.window();
    if (const Result reached = tabUntil(window, named(QStringLiteral("settingsRow")), QStringLiteral("the settings row")); !reached)
        co_return reached;
    pressKey(window, Qt::Key_Return);
    auto opened = stage.waitForPage(QStringLiteral("settingsShortcutPanel"));
    if (const Result shown = co_await std::move(opened); !shown)
        co_return shown;
    // Kept for the error text alone. Where the focus sits before the Tab is not checked here,
    // while escapeBackTo does require it to be inside on opening.
    const QString focusedFirst = focusName(window);
    pressKey(window, Qt::Key_Tab);
    if (!window->activeFocusItem() || !isInside(window->activeFocusItem(), QStringLiteral("settingsShortcutPanel")))
        co_return std::unexpected(QStringLiteral("Tab in the settings panel went from %1 to %2").arg(focusedFirst, focusName(window)));
    co_return co_await stage.waitForStillness();
}

// Tab to `opener` and press Return: the overlay opens with the focus inside
// it, Esc closes it and the focus is back on that very item.
QCoro::Task<Result> escapeBackTo(ScreenshotStage &stage, ItemTest isOpener, QString opener, QString overlay)
{
    // The parameters other than the stage are taken by value because the coroutine suspends, and
    // references to a caller's temporaries could dangle by the time it resumes.
    QPointer<QQuickWindow> window = stage.window();
    if (const Result reached = tabUntil(window, isOpener, opener); !reached)
        co_return reached;
    // The item itself is remembered, not its name. Catalogue rows may share one name, so a name
    // comparison could accept the focus on a neighbouring row.
    QPointer<QQuickItem> openedBy = window->activeFocusItem();
    // A control's ring follows its visual focus; a plain item has none.
    const QVariant ringBefore = openedBy->property("visualFocus");
    pressKey(window, Qt::Key_Return);
    auto opened = stage.waitUntil(
        [window, overlay] {
            // The overlay counts as open once the focus is somewhere within it, so an overlay that
            // shows but leaves the focus behind makes this wait fail.
            return window && window->activeFocusItem() && isInside(window->activeFocusItem(), overlay);
        },
        QStringLiteral("%1 to open with the focus inside").arg(overlay));
    // The focus name is read after the wait has ended, so the message describes the state at the
    // failure.
    if (const Result shown = co_await std::move(opened); !shown)
        co_return std::unexpected(QStringLiteral("%1; the focus is on %2").arg(shown.error(), focusName(window)));
    pressKey(window, Qt::Key_Escape);
    auto closed = stage.waitUntil(
        [window, openedBy, overlay, ringBefore] {
            // Closing may remove the overlay from the tree or merely hide it; either counts as
            // closed.
            const QQuickItem *shown = window ? ScreenshotStage::itemNamed(window->contentItem(), overlay) : nullptr;
            // The focus must be on the very same item with the same visualFocus value as before.
            // On an item without that property both values are invalid variants, which compare
            // equal, so the ring test passes for it.
            return window && (!shown || !ScreenshotStage::isShown(shown)) && openedBy
                && window->activeFocusItem() == openedBy && openedBy->property("visualFocus") == ringBefore;
        },
        QStringLiteral("Esc to close %1 and hand the focus back to %2, its ring shown").arg(overlay, opener));
    if (const Result back = co_await std::move(closed); !back)
        co_return std::unexpected(QStringLiteral("%1; the focus is on %2").arg(back.error(), focusName(window)));
    co_return Result{};
}

// Shortcut for an opener found by its object name, which then also describes it in the messages.
QCoro::Task<Result> escapeBackTo(ScreenshotStage &stage, QString opener, QString overlay)
{
    co_return co_await escapeBackTo(stage, named(opener), opener, overlay);
}

// Looks among the stage's popup windows for one named either on the window or on its content item,
// since a QML window may carry the name in either place. Returns the first match, or null. Callers
// look it up again for each check and so never keep a pointer to a window that may close.
QQuickWindow *windowNamed(ScreenshotStage &stage, const QString &name)
{
    const QList<QQuickWindow *> windows = stage.popupWindows();
    const auto found = std::find_if(windows.cbegin(), windows.cend(), [&](const QQuickWindow *window) {
        return window->objectName() == name || window->contentItem()->objectName() == name;
    });
    return found == windows.cend() ? nullptr : *found;
}

// A window of its own opened from the main window: it takes the keyboard,
// Esc closes it and the main window has the keyboard back on what had it.
QCoro::Task<Result> escapeClosesWindow(ScreenshotStage &stage, std::function<void()> open, QString name, QString focusInside)
{
    // The main window's focus, its name and its ring are recorded before open() runs, because
    // opening moves the keyboard elsewhere. Something in the main window must have the focus at
    // this point: the closing wait needs focusedBefore and cannot pass without it.
    QPointer<QQuickWindow> main = stage.window();
    QPointer<QQuickItem> focusedBefore = main->activeFocusItem();
    const QString before = focusName(main);
    const QVariant ringBefore = focusedBefore ? focusedBefore->property("visualFocus") : QVariant();
    // How the window is opened is left to the caller: a key press for the help window, a signal
    // for the tray popup.
    open();
    auto opened = stage.waitUntil(
        [&stage, name, focusInside] {
            const QQuickWindow *window = windowNamed(stage, name);
            // The new window must be the application's focus window, not just visible. When
            // focusInside is empty the check stops there; otherwise the named item in it must have
            // the focus too.
            return window && QGuiApplication::focusWindow() == window
                && (focusInside.isEmpty() || (window->activeFocusItem() && window->activeFocusItem()->objectName() == focusInside));
        },
        QStringLiteral("%1 to open with the keyboard%2").arg(name, focusInside.isEmpty() ? QString() : QStringLiteral(" in ") + focusInside));
    if (const Result shown = co_await std::move(opened); !shown)
        co_return shown;
    // Esc goes to the popup window itself, because key events are delivered to the window they are
    // sent to.
    pressKey(windowNamed(stage, name), Qt::Key_Escape);
    auto closed = stage.waitUntil(
        [&stage, main, name, focusedBefore, ringBefore] {
            // Three things must come back: the popup is no longer found, the main window has the
            // keyboard, and its earlier item has the focus with an unchanged ring.
            return !windowNamed(stage, name) && main && QGuiApplication::focusWindow() == main && focusedBefore
                && main->activeFocusItem() == focusedBefore && focusedBefore->property("visualFocus") == ringBefore;
        },
        QStringLiteral("Esc to close %1 and give the keyboard back to %2, its ring shown").arg(name, before));
    if (const Result back = co_await std::move(closed); !back)
        co_return std::unexpected(QStringLiteral("%1; the focus is on %2").arg(back.error(), focusName(main)));
    co_return Result{};
}

// Runs four open-and-close rounds on one dashboard. The order carries state: the settings round
// ends with the focus on the settings row, which gives the help and tray rounds the focused item
// that escapeClosesWindow needs.
QCoro::Task<Result> escapeCloses(ScreenshotStage &stage)
{
    auto search = escapeBackTo(stage, QStringLiteral("searchChatsRow"), QStringLiteral("globalSessionSearchOverlay"));
    if (const Result closed = co_await std::move(search); !closed)
        co_return closed;
    auto settings = escapeBackTo(stage, QStringLiteral("settingsRow"), QStringLiteral("settingsShortcutPanel"));
    if (const Result closed = co_await std::move(settings); !closed)
        co_return closed;
    QPointer<QQuickWindow> window = stage.window();
    // F1 is sent to the main window as a shortcut, so no control has to be reached with Tab first.
    auto help = escapeClosesWindow(stage, [window] { if (window) pressKey(window, Qt::Key_F1); },
                                   QStringLiteral("helpAssistantWindow"), QStringLiteral("helpInput"));
    if (const Result closed = co_await std::move(help); !closed)
        co_return closed;
    // A virtual display has no tray icon to click: send what its click sends.
    QPointer<AppDelegate> delegate = stage.app()->appDelegate();
    auto tray = escapeClosesWindow(stage, [delegate] { if (delegate) Q_EMIT delegate->popoverToggleRequested(); },
                                   QStringLiteral("trayPopup"), QString());
    if (const Result closed = co_await std::move(tray); !closed)
        co_return closed;
    co_return co_await stage.waitForStillness();
}

// Each catalogue's card: Tab to a row, Return opens its card with the focus
// inside, Esc closes it with the focus back on the row.
QCoro::Task<Result> escapeClosesCard(ScreenshotStage &stage, QString rowName, QString overlay)
{
    // The skill and plugin scenes bypass reachDashboard, where other scenes take the keyboard, so
    // it is taken here before the first Tab.
    if (const Result ready = co_await takeKeyboard(stage); !ready)
        co_return ready;
    co_return co_await escapeBackTo(stage, named(rowName), rowName, overlay);
}

// Lets the skill scenes put up the recommended catalogue, then opens and closes the first row that
// Tab reaches.
QCoro::Task<Result> escapeClosesSkillCard(ScreenshotStage &stage)
{
    auto page = ScreenshotSkillScenes::reach(stage, ScreenshotSkillScenes::Scene::Recommend);
    if (const Result shown = co_await std::move(page); !shown)
        co_return shown;
    co_return co_await escapeClosesCard(stage, QStringLiteral("catalogSkillListRow"), QStringLiteral("skillDetailOverlay"));
}

// Follows the same path as the skill card, starting from the plugin catalogue.
QCoro::Task<Result> escapeClosesPluginCard(ScreenshotStage &stage)
{
    auto page = ScreenshotPluginScenes::reach(stage, ScreenshotPluginScenes::Scene::Recommend);
    if (const Result shown = co_await std::move(page); !shown)
        co_return shown;
    co_return co_await escapeClosesCard(stage, QStringLiteral("catalogPluginListRow"), QStringLiteral("pluginDetailOverlay"));
}

// Runs after reachDashboard, so the keyboard is already taken and escapeBackTo can be called
// directly. The cards are awaited first because tabUntil does not wait for items that are still
// loading.
QCoro::Task<Result> escapeClosesAgentCard(ScreenshotStage &stage)
{
    stage.app()->services()->dashboardViewModel()->selectTab(DashboardTab::Market);
    auto listed = stage.waitForItem(QStringLiteral("agentCard"));
    if (const Result cards = co_await std::move(listed); !cards)
        co_return cards;
    co_return co_await escapeBackTo(stage, QStringLiteral("agentCard"), QStringLiteral("marketplaceDetailOverlay"));
}

// Asks the one-time question again, as a fresh setup does.
void offerRecommendedExtras(ScreenshotStage &stage)
{
    // The stored answer is removed before the offer. recommendedExtrasHoldFocus calls this again
    // after an answer was given, and needs the question to come up each time.
    QSettings().remove(RecommendedExtrasPrompt::answerKey);
    stage.app()->services()->dashboardWindow().windowState->recommendedExtras()->offerIfUnanswered(true);
}

// Waits until any item within the overlay or page has the focus, without asking which one. The
// text in `what` describes the wait, and a failure adds the item that has the focus instead.
QCoro::Task<Result> waitForFocusIn(ScreenshotStage &stage, QString overlay, QString what)
{
    QPointer<QQuickWindow> window = stage.window();
    auto inside = stage.waitUntil(
        [window, overlay] { return window && window->activeFocusItem() && isInside(window->activeFocusItem(), overlay); },
        what);
    if (const Result shown = co_await std::move(inside); !shown)
        co_return std::unexpected(QStringLiteral("%1; the focus is on %2").arg(shown.error(), focusName(window)));
    co_return Result{};
}

// Waits until the overlay is gone or hidden and the given item has the focus again. Unlike
// escapeBackTo it does not compare the focus ring. If the opener is destroyed the wait cannot
// pass.
QCoro::Task<Result> waitForFocusBack(ScreenshotStage &stage, QPointer<QQuickItem> opener, QString overlay, QString what)
{
    QPointer<QQuickWindow> window = stage.window();
    auto closed = stage.waitUntil(
        [window, opener, overlay] {
            const QQuickItem *shown = window ? ScreenshotStage::itemNamed(window->contentItem(), overlay) : nullptr;
            return window && (!shown || !ScreenshotStage::isShown(shown)) && opener && window->activeFocusItem() == opener;
        },
        what);
    if (const Result back = co_await std::move(closed); !back)
        co_return std::unexpected(QStringLiteral("%1; the focus is on %2").arg(back.error(), focusName(window)));
    co_return Result{};
}

// The question about the recommended extras holds the keyboard while it is
// up: what is typed stays out of the composer behind it, Tab stays inside,
// Return and Space press the focused button, Esc answers no, and the
// composer has the focus back each time.
QCoro::Task<Result> recommendedExtrasHoldFocus(ScreenshotStage &stage)
{
    const QString overlay = QStringLiteral("recommendedExtrasPrompt");
    QPointer<QQuickWindow> window = stage.window();
    if (const Result reached = tabUntil(window, named(QStringLiteral("composerEditor")), QStringLiteral("the composer")); !reached)
        co_return reached;
    // Later checks compare with this very item, so a composer that was rebuilt while the question
    // was up would not count as getting the focus back.
    QPointer<QQuickItem> composer = window->activeFocusItem();
    offerRecommendedExtras(stage);
    // The wait ends only once the decline button has the focus. Typing earlier could send the key
    // to the composer simply because the question had not opened yet.
    auto taken = stage.waitUntil([window] { return window && focusName(window) == QLatin1String("recommendedDecline"); },
                                 QStringLiteral("the question to take the focus on its decline button"));
    if (const Result inside = co_await std::move(taken); !inside)
        co_return std::unexpected(QStringLiteral("%1; the focus is on %2").arg(inside.error(), focusName(window)));
    QTest::keyClick(window, 'x');
    // The composer has not been typed into in this scene, so any text in it now comes from the key
    // press above.
    if (!composer->property("text").toString().isEmpty())
        co_return std::unexpected(QStringLiteral("a key typed over the question reached the composer"));
    QStringList stops;
    // Six presses go past the end of a short focus chain and round again: with two stops that is
    // three rounds. Each landing is checked at once, so a single step outside the question fails
    // the scene.
    for (int presses = 0; presses < 6; ++presses) {
        pressKey(window, Qt::Key_Tab);
        if (!window->activeFocusItem() || !isInside(window->activeFocusItem(), overlay))
            co_return std::unexpected(QStringLiteral("Tab left the question for %1").arg(focusName(window)));
        stops.append(focusName(window));
    }
    // Staying inside is not enough, since the focus could be stuck on one button. Both must appear
    // among the recorded stops.
    for (const QString &button : {QStringLiteral("recommendedDecline"), QStringLiteral("recommendedApprove")}) {
        if (!stops.contains(button))
            co_return std::unexpected(QStringLiteral("Tab never reached %1, only %2").arg(button, stops.join(QStringLiteral(", "))));
    }
    // Return and Space each press the decline button; the question comes back each time.
    for (const auto &[key, keyName] : {std::pair{Qt::Key_Return, QStringLiteral("Return")}, std::pair{Qt::Key_Space, QStringLiteral("Space")}}) {
        // The first round starts wherever the six Tabs ended and may need more presses. The second
        // starts on the decline button, so tabUntil returns without pressing anything.
        if (const Result reached = tabUntil(window, named(QStringLiteral("recommendedDecline")), QStringLiteral("the decline button")); !reached)
            co_return reached;
        pressKey(window, key);
        if (const Result back = co_await waitForFocusBack(
                stage, composer, overlay, QStringLiteral("%1 on the decline button to close the question, focus on the composer").arg(keyName));
            !back)
            co_return back;
        // The question is offered again after each round, including the last one, so that the Esc
        // below has a question to close.
        offerRecommendedExtras(stage);
        auto again = stage.waitUntil([window] { return window && focusName(window) == QLatin1String("recommendedDecline"); },
                                     QStringLiteral("the question to take the focus on its decline button again"));
        if (const Result inside = co_await std::move(again); !inside)
            co_return inside;
    }
    pressKey(window, Qt::Key_Escape);
    if (const Result back = co_await waitForFocusBack(stage, composer, overlay,
                                                      QStringLiteral("Esc to close the question, focus on the composer"));
        !back)
        co_return back;
    // Closing and answering are separate results: the question could disappear without an answer
    // being kept. This must be checked before the next offer, which removes the answer.
    if (!stage.app()->services()->dashboardWindow().windowState->recommendedExtras()->hasAnswer())
        co_return std::unexpected(QStringLiteral("Esc closed the question without answering it"));
    // The picture shows the question with the focus ring on its decline button.
    offerRecommendedExtras(stage);
    if (const Result inside = co_await waitForFocusIn(stage, overlay, QStringLiteral("the question to come back")); !inside)
        co_return inside;
    // Entering the question is accepted on any item inside it, so this makes sure of the decline
    // button. No key is pressed if it already has the focus.
    if (const Result reached = tabUntil(window, named(QStringLiteral("recommendedDecline")), QStringLiteral("the decline button")); !reached)
        co_return reached;
    co_return co_await stage.waitForStillness();
}

// The header of a sidebar group (an agent, a project folder) whose row has that name or prefix.
ItemTest headerOf(const QString &rowName)
{
    // The focus sits on a child named "rowHeader", while the identifying name is on its parent
    // row. Matching by prefix serves both uses: "agentRow_main" finds a given agent, and
    // "projectFolderRow_" finds a folder whatever id follows.
    return [rowName](const QQuickItem *item) {
        return item->objectName() == QLatin1String("rowHeader") && item->parentItem()
            && item->parentItem()->objectName().startsWith(rowName);
    };
}

// The key moves the focus to an item that passes, or says where it went.
Result expectAfterKey(QQuickWindow *window, Qt::Key key, const ItemTest &lands, const QString &what)
{
    // The starting point is read before the key press, since the message reports both where the
    // focus was and where it went.
    const QString from = focusName(window);
    pressKey(window, key);
    // The focus is read without waiting, so this suits only keys whose focus change happens while
    // the key is being handled.
    const QQuickItem *focused = window->activeFocusItem();
    if (focused && lands(focused))
        return {};
    // `what` has to be a verb phrase, as it follows "did not": for example "Down on rowHeader did
    // not move to the next agent; the focus is on composerEditor".
    return std::unexpected(QStringLiteral("%1 on %2 did not %3; the focus is on %4")
                               .arg(QKeySequence(key).toString(), from, what, focusName(window)));
}

// Reads the fold state from the parent of the focused item, so it means something only while the
// focus is on a group's header. With no focus, no parent or no such property it gives false, which
// is the same answer as for a folded group.
bool isGroupExpanded(const QQuickWindow *window)
{
    const QQuickItem *header = window->activeFocusItem();
    return header && header->parentItem() && header->parentItem()->property("isExpanded").toBool();
}

// Two agents, the first with a project folder: Up and Down walk the rows
// across groups, Right and Left unfold and fold a group, Left on a chat goes
// to its group, Return opens.
QCoro::Task<Result> walkSidebarTree(ScreenshotStage &stage)
{
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    // Two agents are needed so that the walk can cross from one group into the next.
    parts.navigation->state()->setAvailableAgents({
        {QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}},
        {QStringLiteral("writer"), QStringLiteral("Writer"), {}, {}, {}, {}},
    });
    // Folders an earlier screen bound stay in the home: the main agent gets only this one, unfolded.
    for (const QString &id : parts.navigation->state()->projectsById().keys())
        parts.projects->remove(id, QStringLiteral("main"));
    const QString folder = HomeDirectory::filePath(QStringLiteral("Projects/site"));
    // The folder is created on disk before it is attached to the agent.
    QDir().mkpath(folder);
    parts.projects->attach(folder, QStringLiteral("main"));
    // The new folder's id is needed for the chat below, so its record is found again by display
    // name, "site" being the last part of the path.
    const ProjectsById projects = parts.navigation->state()->projectsById();
    const auto site = std::find_if(projects.cbegin(), projects.cend(),
                                   [](const ProjectRecord &project) { return project.displayName == QLatin1String("site"); });
    if (site == projects.cend())
        co_return std::unexpected(QStringLiteral("the project folder was not attached"));
    const QString projectId = site->id;
    // One chat for each place the walk visits: directly under the main agent, inside its folder,
    // and under the writer agent.
    ChatSession general = storedChat(QStringLiteral("Release checklist"), 5);
    ChatSession inFolder = storedChat(QStringLiteral("Landing page copy"), 10);
    // The project id is what places this chat in the folder and not directly under the agent.
    inFolder.projectId = projectId;
    ChatSession writers = storedChat(QStringLiteral("Newsletter intro"), 20);
    writers.agentId = QStringLiteral("writer");
    for (const ChatSession &chat : {general, inFolder, writers})
        parts.navigation->chatSessionStore()->saveSession(chat);
    // The writes are finished before rebuildSessionsMirror, so the rebuild comes after all three
    // chats have been saved.
    parts.navigation->chatSessionStore()->waitForPendingWrites();
    parts.sessions->rebuildSessionsMirror();
    parts.sessions->switchSession(general.id, QStringLiteral("main"));
    dashboard->selectTab(DashboardTab::Chat);
    auto listed = stage.waitForItem(QStringLiteral("sessionRow_Release checklist"));
    if (const Result rows = co_await std::move(listed); !rows)
        co_return rows;

    QQuickWindow *window = stage.window();
    if (const Result reached = tabUntil(window, headerOf(QStringLiteral("agentRow_main")), QStringLiteral("the main agent's row")); !reached)
        co_return reached;
    // The group may start folded or unfolded. Folding it first when needed gives the Right key
    // below a known state to change.
    if (isGroupExpanded(window))
        pressKey(window, Qt::Key_Left);
    if (isGroupExpanded(window))
        co_return std::unexpected(QStringLiteral("Left did not fold the main agent's row"));
    pressKey(window, Qt::Key_Right);
    if (!isGroupExpanded(window))
        co_return std::unexpected(QStringLiteral("Right did not unfold the main agent's row"));
    // The steps depend on each other. From the main agent's unfolded header, Down goes to the
    // folder and then to its chat. The first Left goes to the folder's header; the second leaves
    // the focus there and folds it. That fold shows only in the next step, where Down must land on
    // "Release checklist" and not on "Landing page copy". The last three steps cross to the writer
    // and back, leaving the focus on the writer's header.
    const QList<std::tuple<Qt::Key, ItemTest, QString>> steps{
        {Qt::Key_Down, headerOf(QStringLiteral("projectFolderRow_")), QStringLiteral("move to the project folder")},
        {Qt::Key_Down, named(QStringLiteral("sessionRow_Landing page copy")), QStringLiteral("move to the folder's chat")},
        {Qt::Key_Left, headerOf(QStringLiteral("projectFolderRow_")), QStringLiteral("go to the chat's folder")},
        {Qt::Key_Left, headerOf(QStringLiteral("projectFolderRow_")), QStringLiteral("fold the folder")},
        {Qt::Key_Down, named(QStringLiteral("sessionRow_Release checklist")), QStringLiteral("skip the folded folder's chat")},
        {Qt::Key_Down, headerOf(QStringLiteral("agentRow_writer")), QStringLiteral("move to the next agent")},
        {Qt::Key_Up, named(QStringLiteral("sessionRow_Release checklist")), QStringLiteral("move back to the chat above")},
        {Qt::Key_Down, headerOf(QStringLiteral("agentRow_writer")), QStringLiteral("move to the next agent again")},
    };
    for (const auto &[key, lands, what] : steps) {
        if (const Result moved = expectAfterKey(window, key, lands, what); !moved)
            co_return moved;
    }
    // The writer's group may already be unfolded, and Right is pressed only if it is not. The
    // focus must still be on its header, where the last step left it.
    if (!isGroupExpanded(window))
        pressKey(window, Qt::Key_Right);
    if (const Result moved = expectAfterKey(window, Qt::Key_Down, named(QStringLiteral("sessionRow_Newsletter intro")),
                                            QStringLiteral("move into the unfolded agent's chats"));
        !moved)
        co_return moved;
    // The row is kept by pointer so the wait below asks this row, and not a later focused item,
    // whether its chat is open.
    QPointer<QQuickItem> row = window->activeFocusItem();
    pressKey(window, Qt::Key_Return);
    auto opened = stage.waitUntil([row] { return row && row->property("isOpen").toBool(); },
                                  QStringLiteral("Return to open the writer's chat"));
    if (const Result shown = co_await std::move(opened); !shown)
        co_return shown;
    co_return co_await stage.waitForStillness();
}

// After a change of screen the focus is on the new screen: a page a key
// opened from the sidebar, the chat after New chat, a page the pointer
// opened while the composer had the focus, the settings and the app after
// them.
QCoro::Task<Result> focusFollowsScreens(ScreenshotStage &stage)
{
    // Goes through the screens in one sitting, and each change starts from the focus the previous
    // one left. The steps are therefore not independent: the plugins page chosen midway is also
    // the page expected after leaving the settings.
    QPointer<QQuickWindow> window = stage.window();
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    // Navigation rows are named by the number of their tab in the enum, so the name is computed
    // from the enum and stays right if the values are reordered.
    const QString skillsRow = QStringLiteral("navRow_%1").arg(int(DashboardTab::Skills));
    if (const Result reached = tabUntil(window, named(skillsRow), QStringLiteral("the Skills row")); !reached)
        co_return reached;
    pressKey(window, Qt::Key_Return);
    if (const Result inside = co_await waitForFocusIn(stage, QStringLiteral("skillsTabView"),
                                                      QStringLiteral("Return on the Skills row to put the focus on the skills page"));
        !inside)
        co_return inside;
    if (const Result reached = tabUntil(window, named(QStringLiteral("newChatRow")), QStringLiteral("the New chat row")); !reached)
        co_return reached;
    pressKey(window, Qt::Key_Return);
    // Here the exact item matters: the user should be able to type at once, so the focus elsewhere
    // on the chat page would not do.
    auto typing = stage.waitUntil([window] { return window && focusName(window) == QLatin1String("composerEditor"); },
                                  QStringLiteral("New chat to put the focus in the composer"));
    if (const Result composer = co_await std::move(typing); !composer)
        co_return std::unexpected(QStringLiteral("%1; the focus is on %2").arg(composer.error(), focusName(window)));
    // As a click on a page row does: the chat and its composer go, the page comes.
    dashboard->selectTab(DashboardTab::Plugins);
    // The composer had the focus and goes away with the chat. This checks that the new page picks
    // the focus up, with no key press to help it.
    if (const Result inside = co_await waitForFocusIn(stage, QStringLiteral("pluginsTabView"),
                                                      QStringLiteral("the plugins page to take the focus the chat lost"));
        !inside)
        co_return inside;
    parts.windowState->openSettingsSection(SettingsPageSections::SettingsPageSection::Preferences);
    auto settings = stage.waitUntil(
        [window] {
            // The row's name is built from the section's number, like the navigation rows. Any
            // item inside that row is accepted, not just the row itself.
            return window && focusName(window) != QLatin1String("nothing")
                && isInside(window->activeFocusItem(), QStringLiteral("settingsRow_%1").arg(int(SettingsPageSections::SettingsPageSection::Preferences)));
        },
        QStringLiteral("the settings to put the focus on the row of their page"));
    if (const Result shown = co_await std::move(settings); !shown)
        co_return std::unexpected(QStringLiteral("%1; the focus is on %2").arg(shown.error(), focusName(window)));
    if (const Result reached = tabUntil(window, named(QStringLiteral("settingsBackButton")), QStringLiteral("Back to app")); !reached)
        co_return reached;
    pressKey(window, Qt::Key_Return);
    // Plugins was the selected tab when the settings opened, so that is the page to return to.
    if (const Result inside = co_await waitForFocusIn(stage, QStringLiteral("pluginsTabView"),
                                                      QStringLiteral("Back to app to put the focus on the plugins page"));
        !inside)
        co_return inside;
    // The picture shows the settings with the focus ring on the page's row.
    parts.windowState->openSettingsSection(SettingsPageSections::SettingsPageSection::Preferences);
    auto again = stage.waitUntil(
        [window] {
            return window && isInside(window->activeFocusItem(), QStringLiteral("settingsRow_%1").arg(int(SettingsPageSections::SettingsPageSection::Preferences)));
        },
        QStringLiteral("the settings to take the focus again"));
    if (const Result shown = co_await std::move(again); !shown)
        co_return shown;
    co_return co_await stage.waitForStillness();
}

} // namespace

// Prepares the app and runs one scene. It expects a stage on which the dashboard has not been
// brought up yet, since both paths do that themselves. The stage is held by reference and must
// outlive the returned task.
QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    // The catalogue pages bring the dashboard up with their own fixtures.
    if (scene == Scene::EscapeClosesSkillCard)
        co_return co_await escapeClosesSkillCard(stage);
    if (scene == Scene::EscapeClosesPluginCard)
        co_return co_await escapeClosesPluginCard(stage);
    // Runs only for the remaining scenes, so the two catalogue scenes do not sign in here as well.
    const Result ready = co_await reachDashboard(stage);
    if (!ready)
        co_return ready;
    // There is no default case, so a compiler can warn about an enumerator that is not listed.
    // Such a value would leave the switch and end in the error below.
    switch (scene) {
    case Scene::SendFromComposer: co_return co_await sendFromComposer(stage);
    case Scene::SwitchChat: co_return co_await switchChat(stage);
    case Scene::OpenSettings: co_return co_await openSettings(stage);
    case Scene::EscapeCloses: co_return co_await escapeCloses(stage);
    case Scene::EscapeClosesAgentCard: co_return co_await escapeClosesAgentCard(stage);
    case Scene::RecommendedExtras: co_return co_await recommendedExtrasHoldFocus(stage);
    case Scene::SidebarTree: co_return co_await walkSidebarTree(stage);
    case Scene::FocusFollowsScreens: co_return co_await focusFollowsScreens(stage);
    // Both were handled before the switch and are listed to keep it complete.
    case Scene::EscapeClosesSkillCard:
    case Scene::EscapeClosesPluginCard: break;
    }
    co_return std::unexpected(QStringLiteral("unknown keyboard scene"));
}

// Registers each scene under a short name with a description and a callback. The callbacks capture
// nothing and simply return the task from reach, so no coroutine depends on the lifetime of a
// lambda's captures.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("keyboard-composer"), QStringLiteral("Keyboard: Tab to the composer, type, Return sends"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::SendFromComposer);
                 });
    registry.add(QStringLiteral("keyboard-switch-chat"), QStringLiteral("Keyboard: Tab into the chats, Down, Return opens the next; its focus ring"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::SwitchChat); });
    registry.add(QStringLiteral("keyboard-settings"), QStringLiteral("Keyboard: Tab to settings, Return opens the panel, Tab moves inside it"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::OpenSettings); });
    // One entry covers four overlays and windows, so a failure in an early round ends the scene
    // before the later ones are tried.
    registry.add(QStringLiteral("keyboard-escape"),
                 QStringLiteral("Keyboard: Esc closes the chat search, the settings panel, Help and the tray popup, focus back on the opener"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::EscapeCloses); });
    // The cards have entries of their own because each needs a different page put up first.
    registry.add(QStringLiteral("keyboard-escape-skill"), QStringLiteral("Keyboard: Return opens a skill's card, Esc closes it, focus back on its row"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::EscapeClosesSkillCard);
                 });
    registry.add(QStringLiteral("keyboard-escape-plugin"), QStringLiteral("Keyboard: Return opens a plugin's card, Esc closes it, focus back on its row"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::EscapeClosesPluginCard);
                 });
    registry.add(QStringLiteral("keyboard-escape-agent"), QStringLiteral("Keyboard: Return opens an agent's card, Esc closes it, focus back on it"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::EscapeClosesAgentCard);
                 });
    registry.add(QStringLiteral("keyboard-recommended"),
                 QStringLiteral("Keyboard: the recommended-extras question holds the focus; Return and Esc answer it"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::RecommendedExtras); });
    registry.add(QStringLiteral("keyboard-sidebar-tree"),
                 QStringLiteral("Keyboard: arrows walk the agents, folders and chats of the sidebar, Return opens"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::SidebarTree); });
    // This scene goes through several pages, but ends on the settings, with the focus on the row
    // of the preferences page.
    registry.add(QStringLiteral("keyboard-screen-focus"),
                 QStringLiteral("Keyboard: the focus lands on each new page, the composer after New chat, and the settings"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::FocusFollowsScreens); });
}

} // namespace ScreenshotKeyboardScenes
