// A window with one text and nothing else. When its first frame is drawn it
// writes "frame rss_kb=<n> peak_rss_kb=<n> libraries=<n>" to stdout, then
// runs on until it is ended, as the app does: the start-up benches time it
// from exec to that line and look at what it has mapped.
#include "Platform/LoadedLibraryCount.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

namespace {

// "rss_kb=<now> peak_rss_kb=<highest so far>", the app's own words for them.
QByteArray memoryFields()
{
    QByteArray resident = "0";
    QByteArray peak = "0";
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                resident = line.mid(6).trimmed().split(' ').value(0);
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0);
        }
    }
    return "rss_kb=" + resident + " peak_rss_kb=" + peak;
}

// "libraries=<n>": the shared libraries loaded at the frame, counted as the
// app counts them in its own frame line.
QByteArray librariesField()
{
    return "libraries=" + QByteArray::number(loadedLibraryCount());
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { visible: true; width: 1200; height: 800\n"
                    "Text { anchors.centerIn: parent; text: \"Hello\" } }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [] {
        std::printf("frame %s %s\n", memoryFields().constData(), librariesField().constData());
        std::fflush(stdout);
    }, Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
