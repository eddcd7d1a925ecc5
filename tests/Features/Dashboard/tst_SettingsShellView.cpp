/*
 * Checks the settings shell through its QML view, and its opening and closing through the sidebar
 * actions and the window state. Shell joins a dashboard harness, a QML engine and a window. Its
 * build() must run before enter(), which makes a new SettingsShellView for a section. Making a new
 * view counts as entering the settings and refills the form from the stored values, while setting
 * selectedSection on the existing view is a move between pages and keeps what was typed. The last
 * test needs no view.
 */
#include "DashboardHarness.h"

#include "Features/Agents/Core/AgentSettingsEditor.h"
#include "Features/Budget/ViewModels/BudgetPageViewModel.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Pages/SettingsPageSection.h"
#include "Features/Status/ViewModels/LogsPageViewModel.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "QuickItemSearch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// The settings shell as the window shows it: its page area frames the five
// pages of its own under their titles, refills the settings form once per
// entry, and the gateway form masks the token until asked.
class tst_SettingsShellView : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed from the last to the first, so the view goes before the window, engine
    // and harness it uses.
    struct Shell
    {
        DashboardHarness harness;
        QQmlEngine engine;
        QQuickWindow window;
        std::unique_ptr<QObject> view;

        void build()
        {
            harness.build();
            harness.buildPages();
            // Lets the engine find the application's QML modules, which the import in enter()
            // needs, among the compiled-in resources.
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            window.resize(1300, 760);
            window.show();
            // QVERIFY leaves a function with a plain return, which is why build() returns nothing.
            // On failure the test itself goes on to its next line, already marked as failed.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }

        // A new shell: a new entry into the settings.
        QQuickItem *enter(SettingsPageSection section)
        {
            // The old shell goes before the new one is made, so the two never share the window or
            // the form.
            view.reset();
            QQmlComponent component(&engine);
            component.setData("import Zorvath.Features.Dashboard\nSettingsShellView { width: 1300; height: 760 }",
                              QUrl(QStringLiteral("qrc:/tst_SettingsShellView.qml")));
            view.reset(component.createWithInitialProperties(
                {{QStringLiteral("selectedSection"), int(section)},
                 {QStringLiteral("agentSettings"), QVariant::fromValue(harness.window.selectedAgent->editor())},
                 {QStringLiteral("pages"), QVariant::fromValue(harness.pages)}}));
            if (!view) {
                qWarning() << component.errors();
                return nullptr;
            }
            auto *item = qobject_cast<QQuickItem *>(view.get());
            // A visual parent puts the item in the window, where it is drawn and gets clicks. It
            // does not take ownership: view still deletes the item.
            item->setParentItem(window.contentItem());
            return item;
        }

        QQuickItem *find(const char *name) const
        {
            // Null when no such item is found, which the tests also use to show that a page is not
            // framed.
            return findVisibleItem(qobject_cast<QQuickItem *>(view.get()), QLatin1String(name));
        }

        void click(QQuickItem *item)
        {
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        }
    };

private Q_SLOTS:
    void routerFramesItsOwnPagesAndRefillsTheFormOncePerEntry()
    {
        Shell shell;
        shell.build();
        ProviderSettingsForm &form = shell.harness.form();
        // Text that could not have come from the stored settings, so its disappearance on entry
        // proves the refill.
        form.setEditedPort(QStringLiteral("typed before entering"));
        QVERIFY(shell.enter(SettingsPageSection::Profile));
        const QString storedPort = QString::number(shell.harness.settings.settings().gatewayPort);
        QCOMPARE(form.editedPort(), storedPort);

        // Typed and not saved: moving between pages keeps it.
        form.setEditedPort(QStringLiteral("4321"));
        // The loop below visits all sections and expects a frame for exactly these, so a new
        // framed page has to be added here too.
        const QList<SettingsPageSection> framed{SettingsPageSection::Profile, SettingsPageSection::Preferences,
                                                SettingsPageSection::Persona, SettingsPageSection::Gateway,
                                                SettingsPageSection::Provider};
        for (SettingsPageSection section : SettingsPageSections::allCases()) {
            shell.view->setProperty("selectedSection", int(section));
            const bool isFramed = framed.contains(section);
            // The frame is awaited, and the title is then compared at once, because the two must
            // come and go together.
            QTRY_COMPARE(shell.find("settingsPageFrame") != nullptr, isFramed);
            QQuickItem *title = shell.find("settingsPageTitle");
            QCOMPARE(title != nullptr, isFramed);
            if (title)
                QCOMPARE(title->property("text").toString(), SettingsPageSections::displayedTitle(section));
        }
        QCOMPARE(form.editedPort(), QStringLiteral("4321"));

        // A second entry drops the unsaved 4321 and shows the stored port again.
        QVERIFY(shell.enter(SettingsPageSection::Gateway));
        QCOMPARE(form.editedPort(), storedPort);
    }

    void pagesTheWindowAlsoShowsComeFromItsPageHost_data()
    {
        // Four sections outside the framed list above. Each must bring up its own view inside the
        // page host, with no settings frame around it.
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("view");
        QTest::newRow("status") << int(SettingsPageSection::Status) << "statusTabView";
        QTest::newRow("budget") << int(SettingsPageSection::Budget) << "budgetTabView";
        QTest::newRow("models") << int(SettingsPageSection::Models) << "modelsTabView";
        QTest::newRow("logs") << int(SettingsPageSection::Logs) << "logsTabView";
    }

    void pagesTheWindowAlsoShowsComeFromItsPageHost()
    {
        QFETCH(int, section);
        QFETCH(QString, view);
        Shell shell;
        shell.build();
        QVERIFY(shell.enter(SettingsPageSection(section)));
        QTRY_VERIFY(shell.find(qPrintable(view)));
        QVERIFY(shell.find("dashboardPageHost"));
        QVERIFY(!shell.find("settingsPageFrame"));
    }

    void framedColumnStaysAtMost880Wide()
    {
        Shell shell;
        shell.build();
        QVERIFY(shell.enter(SettingsPageSection::Gateway));
        QQuickItem *title = nullptr;
        QTRY_VERIFY((title = shell.find("settingsPageTitle")));
        // In a shell 1300 wide the title stops at 880, and it starts 24 from the left edge of its
        // frame.
        QCOMPARE(title->width(), 880.0);
        QQuickItem *frame = shell.find("settingsPageFrame");
        QCOMPARE(title->mapToItem(frame, QPointF(0, 0)).x(), 24.0);
    }

    void tokenShowsOnlyWhileAsked()
    {
        Shell shell;
        shell.build();
        QVERIFY(shell.enter(SettingsPageSection::Gateway));
        // After the entry's refill from the stored settings, as if typed.
        shell.harness.form().setEditedAuthToken(QStringLiteral("secret-token"));
        QQuickItem *token = nullptr;
        QTRY_VERIFY((token = shell.find("tokenField")));
        QCOMPARE(token->property("echoMode").toInt(), 2); // masked
        QQuickItem *reveal = shell.find("revealTokenButton");
        // The symbol shows the present state, not what a click would do: a slashed eye while
        // masked, a plain one while the token can be read.
        QCOMPARE(shell.find("revealTokenSymbol")->property("name").toString(), QStringLiteral("eye.slash"));
        shell.click(reveal);
        // 0 is TextInput.Normal, plain text, and the 2 above is TextInput.Password.
        QTRY_COMPARE(token->property("echoMode").toInt(), 0);
        QCOMPARE(token->property("text").toString(), QStringLiteral("secret-token"));
        QCOMPARE(shell.find("revealTokenSymbol")->property("name").toString(), QStringLiteral("eye"));

        // Another page and back: masked again, the typed token still there.
        shell.view->setProperty("selectedSection", int(SettingsPageSection::Profile));
        shell.view->setProperty("selectedSection", int(SettingsPageSection::Gateway));
        // Looked up again because the earlier pointer may belong to a field that went away with
        // its page.
        QTRY_VERIFY((token = shell.find("tokenField")));
        QCOMPARE(token->property("echoMode").toInt(), 2);
        QCOMPARE(token->property("text").toString(), QStringLiteral("secret-token"));
    }

    // A token shorter than the gateway takes is named under the token row.
    void shortTokenIsNamedUnderItsRow()
    {
        Shell shell;
        shell.build();
        QVERIFY(shell.enter(SettingsPageSection::Gateway));
        // 5 characters must be refused and the 19 of the later token accepted. The exact limit
        // between them is not tested here.
        shell.harness.form().setEditedAuthToken(QStringLiteral("short"));
        QQuickItem *message = nullptr;
        QTRY_VERIFY((message = shell.find("tokenTooShort")));
        QTRY_VERIFY(message->isVisible());
        QVERIFY(!message->property("text").toString().isEmpty());
        shell.harness.form().setEditedAuthToken(QStringLiteral("a-token-long-enough"));
        QTRY_VERIFY(!message->isVisible());
    }

    void backButtonAndRowsReportToTheHost()
    {
        Shell shell;
        shell.build();
        QVERIFY(shell.enter(SettingsPageSection::Profile));
        // The signals are declared in QML, so there is no C++ member to point to and the spy needs
        // their signatures as text.
        QSignalSpy back(shell.view.get(), SIGNAL(backToApp()));
        QSignalSpy picked(shell.view.get(), SIGNAL(sectionPicked(int)));
        QQuickItem *backButton = nullptr;
        QTRY_VERIFY((backButton = shell.find("settingsBackButton")));
        shell.click(backButton);
        QCOMPARE(back.count(), 1);
        QQuickItem *logsRow = nullptr;
        // Rows are addressed by number, and the last check ties row 9 to the logs section.
        // Renumbering the rows means changing this name.
        QTRY_VERIFY((logsRow = shell.find("settingsRow_9")));
        shell.click(logsRow);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toInt(), int(SettingsPageSection::Logs));
    }

    void sidebarActionPresentsTheSettingsUntilBack()
    {
        DashboardHarness harness;
        harness.build();
        DashboardWindowState *window = harness.window.windowState;
        // The section before anything is opened, and the one returnToApp() must restore, so the
        // next opening does not start on the last page seen.
        QCOMPARE(window->settingsSection(), SettingsPageSection::Profile);
        DashboardSidebarActions actions;
        // The actions reach the window through these targets, so they are set before the first
        // call.
        actions.setTargets(sidebarActionTargets(harness.window));
        actions.openSettingsSection(QStringLiteral("preferences"));
        QVERIFY(window->isSettingsPresented());
        QCOMPARE(window->settingsSection(), SettingsPageSection::Preferences);
        // Page names are matched by case: "preferences" was accepted above, the capitalised form
        // is not.
        actions.openSettingsSection(QStringLiteral("Preferences")); // no such page: nothing changes
        QCOMPARE(window->settingsSection(), SettingsPageSection::Preferences);
        window->returnToApp();
        QVERIFY(!window->isSettingsPresented());
        QCOMPARE(window->settingsSection(), SettingsPageSection::Profile);
    }
};

QTEST_MAIN(tst_SettingsShellView)
#include "tst_SettingsShellView.moc"
