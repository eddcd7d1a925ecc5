/*
 * Feeds sample log lines to QmlWarningGuard::qmlWarningsIn and checks which ones come back. A data
 * row holds one line and whether it counts; the test puts that line between other output and
 * compares the returned list. Nothing is rendered, so a main without a GUI is enough.
 */
#include "QmlWarningGuard.h"

#include <QTest>

// The lines of a child's output the guard counts as QML warnings.
class tst_QmlWarningGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A line reads severity, category, colon, message. Rows in the default category show that the
    // message decides there: a binding loop counts, a QFont complaint does not. The TypeError row
    // without a severity and category must stay uncounted.
    void picksTheQmlWarnings_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("counted");
        QTest::newRow("qml category") << QStringLiteral("warning qml: qrc:/x/Y.qml:12:5: Unable to assign [undefined] to int") << true;
        QTest::newRow("js category") << QStringLiteral("warning js: qrc:/x/Y.qml:3: ReferenceError: a is not defined") << true;
        QTest::newRow("component not ready") << QStringLiteral("warning default: QQmlComponent: Component is not ready") << true;
        QTest::newRow("binding loop") << QStringLiteral("warning default: qrc:/x/Y.qml:74:5: QML Text: Binding loop detected for property \"implicitHeight\"") << true;
        QTest::newRow("type error, critical") << QStringLiteral("critical default: qrc:/x/Y.qml:169: TypeError: Cannot read property 'horizontalCenter' of null") << true;
        QTest::newRow("console.log") << QStringLiteral("debug js: loaded") << false;
        QTest::newRow("other warning") << QStringLiteral("warning default: QFont::setPointSizeF: Point size <= 0 (0.000000)") << false;
        QTest::newRow("not a message line") << QStringLiteral("TypeError: the stand-in's own stack trace") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void picksTheQmlWarnings()
    {
        QFETCH(QString, line);
        QFETCH(bool, counted);
        // The info line must never be returned. The empty row turns into a blank second line,
        // which must not count either.
        const QString output = QStringLiteral("info default: started\n") + line + QStringLiteral("\n");
        QCOMPARE(QmlWarningGuard::qmlWarningsIn(output), counted ? QStringList{line} : QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_QmlWarningGuard)
#include "tst_QmlWarningGuard.moc"
