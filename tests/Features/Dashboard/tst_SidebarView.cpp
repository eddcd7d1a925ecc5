#include "DashboardHarness.h"

#include "Localization/I18n.h"
#include "QuickItemSearch.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The sidebar as the window builds it, over a real dashboard: what the project
// folder rows show and what their menu does.
class tst_SidebarView : public QObject
{
    Q_OBJECT

private:
    struct Host
    {
        DashboardHarness harness;
        QQmlEngine engine;
        QQuickWindow window;
        std::unique_ptr<QObject> view;

        bool build()
        {
            DashboardViewModel &vm = harness.build();
            harness.nav().setAvailableAgents({{QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}}});
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            QQmlComponent component(&engine);
            component.setData("import Zorvath.Features.Dashboard\nSidebarView { width: 280; height: 900 }",
                              QUrl(QStringLiteral("qrc:/tst_SidebarView.qml")));
            view.reset(component.createWithInitialProperties({{QStringLiteral("dashboard"), QVariant::fromValue(&vm)}}));
            if (!view) {
                qWarning() << component.errors();
                return false;
            }
            qobject_cast<QQuickItem *>(view.get())->setParentItem(window.contentItem());
            window.resize(280, 900);
            window.show();
            return QTest::qWaitForWindowExposed(&window);
        }

        QQuickItem *find(const QString &name) const
        {
            return findItem(qobject_cast<QQuickItem *>(view.get()), name);
        }

        QString attachProject(const QString &name)
        {
            const QString folder = harness.home.filePath(QStringLiteral("code/") + name);
            QDir().mkpath(folder);
            harness.vm().attachProject(folder, QStringLiteral("main"));
            const auto projects = harness.nav().projectsById();
            for (auto project = projects.cbegin(); project != projects.cend(); ++project) {
                if (project->displayName == name)
                    return project.key();
            }
            return {};
        }
    };

    static QStringList menuTexts(QObject *menu)
    {
        QStringList texts;
        const int count = menu->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            texts.append(item->property("text").toString());
        }
        return texts;
    }

    static void trigger(QObject *menu, int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        QVERIFY(item);
        QVERIFY(QMetaObject::invokeMethod(item, "triggered"));
    }

private Q_SLOTS:
    void aFolderShowsABookThatOpensWithIt()
    {
        Host host;
        QVERIFY(host.build());
        const QString projectId = host.attachProject(QStringLiteral("site"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("projectFolderRow_") + projectId)));
        QQuickItem *book = findItem(row, QStringLiteral("projectBookIcon"));
        QVERIFY(book);
        QCOMPARE(book->property("name").toString(), QStringLiteral("book"));
        QVERIFY(book->property("isKnown").toBool());

        host.harness.vm().toggleProjectCollapse(QStringLiteral("main"), projectId);
        QTRY_COMPARE(book->property("name").toString(), QStringLiteral("book.closed"));
        QVERIFY(book->property("isKnown").toBool());
    }

    // New chat first, then reveal, then the removal, which happens at once.
    void theFolderMenuStartsAChatOrRemovesTheProject()
    {
        Host host;
        QVERIFY(host.build());
        const QString projectId = host.attachProject(QStringLiteral("site"));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = host.find(QStringLiteral("projectFolderRow_") + projectId)));
        QObject *menu = row->findChild<QObject *>(QStringLiteral("projectFolderMenu"));
        QVERIFY(menu);
        QCOMPARE(menuTexts(menu), QStringList({I18n::t("workspace.project.newChat"), I18n::t("workspace.project.revealInFinder"),
                                               QString(), I18n::t("workspace.project.removeFromAgent")}));
        QVERIFY(!I18n::t("workspace.project.newChat").startsWith(QStringLiteral("workspace.")));

        host.harness.vm().selectTab(DashboardTab::Skills);
        const QUuid before = host.harness.vm().selectedSessionId(QStringLiteral("main")).value_or(QUuid());
        trigger(menu, 0);
        QCOMPARE(host.harness.vm().selectedTab(), DashboardTab::Chat);
        QVERIFY(host.harness.vm().selectedSessionId(QStringLiteral("main")).value_or(QUuid()) != before);
        QCOMPARE(host.harness.vm().activeProjectIdByAgent().value(QStringLiteral("main")), std::optional(projectId));

        trigger(menu, 3);
        QVERIFY(host.harness.nav().projectBindingsByAgent().value(QStringLiteral("main")).isEmpty());
        QTRY_VERIFY(!host.find(QStringLiteral("projectFolderRow_") + projectId));
    }
};

QTEST_MAIN(tst_SidebarView)
#include "tst_SidebarView.moc"
