/*
 * Loads the status page's control buttons from QML into a real window and walks through the repair
 * questions. A click sets a question on the page model, the matching dialog opens, and only its
 * proceed button runs the repair, which here just raises a counter. The result of the safe repair
 * decides whether the emergency question follows. Each test gets a fresh page, engine, window and
 * view, and since dialogs open and close over time, the tests wait for their state instead of
 * reading it once.
 */
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

// The repair buttons and dialogs of the status page, over a page whose
// operations only count what they were asked to run.
class tst_StatusControlsView : public QObject
{
    Q_OBJECT

    int m_safeRepairs = 0;
    int m_forceRepairs = 0;
    // What the fake safe repair returns. It is read when the repair runs, so a test can set it
    // after init; init doesn't reset it, so each test sets its own value.
    bool m_offerEmergencyRepair = false;
    // Declared in order of dependence: the page points to the summary, and the view uses the page,
    // the engine and the window. Destruction in reverse order keeps those pointers valid.
    std::unique_ptr<StatusSummaryViewModel> m_summary;
    std::unique_ptr<StatusPageViewModel> m_page;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_view;

    // Searches the whole object tree below the view and gives null when no object has that name,
    // which is normal for a dialog not being asked.
    QObject *named(const QString &name) const { return m_view->findChild<QObject *>(name); }

    // Emits the button's clicked signal directly, so no mouse position or window focus is
    // involved.
    static void click(QObject *button) { QVERIFY(QMetaObject::invokeMethod(button, "clicked")); }

    // A question is made only while it is asked.
    bool dialogOpen(const QString &name) const
    {
        const QObject *dialog = named(name);
        return dialog && dialog->property("opened").toBool();
    }

private Q_SLOTS:
    void init()
    {
        m_safeRepairs = 0;
        m_forceRepairs = 0;
        StatusPageOperations ops;
        ops.startService = []() -> QCoro::Task<> { co_return; };
        ops.stopService = []() -> QCoro::Task<> { co_return; };
        ops.restartService = []() -> QCoro::Task<> { co_return; };
        // True asks the page to offer the emergency repair, false means the safe repair was
        // enough.
        ops.safeRepairService = [this]() -> QCoro::Task<bool> { ++m_safeRepairs; co_return m_offerEmergencyRepair; };
        ops.forceRepairService = [this]() -> QCoro::Task<> { ++m_forceRepairs; co_return; };
        m_summary = std::make_unique<StatusSummaryViewModel>();
        m_page = std::make_unique<StatusPageViewModel>(m_summary.get(), nullptr, nullptr, nullptr, ops);
        // Set before the view is created, so its bindings start out with the error state.
        m_page->setServiceState(ServiceStatus::Error, 18789, 0, QString());

        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(m_engine.get());
        component.setData("import Zorvath.Features.Status\nControlButtonsSection { width: 600 }",
                          QUrl(u"qrc:/tst_StatusControlsView.qml"_s));
        // The page is passed as an initial property so that it is there when the bindings are
        // first evaluated. On a QML error create returns null, and the check below prints the
        // reason.
        m_view.reset(component.createWithInitialProperties({{u"page"_s, QVariant::fromValue(m_page.get())}}));
        QVERIFY2(m_view, qPrintable(component.errorString()));
        m_window = std::make_unique<QQuickWindow>();
        // This sets only the visual parent; m_view remains the owner, so the window doesn't delete
        // the item.
        qobject_cast<QQuickItem *>(m_view.get())->setParentItem(m_window->contentItem());
        m_window->resize(700, 500);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The view goes first, while the page its bindings read and the engine it runs in still
        // exist. The summary goes last because the page holds a plain pointer to it.
        m_view.reset();
        m_window.reset();
        m_engine.reset();
        m_page.reset();
        m_summary.reset();
    }

    void confirmedSafeRepairThatFailsOffersTheEmergencyRepair_data()
    {
        QTest::addColumn<bool>("offerEmergencyRepair");
        QTest::newRow("repaired") << false;
        QTest::newRow("not repaired") << true;
    }

    void confirmedSafeRepairThatFailsOffersTheEmergencyRepair()
    {
        QFETCH(bool, offerEmergencyRepair);
        m_offerEmergencyRepair = offerEmergencyRepair;
        click(named(u"safeRepairButton"_s));
        QTRY_VERIFY(dialogOpen(u"safeRepairDialog"_s));
        // The first click only asks; nothing may run before the answer.
        QCOMPARE(m_safeRepairs, 0);

        // Both dialogs name their buttons alike, so the search starts at the dialog meant, not at
        // the view.
        click(named(u"safeRepairDialog"_s)->findChild<QObject *>(u"repairProceed"_s));
        QTRY_VERIFY(!dialogOpen(u"safeRepairDialog"_s));
        QCOMPARE(m_safeRepairs, 1);
        QTRY_COMPARE(dialogOpen(u"emergencyRepairDialog"_s), offerEmergencyRepair);
        // The emergency repair needs its own confirmation, even when the safe one has failed.
        QCOMPARE(m_forceRepairs, 0);
        if (!offerEmergencyRepair)
            return;

        click(named(u"emergencyRepairDialog"_s)->findChild<QObject *>(u"repairProceed"_s));
        QTRY_VERIFY(!dialogOpen(u"emergencyRepairDialog"_s));
        QCOMPARE(m_forceRepairs, 1);
        // Confirming the emergency repair doesn't run the safe repair a second time.
        QCOMPARE(m_safeRepairs, 1);
    }

    void cancelInEitherDialogRunsNothing()
    {
        m_offerEmergencyRepair = true;
        click(named(u"safeRepairButton"_s));
        QTRY_VERIFY(dialogOpen(u"safeRepairDialog"_s));
        click(named(u"safeRepairDialog"_s)->findChild<QObject *>(u"repairCancel"_s));
        QTRY_VERIFY(!dialogOpen(u"safeRepairDialog"_s));
        // The page's flag has to be cleared along with the dialog, as the second half of this test
        // asks the same question again.
        QVERIFY(!m_page->showSafeRepairConfirm());
        QCOMPARE(m_safeRepairs, 0);

        // Escape closes the emergency dialog as its cancel does.
        click(named(u"safeRepairButton"_s));
        QTRY_VERIFY(dialogOpen(u"safeRepairDialog"_s));
        click(named(u"safeRepairDialog"_s)->findChild<QObject *>(u"repairProceed"_s));
        QTRY_VERIFY(dialogOpen(u"emergencyRepairDialog"_s));
        // Closes the dialog from its own side, past the cancel button. The page's flag clears only
        // if that closing is passed back to the page.
        QMetaObject::invokeMethod(named(u"emergencyRepairDialog"_s), "close");
        QTRY_VERIFY(!m_page->showEmergencyRepairConfirm());
        QCOMPARE(m_forceRepairs, 0);
    }
};

// Real windows need a GUI application, which the guiless main doesn't create.
QTEST_MAIN(tst_StatusControlsView)
#include "tst_StatusControlsView.moc"
