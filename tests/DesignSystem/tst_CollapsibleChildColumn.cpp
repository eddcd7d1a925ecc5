/*
 * Checks when a collapsible column fades in and when it appears at once. makeColumn puts a
 * collapsed column into the test's window; the test then sets isExpanded at a chosen moment
 * relative to the window's frames and reads the opacity. Where a window is watched,
 * WindowFirstFrame::watch is called before show(), so that its first frame cannot be missed.
 */
#include "DesignSystem/Components/WindowFirstFrame.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <memory>

// A collapsible's children: expanded before their window's first frame they
// are drawn whole in it; expanded once the window has drawn, they fade in.
class tst_CollapsibleChildColumn : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;

    // The window's content item becomes the visual parent, while the returned pointer keeps
    // ownership. Callers declare the column after the window, so it is destroyed first. An empty
    // pointer means that the QML did not load.
    std::unique_ptr<QQuickItem> makeColumn(QQuickWindow &window)
    {
        QQmlComponent component(&m_engine,
                                QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/DesignSystem/Components/CollapsibleChildColumn.qml")));
        // Starts collapsed, so that setting isExpanded later is a real change.
        std::unique_ptr<QObject> created(component.createWithInitialProperties({{QStringLiteral("isExpanded"), false}}));
        auto *column = qobject_cast<QQuickItem *>(created.get());
        if (!column) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        // Given up only after the cast succeeded; until then created would delete the object on
        // the early return.
        created.release();
        column->setParentItem(window.contentItem());
        column->setSize(QSizeF(100, 100));
        return std::unique_ptr<QQuickItem>(column);
    }

private Q_SLOTS:
    void initTestCase() { m_engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

    // A start that restores an expanded group: its frame is the first the
    // user sees, and nothing in it is transparent.
    void expandedBeforeTheFirstFrameIsWholeInIt()
    {
        QQuickWindow window;
        window.resize(200, 200);
        WindowFirstFrame::watch(&window);
        const std::unique_ptr<QQuickItem> column = makeColumn(window);
        QVERIFY(column);
        column->setProperty("isExpanded", true);

        // Read while the frame's scene is taken, with this thread waiting.
        std::atomic<qreal> firstFrameOpacity = -1;
        QQuickItem *drawn = column.get();
        connect(
            &window, &QQuickWindow::beforeSynchronizing, this,
            [&firstFrameOpacity, drawn] {
                // -1 means not read yet, a value no opacity has. If the first frame stores 1.0,
                // the next exchange finds 1.0 instead of -1 and leaves it, so later frames cannot
                // overwrite the first reading.
                qreal unread = -1;
                firstFrameOpacity.compare_exchange_strong(unread, drawn->opacity());
            },
            Qt::DirectConnection);
        window.show();
        QTRY_VERIFY(firstFrameOpacity.load() >= 0);
        QCOMPARE(firstFrameOpacity.load(), 1.0);
    }

    void expandedLaterFadesIn_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("madeAfterTheFirstFrame");
        QTest::newRow("made before the window's first frame") << true << false;
        QTest::newRow("made after it, expanded before the next") << true << true;
        QTest::newRow("in a window nobody watches") << false << false;
    }

    void expandedLaterFadesIn()
    {
        QFETCH(bool, watched);
        QFETCH(bool, madeAfterTheFirstFrame);
        QQuickWindow window;
        window.resize(200, 200);
        if (watched)
            WindowFirstFrame::watch(&window);
        std::unique_ptr<QQuickItem> column;
        if (!madeAfterTheFirstFrame)
            column = makeColumn(window);
        // Set up before show(), so the first frame is counted.
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.show();
        QTRY_VERIFY(!frames.isEmpty());
        // The column itself has not been drawn yet here, so this row shows that the window's first
        // frame counts, not the column's.
        if (madeAfterTheFirstFrame)
            column = makeColumn(window);
        QVERIFY(column);

        column->setProperty("isExpanded", true);
        QVERIFY(column->isVisible());
        // No event loop runs between the expansion and this line, so an opacity below 1 is the
        // start of the fade; the next line waits for its end.
        QCOMPARE_LT(column->opacity(), 1.0);
        QTRY_COMPARE(column->opacity(), 1.0);
    }
};

QTEST_MAIN(tst_CollapsibleChildColumn)
#include "tst_CollapsibleChildColumn.moc"
