#pragma once

#include <QList>
#include <QUrl>

class QObject;
class QQmlEngine;

// The files a signed-in start shows: the start-up check's view, then the
// dashboard route's and the files its first frame makes views from (loaders
// and file loaders that load at once).
namespace SignedInStartFiles {
QList<QUrl> all();
// Starts compiling them, in that order, on the engine's loader thread, so the
// route's loaders find them compiled; they stay compiled while `owner` lives.
void preload(QQmlEngine &engine, QObject *owner);
}
