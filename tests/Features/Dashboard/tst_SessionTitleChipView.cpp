/*
 * Points a simulated mouse at the chip in the dashboard's title bar and follows the result into
 * the window state. build() opens a chat, gives it two user messages around one reply and hands
 * the window state to the QML. Hovering the chip must open a panel with the user messages, and
 * clicking one must leave its id in the window state as the requested jump. Opening and closing
 * are awaited, as they follow from pointer events.
 */
#include "HarnessViewHost.h"

#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/SessionTitleUserMessageListModel.h"
#include "QuickItemSearch.h"

#include <QQuickItem>
#include <QTest>

// The title bar's chip for the open chat: pointing at it lists the chat's
// user messages under it, and picking one asks the timeline to jump there.
class tst_SessionTitleChipView : public QObject
{
    Q_OBJECT

private:
    struct Host : HarnessViewHost
    {
        QQuickItem *build()
        {
            harness.build();
            const ChatSessionMetadata meta = harness.openChat(QStringLiteral("Trip plan"));
            // Three messages, of which the reply must not be listed: the list counts 2, and its
            // index 1 is "second question".
            harness.chat().setMessages(meta.agentId, {DashboardHarness::user(QStringLiteral("first question")),
                                                      DashboardHarness::reply(QStringLiteral("answer")),
                                                      DashboardHarness::user(QStringLiteral("second question"))});
            return show("import Zorvath.Features.Dashboard\nDashboardTitleBar { width: 800 }",
                        {{QStringLiteral("windowState"), QVariant::fromValue(harness.window.windowState)}});
        }

        // Looked up anew on each call because the panel does not exist until the chip is first
        // pointed at. Until then this is null and panelOpen() is false.
        QObject *panel() const { return view->findChild<QObject *>(QStringLiteral("sessionTitlePanel")); }
        bool panelOpen() const { return panel() && panel()->property("opened").toBool(); }

        static QPoint centre(const QQuickItem *item)
        {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        }
        void pointAt(const QQuickItem *item) { QTest::mouseMove(&window, centre(item)); }
        void clickAt(const QQuickItem *item)
        {
            // Moves before pressing, as a real pointer would, so the hover has already passed from
            // the chip to the item when the click arrives.
            pointAt(item);
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre(item));
        }

        // The chip once it shows; null when it does not.
        QQuickItem *shownChip() const
        {
            QQuickItem *chip = find("sessionTitleChip");
            // An item can be visible before layout has given it a width, and its centre would then
            // lie on its edge, so both are awaited.
            const bool shown = chip && QTest::qWaitFor([chip] { return chip->isVisible() && chip->width() > 0; });
            return shown ? chip : nullptr;
        }
    };

private Q_SLOTS:
    void pointingAtTheChipListsTheUserMessagesAndAPickJumpsToIt()
    {
        Host host;
        QVERIFY(host.build());
        QQuickItem *chip = host.shownChip();
        QVERIFY(chip);
        // Nothing of the list is made before it is first wanted.
        QVERIFY(!host.panel());

        host.pointAt(chip);
        QTRY_VERIFY(host.panelOpen());
        auto *list = host.view->findChild<QQuickItem *>(QStringLiteral("sessionTitleMessageList"));
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 2);

        QQuickItem *second = nullptr;
        // itemAtIndex gives null while the row's delegate is not built yet, so the call is
        // repeated until it returns an item.
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, second), Q_ARG(int, 1))
                    && second);
        host.clickAt(second);
        // Index 1 here is the same row that was clicked, so the id comes from the model and not
        // from a value written into the test.
        const QString expected = host.harness.window.windowState->userMessages()->index(1).data(
            SessionTitleUserMessageListModel::MessageIdRole).toString();
        // Without this an empty id would equal a jump that was never requested.
        QVERIFY(!expected.isEmpty());
        QTRY_COMPARE(host.harness.window.windowState->requestedUserMessageJumpId(), expected);
        QTRY_VERIFY(!host.panelOpen());
    }

    void leavingTheChipClosesTheListAndPointingAgainReopensIt()
    {
        Host host;
        QVERIFY(host.build());
        QQuickItem *chip = host.shownChip();
        QVERIFY(chip);
        host.pointAt(chip);
        QTRY_VERIFY(host.panelOpen());

        // A point near the right end of the 800 wide bar, away from the chip.
        QTest::mouseMove(&host.window, QPoint(790, 5));
        QTRY_VERIFY(!host.panelOpen());
        host.pointAt(chip);
        QTRY_VERIFY(host.panelOpen());
    }
};

QTEST_MAIN(tst_SessionTitleChipView)
#include "tst_SessionTitleChipView.moc"
