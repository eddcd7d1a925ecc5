#pragma once

#include <QList>
#include <QUrl>

class QObject;
class QQmlEngine;

// The files a signed-in start shows: the dashboard route's, then those of the
// chat it opens, which its loaders make views from at once. The start-up
// check's view is not among them: a check still running loads it at once,
// and one that has ended never shows it. The chat's files are apart, as the
// first frame shows either an empty chat's or an opened chat's.
namespace SignedInStartFiles {
QUrl route();
// An empty chat's surface, with its composer.
QList<QUrl> emptyChat();
// The title bar's chip of the chat's title, the chat's timeline and its
// composer, in the order the route makes them.
QList<QUrl> openChat();
// Starts compiling the route's files on the engine's loader thread, so the
// route's loader finds them compiled; they stay compiled while `owner` lives.
void preloadRoute(QQmlEngine &engine, QObject *owner);
// The same for the files of the chat the first frame shows.
void preloadChat(QQmlEngine &engine, QObject *owner, bool withMessages);
}
