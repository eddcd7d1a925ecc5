#pragma once

#include "DashboardHarness.h"
#include "QuickItemSearch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The window's page area (DetailContentView) as the window builds it, over a
// dashboard harness, shown in a window of its own.
struct PageAreaHost
{
    DashboardHarness harness;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;

    QQuickItem *build()
    {
        DashboardViewModel &vm = harness.build();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Dashboard\nDetailContentView { width: 800; height: 600 }",
                          QUrl(QStringLiteral("qrc:/PageAreaHost.qml")));
        view.reset(component.createWithInitialProperties(
            {{QStringLiteral("dashboard"), QVariant::fromValue(&vm)},
             {QStringLiteral("windowState"), QVariant::fromValue(harness.window.windowState)},
             {QStringLiteral("agentSettings"), QVariant::fromValue(harness.window.selectedAgent->editor())},
             {QStringLiteral("pages"), QVariant::fromValue(&harness.buildPages())}}));
        if (!view) {
            qWarning() << component.errors();
            return nullptr;
        }
        auto *item = qobject_cast<QQuickItem *>(view.get());
        item->setParentItem(window.contentItem());
        window.resize(800, 600);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        return item;
    }

    // Through the visual tree: delegates of a repeater have no object parent.
    QQuickItem *find(const QString &name) const { return findItem(qobject_cast<QQuickItem *>(view.get()), name); }
    QQuickItem *find(const char *name) const { return find(QString::fromLatin1(name)); }
};
