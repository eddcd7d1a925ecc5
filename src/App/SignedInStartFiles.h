#pragma once

#include <QList>
#include <QUrl>

class QObject;
class QQmlEngine;

// The files a signed-in start shows: the dashboard route's and the files its
// first frame makes views from (loaders and file loaders that load at once).
// The start-up check's view is not among them: a check still running loads
// it at once, and one that has ended never shows it. The open chat's files
// are apart: the first frame shows them only when a chat with messages opens.
namespace SignedInStartFiles {
QList<QUrl> all();
// The title bar's chip of the chat's title and the chat's timeline, in the
// order the route makes them.
QList<QUrl> openChat();
// Starts compiling them, in that order, on the engine's loader thread, so the
// route's loaders find them compiled; they stay compiled while `owner` lives.
void preload(QQmlEngine &engine, QObject *owner);
// The same for the open chat's files.
void preloadOpenChat(QQmlEngine &engine, QObject *owner);
}
