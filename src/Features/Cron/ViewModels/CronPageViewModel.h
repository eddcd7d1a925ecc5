#pragma once

#include "Features/Cron/Services/CronJobCommands.h"
#include "Features/Cron/ViewModels/CronPageOperations.h"

#include <QObject>
#include <QString>

#include <optional>
#include <QtQml/qqmlregistration.h>

class CronJobsViewModel;
Q_MOC_INCLUDE("Features/Cron/ViewModels/CronJobsViewModel.h")

// The scheduled-jobs page: the core's job list and the operations on it.
// Each change marks the window busy, tells its outcome and reloads the list.
class CronPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(CronJobsViewModel *jobs READ jobs CONSTANT)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)

public:
    explicit CronPageViewModel(CronPageOperations operations, QObject *parent = nullptr);

    CronJobsViewModel *jobs() const { return m_jobs; }
    bool isPerformingAction() const { return m_isPerformingAction; }
    // The window's busy mark, as its host follows it.
    void setPerformingAction(bool performing);

    QCoro::Task<> loadJobs();
    // An empty agent runs as the main agent; an empty or "conversation"
    // target gets the job a chat of its own, saved only once the core took
    // the job. Gives the failure told, or nothing on success.
    QCoro::Task<std::optional<QString>> addJob(CronJobCommands::NewJob job);
    QCoro::Task<> changeJob(CronJobCommands::Change change, CronJobInfo job);

    // What the page starts; rows are named by their `jobId`.
    Q_INVOKABLE void startLoadCronJobs();
    // Opens the add-job sheet on a fresh draft over the reloaded agent list.
    Q_INVOKABLE void presentAddCronJobSheet();
    Q_INVOKABLE void startAddCronJobFromDraft();
    Q_INVOKABLE void startToggleCronJob(const QString &jobId);
    Q_INVOKABLE void startRemoveCronJob(const QString &jobId);
    Q_INVOKABLE void openCronConversation(const QString &jobId);

Q_SIGNALS:
    void isPerformingActionChanged();

private:
    QCoro::Task<> submitDraft();

    CronPageOperations m_operations;
    CronJobsViewModel *m_jobs;
    bool m_isPerformingAction = false;
};
