#pragma once

#include "DashboardHarness.h"
#include "QuickItemSearch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantMap>

#include <memory>

// A view of the window's made over a dashboard harness and shown in a window
// of its own.
struct HarnessViewHost
{
    DashboardHarness harness;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> view;

    // Makes the view `qml` declares with `properties`, shows it and waits for
    // the window; null (the errors logged) when it cannot be made or shown.
    QQuickItem *show(const QByteArray &qml, const QVariantMap &properties)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/HarnessViewHost.qml")));
        view.reset(component.createWithInitialProperties(properties));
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
