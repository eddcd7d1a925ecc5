/*
 * Loads the real dashboard QML on top of real application services, inside a temporary home, and
 * follows one file through the inspector. The test writes a file into the workspace's output
 * folder, asks the window state to preview it, and waits for the column and the editor to reach
 * their widths. It then closes the file through the editor's own closing object and waits for the
 * column to fold up. The state objects and the visible items are both checked, so the two cannot
 * drift apart unnoticed.
 */
#include "QuickItemSearch.h"
#include "TestHome.h"

#include "App/AppServices.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/FileEditor/ViewModels/FileEditorClosing.h"
#include "Features/FileEditor/ViewModels/FileEditorViewModel.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Workspace/Inspector/WorkspaceInspector.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h"
#include "Platform/WebProfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The real dashboard with its workspace inspector: a file link of a chat
// opens the closed inspector with the file across the widened sidebar, and
// closing the file closes the inspector again.
class tst_InspectorFileLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aChatFileLinkOpensTheInspectorAndClosingTheFileClosesIt()
    {
        // Must come before the services, which take their paths from the home, and so also
        // outlives them.
        TestHome home;
        AppServices services;
        const QString root = services.workspaceFilePanels()->outputs()->root().path;
        // Makes sure that the folder lies inside the test's home before anything is written there.
        QVERIFY(root.startsWith(home.path()));
        QVERIFY(QDir().mkpath(root));
        const QString notes = root + u"/notes.txt"_s;
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Pack the charger.\n");
        file.close();

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Zorvath/App/Views/DashboardRoute.qml"_s));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{u"services"_s, QVariant::fromValue(&services)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        auto *dashboardItem = qobject_cast<QQuickItem *>(view.get());
        // This sets only the visual parent; `view` still owns the item. The window is declared
        // later and is therefore destroyed first.
        dashboardItem->setParentItem(window.contentItem());
        // Room for the editor's whole width beside the chat's minimum.
        dashboardItem->setSize(QSizeF(1600, 900));
        window.resize(1600, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        InspectorColumnState *column = services.dashboardWindow().windowState->inspector();
        QQuickItem *rail = findItem(dashboardItem, u"inspectorColumn"_s);
        QVERIFY(rail);
        QCOMPARE(rail->width(), 0.0);

        // What a chat's file link does.
        services.dashboardWindow().windowState->previewFileInInspector(notes);
        // The column opens over time, so this and the widths below are polled until they settle.
        QTRY_VERIFY(column->settledOpen());
        QTRY_COMPARE(column->detailWidth(), 480.0);
        // The detail takes 480 of the 760, which leaves 280 for the rest of the column.
        QTRY_COMPARE(rail->width(), 760.0);
        QQuickItem *editor = nullptr;
        // The search runs again on each poll, because the editor may appear only after some turns
        // of the event loop.
        QTRY_VERIFY((editor = findVisibleItem(dashboardItem, u"fileEditorPanel"_s)));
        QTRY_COMPARE(editor->width(), 759.0);
        QVERIFY(!findVisibleItem(dashboardItem, u"workspaceOutputsHeader"_s));

        FileEditorViewModel *fileEditor = services.workspaceInspector()->fileEditor();
        QCOMPARE(fileEditor->panel()->filePath(), notes);
        fileEditor->panel()->closing()->requestClose();
        // Both flags are needed: the column may have stopped being expanded while it is still
        // closing.
        QTRY_VERIFY(!column->isExpanded() && !column->isClosing());
        QTRY_COMPARE(rail->width(), 0.0);
        QCOMPARE(column->detailWidth(), 0.0);
        QVERIFY(!fileEditor->panel());
    }
};

// Written by hand because the scheme and the web profiles are set up before the application object
// exists; QTEST_MAIN would create that object first.
int main(int argc, char *argv[])
{
    MarkdownPageScheme::registerScheme();
    WebProfiles::prepareProcess();
    QApplication application(argc, argv);
    tst_InspectorFileLink test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_InspectorFileLink.moc"
