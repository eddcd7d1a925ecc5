/*
 * Checks which pointer shape a window shows as the mouse enters or leaves a disabled frame of the
 * cursor dot view. The view covers a MouseArea that asks for the pointing hand, so the window's
 * shape tells which of the two decided. A row gives the points to visit and the shape expected
 * after the last one.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

// The pointer shape the window shows over the cursor dot view lying on top of
// a view that asks for a pointing hand.
class tst_CursorDotTrackingView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pointerShape_data()
    {
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<Qt::CursorShape>("shape");
        // The disabled frame spans 100 to 150 on both axes: (120, 120) lies in it, (250, 250)
        // outside it but still within the 300 by 300 view.
        const QPoint shown(250, 250);
        const QPoint disabled(120, 120);
        QTest::newRow("into a disabled frame: the view below decides")
            << QList<QPoint>{shown, disabled} << Qt::PointingHandCursor;
        QTest::newRow("out of a disabled frame: pointer hidden again")
            << QList<QPoint>{disabled, shown} << Qt::BlankCursor;
    }

    void pointerShape()
    {
        QFETCH(QList<QPoint>, path);
        QFETCH(Qt::CursorShape, shape);

        QQuickView window;
        window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.setSource(QUrl(QStringLiteral("data:text/plain,import QtQuick\n"
                                             "Item { width: 300; height: 300\n"
                                             "MouseArea { anchors.fill: parent; hoverEnabled: true;"
                                             " cursorShape: Qt.PointingHandCursor } }")));
        QQmlComponent component(window.engine(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/DesignSystem/Components/CursorDotTrackingView.qml")));
        std::unique_ptr<QObject> created(component.create());
        auto *view = qobject_cast<QQuickItem *>(created.get());
        QVERIFY2(view, qPrintable(component.errorString()));
        // Added after the MouseArea under the same parent, so it is stacked above it.
        view->setParentItem(window.rootObject());
        view->setSize(QSizeF(300, 300));
        view->setProperty("disabledFrames", QVariantList{QRectF(100, 100, 50, 50)});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (const QPoint &point : path)
            QTest::mouseMove(&window, point);
        // Retries while events are processed, since the shape may change only after the move was
        // delivered.
        QTRY_COMPARE(window.cursor().shape(), shape);
    }
};

QTEST_MAIN(tst_CursorDotTrackingView)
#include "tst_CursorDotTrackingView.moc"
