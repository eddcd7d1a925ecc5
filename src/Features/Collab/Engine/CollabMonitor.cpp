#include "Features/Collab/Engine/CollabMonitor.h"

#include "Features/Collab/Services/ProgressMonitor.h"
#include "Features/Collab/Services/ProgressScan.h"
#include "Features/Collab/Services/WorkerRelease.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

CollabMonitor::CollabMonitor(CollabViewModel &engine)
    : QObject(&engine)
    , m_engine(engine)
{
}

QPointer<ProgressMonitor> CollabMonitor::watch(const QString &collabId)
{
    m_watch = new ProgressMonitor(
        m_engine.timings().monitorInterval, [this, collabId] { refresh(collabId); }, this);
    return m_watch;
}

void CollabMonitor::stop()
{
    delete m_watch;
}

QCoro::Task<> CollabMonitor::refresh(QString collabId)
{
    const std::optional<CollabSession> &session = m_engine.session();
    // Another collaboration became current: its tasks are not in this folder.
    if (!session || session->id != collabId || m_lookRunning)
        co_return;
    QList<std::pair<qint64, QString>> folders;
    for (const CollabSubTask &task : std::as_const(session->subtasks)) {
        if (task.status.kind != CollabTaskStatus::Kind::inProgress)
            continue;
        if (const std::optional<QString> folder = CollabViewModel::taskFolderPath(collabId, task))
            folders.append({task.id, *folder});
    }
    if (folders.isEmpty())
        co_return;
    const quint64 generation = m_engine.generation();
    QPointer<CollabMonitor> self(this);
    m_lookRunning = true;
    // The looks come back beside the future, not in it: its watcher is deleted
    // later on the main thread, and would free their file names there.
    auto found = std::make_shared<QList<ProgressScan::Look>>();
    // Started outside the co_await: the compiler destroys a lambda made
    // inside a co_await expression twice.
    const QFuture<void> looking = QtConcurrent::run([found, folders, progress = m_engine.taskProgress()] {
        *found = ProgressScan::lookAll(folders, progress);
    });
    co_await looking;
    QList<ProgressScan::Look> looks = std::exchange(*found, {});
    const auto release = qScopeGuard([&looks] { releaseOnWorker(std::move(looks)); });
    if (!self)
        co_return;
    m_lookRunning = false;
    const std::optional<CollabSession> &current = m_engine.session();
    if (!m_engine.isCurrent(generation) || !current || current->id != collabId)
        co_return;
    const QDateTime now = m_engine.now();
    m_engine.changeTaskProgress([&looks, &current, &now](QHash<qint64, TaskProgressInfo> &progress) {
        bool changed = false;
        for (const ProgressScan::Look &look : looks) {
            // A sub-task that ended during the look keeps the entry its end left.
            const CollabSubTask *task = current->subtask(look.taskId);
            if (!task || task->status.kind != CollabTaskStatus::Kind::inProgress)
                continue;
            const ProgressScan::Change change = ProgressScan::apply(progress, look.taskId, look.tail, look.files, now);
            changed = changed || change != ProgressScan::Change::none;
        }
        return changed;
    });
}
