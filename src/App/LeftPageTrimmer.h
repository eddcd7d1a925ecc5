#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class DashboardViewModel;
class QQmlComponent;
class QQmlEngine;

// A page other than the chat is made when its tab opens and dropped when it
// is left, but the engine keeps the page's compiled files, and a later visit
// fills in more of them. Once the window has stayed a moment on the page it
// went to, the engine drops the compiled files no object uses any more: what
// shows, the files compiled ahead and those a loader is loading stay, and so
// do the files of the page left last, so going back to it costs nothing more.
class LeftPageTrimmer : public QObject
{
    Q_OBJECT

public:
    LeftPageTrimmer(QQmlEngine &engine, DashboardViewModel &dashboard, QObject *parent = nullptr);
    ~LeftPageTrimmer() override;

Q_SIGNALS:
    void trimmed();

private:
    void followTab();
    void trim();
    void keepLastLeftPage();

    QPointer<QQmlEngine> m_engine;
    QPointer<DashboardViewModel> m_dashboard;
    int m_shownTab;
    int m_lastLeftTab = -1;
    std::unique_ptr<QQmlComponent> m_lastLeftPage;
    QTimer m_settle;
};
