#pragma once

#include <QObject>
#include <QString>

class QQuickWindow;

// With the "com.orvane.installer.Startup.trace" debug lines turned on, writes
// a line each time the window first shows the sign-in gate or the dashboard
// with its chat list: the time since the process started, its resident
// memory and the shared libraries it has mapped then. It stops at the
// dashboard. The start-up benches time the real program by it. A first line
// says where the program found the resources and libraries it ships.
class StartupFrameLog : public QObject
{
    Q_OBJECT

public:
    // Watches `window` if the lines are on; does nothing otherwise.
    static void watch(QQuickWindow *window);

private:
    explicit StartupFrameLog(QQuickWindow *window);
    void frameSwapped();

    QQuickWindow *m_window;
    QString m_lastScreen;
};
