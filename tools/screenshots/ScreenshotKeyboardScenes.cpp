#include "ScreenshotKeyboardScenes.h"

#include "App/AppServices.h"
#include "Features/Dashboard/DashboardTab.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"

#include <QDateTime>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>

namespace ScreenshotKeyboardScenes {
namespace {

using Result = ScreenshotStage::Result;
using ItemTest = std::function<bool(const QQuickItem *)>;

// More Tab presses than the window has stops: a path that needs more is a trap.
constexpr int tabLimit = 150;

// Through the window system's path, as a keyboard's keys come: shortcuts first.
void pressKey(QWindow *window, Qt::Key key)
{
    QTest::keyClick(window, key);
}

QString focusName(const QQuickWindow *window)
{
    const QQuickItem *focused = window->activeFocusItem();
    if (!focused)
        return QStringLiteral("nothing");
    return focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className()) : focused->objectName();
}

ItemTest named(const QString &name)
{
    return [name](const QQuickItem *item) { return item->objectName() == name; };
}

bool isInside(const QQuickItem *item, const QString &ancestorName)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->objectName() == ancestorName)
            return true;
    }
    return false;
}

// Whether the item tree from `root` holds an item that passes.
bool showsItem(const QQuickItem *root, const ItemTest &test)
{
    if (test(root))
        return true;
    const QList<QQuickItem *> children = root->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&](const QQuickItem *child) { return showsItem(child, test); });
}

Result tabUntil(QQuickWindow *window, const ItemTest &reached, const QString &what)
{
    for (int presses = 0; presses < tabLimit; ++presses) {
        if (const QQuickItem *focused = window->activeFocusItem(); focused && reached(focused))
            return {};
        pressKey(window, Qt::Key_Tab);
    }
    return std::unexpected(QStringLiteral("Tab never reached %1; the focus is on %2").arg(what, focusName(window)));
}

// The window takes the keyboard, with the focus on no control yet.
QCoro::Task<Result> takeKeyboard(ScreenshotStage &stage)
{
    QPointer<QQuickWindow> window = stage.window();
    window->requestActivate();
    auto activated = stage.waitUntil([window] { return window && window->isActive(); },
                                     QStringLiteral("the window to take the keyboard"), std::chrono::seconds(5));
    const Result active = co_await std::move(activated);
    if (!active)
        co_return active;
    window->contentItem()->forceActiveFocus();
    co_return co_await stage.waitForStillness();
}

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

ChatSession storedChat(const QString &title, qint64 minutesAgo)
{
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = QStringLiteral("main");
    chat.title = title;
    chat.updatedAt = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    chat.createdAt = chat.updatedAt;
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessage::ChatRole::user;
    message.content = title;
    chat.messages.append(message);
    return chat;
}

QCoro::Task<Result> sendFromComposer(ScreenshotStage &stage)
{
    QQuickWindow *window = stage.window();
    if (const Result reached = tabUntil(window, named(QStringLiteral("composerEditor")), QStringLiteral("the composer")); !reached)
        co_return reached;
    const QString text = QStringLiteral("Sent by keyboard");
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
    QQuickItem *editor = window->activeFocusItem();
    if (editor->property("text").toString() != text)
        co_return std::unexpected(QStringLiteral("the composer holds \"%1\" after typing").arg(editor->property("text").toString()));
    pressKey(window, Qt::Key_Return);
    QPointer<QQuickItem> field = editor;
    auto sent = stage.waitUntil(
        [field, window, text] {
            return field && field->property("text").toString().isEmpty()
                   && showsItem(window->contentItem(), [&](const QQuickItem *item) {
                          return item->property("content").toString() == text && ScreenshotStage::isShown(item);
                      });
        },
        QStringLiteral("Return to send the message and the chat to show it"));
    if (const Result shown = co_await std::move(sent); !shown)
        co_return shown;
    // The chat is stored before the next screen's reset removes the stored chats.
    QPointer<ChatSessionStore> store = stage.app()->services()->dashboardViewModel()->chatSessionStore();
    auto stored = stage.waitUntil([store] { return store && !store->index().isEmpty(); },
                                  QStringLiteral("the sent chat to be stored"));
    const Result kept = co_await std::move(stored);
    if (store)
        store->waitForPendingWrites();
    co_return kept;
}

