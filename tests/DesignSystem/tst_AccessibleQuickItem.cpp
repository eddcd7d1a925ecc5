/*
 * Checks what assistive technology is given for Qt Quick items: the disabled state, the class of
 * the interface, the masking of a password and the role of a window. main installs the interface
 * factory before a QML engine exists, initTestCase builds one QML tree, and most lookups go
 * through interfaceOf, which finds an item in that tree by its objectName. The last test builds a
 * window of its own and leaves a second factory installed, which answers just for items named
 * "claimed".
 */
#include "DesignSystem/Accessibility/AccessibleQuickItem.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A screen reader is told that a disabled control is disabled, and hears a
// password field's mask, never the password.
class tst_AccessibleQuickItem : public QObject
{
    Q_OBJECT

private:
    // Owns the tree that interfaceOf searches. Interfaces handed out by QAccessible belong to Qt's
    // own cache, so the tests do not delete them.
    std::unique_ptr<QObject> m_root;

    // A name that is not in the tree and an item without an interface both end as null, so callers
    // verify the pointer before they use it.
    QAccessibleInterface *interfaceOf(const QString &name) const
    {
        auto *item = m_root->findChild<QQuickItem *>(name);
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Static, so that it outlives m_root: the test object is a local of main and is gone
        // before static objects are destroyed.
        static QQmlEngine engine;
        QQmlComponent component(&engine);
        // "chip" and "off" are disabled because the test of interface classes also expects the
        // disabled state from the items it counts as ours. The source comes from the string; the
        // URL serves as the base for relative lookups.
        component.setData(R"(
            import QtQuick
            import QtQuick.Templates as T
            Item {
                component Chip: Rectangle { Accessible.role: Accessible.Button }
                Chip { objectName: "chip"; enabled: false; Accessible.name: "Chip" }
                T.Page { objectName: "page"; title: "Settings"; Accessible.name: "Settings" }
                Rectangle { objectName: "on"; Accessible.role: Accessible.Button; Accessible.name: "On" }
                Rectangle { objectName: "off"; enabled: false; Accessible.role: Accessible.Button; Accessible.name: "Off" }
                TextInput { objectName: "plain"; text: "visible words"; Accessible.role: Accessible.EditableText }
                TextInput { objectName: "secret"; text: "hunter2"; echoMode: TextInput.Password
                            Accessible.role: Accessible.EditableText; Accessible.name: "Token" }
            })"_ba, QUrl::fromLocalFile(u"/fixture/Fixture.qml"_s));
        // A failure here makes Qt Test skip the test functions, so interfaceOf never runs with an
        // empty m_root.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
    }

    void disabledControlsSayTheyAreDisabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("enabled") << u"on"_s << false;
        QTest::newRow("disabled") << u"off"_s << true;
    }

    void disabledControlsSayTheyAreDisabled()
    {
        QFETCH(QString, name);
        QFETCH(bool, disabled);
        QAccessibleInterface *accessible = interfaceOf(name);
        QVERIFY(accessible);
        // The state is a one-bit field of an integer type; the cast gives QCOMPARE two values of
        // type bool.
        QCOMPARE(bool(accessible->state().disabled), disabled);
    }

    // Items of the app's own types are read through this interface too; a
    // page keeps Qt Quick's own.
    void everyItemButAPageIsReadThroughThisInterface_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("a Qt Quick type") << u"off"_s << true;
        QTest::newRow("a type of a file") << u"chip"_s << true;
        QTest::newRow("a page") << u"page"_s << false;
    }

    void everyItemButAPageIsReadThroughThisInterface()
    {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QAccessibleInterface *accessible = interfaceOf(name);
        QVERIFY(accessible);
        QCOMPARE(dynamic_cast<AccessibleQuickItem *>(accessible) != nullptr, ours);
        // The page is enabled, so the disabled state is asked for only in the rows whose items are
        // disabled.
        if (ours)
            QVERIFY(accessible->state().disabled);
    }

    void aPasswordIsReadMasked()
    {
        QAccessibleInterface *secret = interfaceOf(u"secret"_s);
        QVERIFY(secret);
        QVERIFY(secret->state().passwordEdit);
        // The name is a label and stays readable; masking concerns the typed content alone.
        QCOMPARE(secret->text(QAccessible::Name), u"Token"_s);
        QAccessibleTextInterface *text = secret->textInterface();
        QVERIFY(text);
        const QString typed = u"hunter2"_s;
        // The content can be heard by two routes, as the item's value and through the text
        // interface, here over its full length.
        for (const QString &heard :
             {secret->text(QAccessible::Value), text->text(0, text->characterCount())}) {
            // Looking for the shorter "hunter" also catches a reading that masks just the end.
            QVERIFY2(!heard.contains(typed) && !heard.contains(u"hunter"_s), qPrintable(heard));
        }
        // textAtOffset writes the bounds of the word through these pointers. Unmasked, the word at
        // offset 0 would be the whole password.
        int start = -1;
        int end = -1;
        QVERIFY(!text->textAtOffset(0, QAccessible::WordBoundary, &start, &end).contains(u"hunter"_s));

        // Other fields read as they are.
        QAccessibleInterface *plain = interfaceOf(u"plain"_s);
        QVERIFY(plain && plain->textInterface());
        // The end offset is exclusive: 0 to 7 covers the seven letters of "visible" and stops
        // before the blank.
        QCOMPARE(plain->textInterface()->text(0, 7), u"visible"_s);
    }

    // The interface is given at the item's own class, a QML type of its own
    // here, yet a factory installed later (the web engine's) still answers
    // first, and a window still reads as a window holding its content.
    void laterFactoriesAndWindowsKeepTheirInterfaces()
    {
        // Installed as the web engine installs its own, after ours.
        QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
            // The object decides, not the class name. Null passes the question on to factories
            // installed earlier, as happens for the window, which is no item, and for "own".
            auto *item = qobject_cast<QQuickItem *>(object);
            return item && item->objectName() == u"claimed" ? new QAccessibleQuickItem(item) : nullptr;
        });
        static QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Window
            Window {
                Rectangle { objectName: "claimed"; property int extra: 1; Accessible.name: "Claimed" }
                Rectangle { objectName: "own"; property int extra: 2; Accessible.name: "Own"; enabled: false }
            })"_ba, QUrl::fromLocalFile(u"/fixture/Window.qml"_s));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        auto *claimed = window->findChild<QQuickItem *>(u"claimed"_s);
        auto *own = window->findChild<QQuickItem *>(u"own"_s);
        QVERIFY(claimed && own);

        QAccessibleInterface *later = QAccessible::queryAccessibleInterface(claimed);
        QVERIFY(later);
        // The lambda builds a plain QAccessibleQuickItem, so the failed cast shows that it was
        // asked before our factory.
        QVERIFY(!dynamic_cast<AccessibleQuickItem *>(later));

        QAccessibleInterface *ownInterface = QAccessible::queryAccessibleInterface(own);
        QVERIFY(dynamic_cast<AccessibleQuickItem *>(ownInterface));
        QVERIFY(ownInterface->state().disabled);

        QAccessibleInterface *windowInterface = QAccessible::queryAccessibleInterface(window.get());
        QVERIFY(windowInterface);
        QCOMPARE(windowInterface->role(), QAccessible::Window);
        QVERIFY(windowInterface->childCount() > 0);
    }
};

// Written out because QTEST_MAIN leaves no place between creating the application and running the
// tests.
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    // As the app does: before the first engine registers Qt Quick's own interfaces.
    AccessibleQuickItem::installFactory();
    // Declared after the application, so the items in m_root are destroyed while the application
    // still exists.
    tst_AccessibleQuickItem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AccessibleQuickItem.moc"
