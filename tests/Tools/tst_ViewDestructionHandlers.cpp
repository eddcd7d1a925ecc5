#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// No view of the app or its tools has a QML destruction handler. Qt 6.4 can
// run such a handler inside a garbage collection of the JavaScript heap, and
// one that calls into C++ there corrupts the heap: the window crashes later,
// somewhere else. The views hand their end to C++ instead (docs/ui-patterns.md).
class tst_ViewDestructionHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noViewHasADestructionHandler()
    {
        // Both forms: `Component.onDestruction:` and `function onDestruction()` in Connections.
        const QRegularExpression handler(QStringLiteral("\\bonDestruction\\b"));
        QStringList offenders;
        for (const char *folder : {ZORVATH_SOURCE_DIR "/src", ZORVATH_SOURCE_DIR "/tools/screenshots"}) {
            QDirIterator files(QString::fromUtf8(folder), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
                for (qsizetype line = 0; line < lines.size(); ++line) {
                    if (handler.match(lines.at(line)).hasMatch())
                        offenders.append(QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(line + 1).arg(lines.at(line).trimmed()));
                }
            }
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(tst_ViewDestructionHandlers)
#include "tst_ViewDestructionHandlers.moc"
