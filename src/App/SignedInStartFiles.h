#pragma once

#include <QList>
#include <QUrl>

class QObject;
class QQmlEngine;

// The files a signed-in start shows: the dashboard route's and the files its
// first frame makes views from (loaders and file loaders that load at once).
// The start-up check's view is not among them: a check still running loads
// it at once, and one that has ended never shows it. The chat timeline is
// apart: the first frame shows it only when a chat with messages opens.
namespace SignedInStartFiles {
QList<QUrl> all();
QUrl timeline();
// Starts compiling them, in that order, on the engine's loader thread, so the
// route's loaders find them compiled; they stay compiled while `owner` lives.
void preload(QQmlEngine &engine, QObject *owner);
// The same for the chat timeline.
void preloadTimeline(QQmlEngine &engine, QObject *owner);
}
