/*
 * Hooks into Qt's message handling and turns QML warnings into failures of the running test
 * function. The same test for what counts as a QML warning also serves text printed by a child
 * process, which is first split back into type, category and message.
 */
#include "QmlWarningGuard.h"

#include <QCoreApplication>
#include <QLatin1StringView>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <cstring>
#include <utility>

namespace {

QtMessageHandler previousHandler = nullptr;

bool namesAQmlFault(const QString &text)
{
    for (const auto marker : {QLatin1StringView("QQmlComponent"), QLatin1StringView("Binding loop"),
                              QLatin1StringView("TypeError")}) {
        if (text.contains(marker))
            return true;
    }
    return false;
}

void failOnQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Handed on before any check, so a message is printed whether or not it fails a test.
    if (previousHandler)
        previousHandler(type, context, text);
    if (!QmlWarningGuard::isQmlWarning(type, context.category, text) || !QTest::currentTestFunction())
        return;
    // QtTest records failures on its own thread only; a warning printed
    // elsewhere has been printed above and is caught by the test it breaks.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    const QByteArray failure = "QML warning: " + text.toUtf8();
    // The context may carry no file name, and then this place is reported instead.
    QTest::qFail(failure.constData(), context.file ? context.file : __FILE__, context.file ? context.line : __LINE__);
}

} // namespace

namespace QmlWarningGuard {

void install()
{
    static QMutex installing;
    const QMutexLocker locker(&installing);
    static bool installed = false;
    // A second installation would make failOnQmlWarning() its own previous handler, and each
    // message would recurse without end.
    if (std::exchange(installed, true))
        return;
    previousHandler = qInstallMessageHandler(failOnQmlWarning);
}

bool isQmlWarning(QtMsgType type, const char *category, const QString &text)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    // The category must match exactly; a warning of another category counts only through its text.
    const bool qmlCategory = category && (std::strcmp(category, "qml") == 0 || std::strcmp(category, "js") == 0);
    return qmlCategory || namesAQmlFault(text);
}

QStringList qmlWarningsIn(const QString &output)
{
    QStringList warnings;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString type = line.section(QLatin1Char(' '), 0, 0);
        QString category = line.section(QLatin1Char(' '), 1, 1);
        if (category.endsWith(QLatin1Char(':')))
            category.chop(1);
        // Cuts at the first ": " only: "warning qml: Main.qml:3: TypeError: x" keeps "Main.qml:3:
        // TypeError: x" as its text.
        const QString text = line.section(QLatin1String(": "), 1);
        // Any other first word becomes a debug message, which isQmlWarning() turns down, so
        // unrelated output lines drop out.
        const QtMsgType kind = type == QLatin1String("warning")    ? QtWarningMsg
                               : type == QLatin1String("critical") ? QtCriticalMsg
                                                                   : QtDebugMsg;
        if (isQmlWarning(kind, category.toUtf8().constData(), text))
            warnings.append(line);
    }
    return warnings;
}

} // namespace QmlWarningGuard
