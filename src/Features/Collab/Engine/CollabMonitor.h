#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class CollabViewModel;
class ProgressMonitor;

// Watches the running sub-tasks of a collaboration while its scheduler runs:
// every interval one look at their folders, read on a worker, and what
// changed into the engine's live progress.
class CollabMonitor : public QObject
{
    Q_OBJECT

public:
    explicit CollabMonitor(CollabViewModel &engine);

    // Starts watching a collaboration's folders; the caller ends its watch
    // by deleting it, a switch to another collaboration by `stop`.
    QPointer<ProgressMonitor> watch(const QString &collabId);
    // Stops the current watch, if any.
    void stop();
    // One look at the running sub-tasks of a collaboration. A call while a
    // look is still out does nothing.
    QCoro::Task<> refresh(QString collabId);

private:
    CollabViewModel &m_engine;
    QPointer<ProgressMonitor> m_watch;
    bool m_lookRunning = false;
};
