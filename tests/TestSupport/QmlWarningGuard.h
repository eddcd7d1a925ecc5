#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Fails the running test function on any QML warning printed while it runs:
// a warning of the "qml" or "js" category, or one whose text names a
// component that is not ready, a binding loop or a script's TypeError. Once
// installed (after QtTest has started, so from initTestCase() on) it stays
// for the process and hands every message on to the handler before it.
namespace QmlWarningGuard {

void install();

bool isQmlWarning(QtMsgType type, const char *category, const QString &text);

// The environment a child process prints its messages in for
// qmlWarningsIn() to tell them apart: "<type> <category>: <text>".
inline constexpr char messagePattern[] = "%{type} %{category}: %{message}";

// The QML warnings among the lines a child printed in that pattern.
QStringList qmlWarningsIn(const QString &output);

} // namespace QmlWarningGuard