QCoro::Task<Result> switchChat(ScreenshotStage &stage)
{
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const ChatSession first = storedChat(QStringLiteral("Release checklist"), 5);
    dashboard->chatSessionStore()->saveSession(first);
    dashboard->chatSessionStore()->saveSession(storedChat(QStringLiteral("Weekly report draft"), 60));
    dashboard->chatSessionStore()->waitForPendingWrites();
    dashboard->switchSession(first.id, QStringLiteral("main"));
    dashboard->selectTab(DashboardTab::Chat);
    auto listed = stage.waitForItem(QStringLiteral("sessionRow_Weekly report draft"));
    if (const Result rows = co_await std::move(listed); !rows)
        co_return rows;
    QQuickWindow *window = stage.window();
    const auto isRow = [](const QQuickItem *item) { return item->objectName().startsWith(QLatin1String("sessionRow_")); };
    if (const Result reached = tabUntil(window, isRow, QStringLiteral("a chat row")); !reached)
        co_return reached;
    const QString firstRow = focusName(window);
    pressKey(window, Qt::Key_Down);
    QPointer<QQuickItem> next = window->activeFocusItem();
    if (!next || !isRow(next) || next->objectName() == firstRow)
        co_return std::unexpected(QStringLiteral("Down from %1 moved the focus to %2").arg(firstRow, focusName(window)));
    pressKey(window, Qt::Key_Return);
    auto opened = stage.waitUntil([next] { return next && next->property("isOpen").toBool(); },
                                  QStringLiteral("Return to open %1").arg(next->objectName()));
    co_return co_await std::move(opened);
}

QCoro::Task<Result> openSettings(ScreenshotStage &stage)
{
    QQuickWindow *window = stage.window();
    if (const Result reached = tabUntil(window, named(QStringLiteral("settingsRow")), QStringLiteral("the settings row")); !reached)
        co_return reached;
    pressKey(window, Qt::Key_Return);
    auto opened = stage.waitForPage(QStringLiteral("settingsShortcutPanel"));
    if (const Result shown = co_await std::move(opened); !shown)
        co_return shown;
    const QString focusedFirst = focusName(window);
    pressKey(window, Qt::Key_Tab);
    if (!window->activeFocusItem() || !isInside(window->activeFocusItem(), QStringLiteral("settingsShortcutPanel")))
        co_return std::unexpected(QStringLiteral("Tab in the settings panel went from %1 to %2").arg(focusedFirst, focusName(window)));
    co_return co_await stage.waitForStillness();
}

// Esc in the overlay a key opened closes it, and the focus is back on `opener`.
QCoro::Task<Result> escapeBackTo(ScreenshotStage &stage, QString opener, QString overlay)
{
    QPointer<QQuickWindow> window = stage.window();
    if (const Result reached = tabUntil(window, named(opener), opener); !reached)
        co_return reached;
    pressKey(window, Qt::Key_Return);
    auto opened = stage.waitUntil(
        [window, overlay] {
            return window && window->activeFocusItem() && isInside(window->activeFocusItem(), overlay);
        },
        QStringLiteral("%1 to open with the focus inside").arg(overlay));
    if (const Result shown = co_await std::move(opened); !shown)
        co_return shown;
    pressKey(window, Qt::Key_Escape);
    auto closed = stage.waitUntil(
        [window, opener, overlay] {
            const QQuickItem *shown = window ? ScreenshotStage::itemNamed(window->contentItem(), overlay) : nullptr;
            return window && (!shown || !ScreenshotStage::isShown(shown)) && focusName(window) == opener;
        },
        QStringLiteral("Esc to close %1 and hand the focus back to %2").arg(overlay, opener));
    co_return co_await std::move(closed);
}

QCoro::Task<Result> escapeCloses(ScreenshotStage &stage)
{
    auto search = escapeBackTo(stage, QStringLiteral("searchChatsRow"), QStringLiteral("globalSessionSearchOverlay"));
    if (const Result closed = co_await std::move(search); !closed)
        co_return closed;
    auto settings = escapeBackTo(stage, QStringLiteral("settingsRow"), QStringLiteral("settingsShortcutPanel"));
    if (const Result closed = co_await std::move(settings); !closed)
        co_return closed;
    co_return co_await stage.waitForStillness();
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result ready = co_await reachDashboard(stage);
    if (!ready)
        co_return ready;
    switch (scene) {
    case Scene::SendFromComposer: co_return co_await sendFromComposer(stage);
    case Scene::SwitchChat: co_return co_await switchChat(stage);
    case Scene::OpenSettings: co_return co_await openSettings(stage);
    case Scene::EscapeCloses: co_return co_await escapeCloses(stage);
    }
    co_return std::unexpected(QStringLiteral("unknown keyboard scene"));
}

} // namespace ScreenshotKeyboardScenes
