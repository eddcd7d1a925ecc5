#pragma once

#include "Features/Cron/Models/CronJobInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AddCronJobDraft;
class CronJobListModel;
Q_MOC_INCLUDE("Features/Cron/ViewModels/AddCronJobDraft.h")
Q_MOC_INCLUDE("Features/Cron/ViewModels/CronJobListModel.h")

// The core's scheduled jobs as last loaded, with the load's flags and error,
// and the add-job sheet's draft. The scheduled-jobs page owns one for the process.
class CronJobsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the scheduled-jobs page")
    Q_PROPERTY(CronJobListModel *jobList READ jobList CONSTANT)
    Q_PROPERTY(int jobCount READ jobCount NOTIFY cronJobsChanged)
    Q_PROPERTY(int enabledCount READ enabledCount NOTIFY cronJobsChanged)
    Q_PROPERTY(QString nextJobText READ nextJobText NOTIFY cronJobsChanged)
    Q_PROPERTY(bool isLoadingCronJobs READ isLoadingCronJobs NOTIFY loadStateChanged)
    Q_PROPERTY(bool hasLoadedCronJobs READ hasLoadedCronJobs NOTIFY loadStateChanged)
    // Empty when the last load did not fail.
    Q_PROPERTY(QString cronJobsLoadError READ cronJobsLoadErrorText NOTIFY loadStateChanged)
    Q_PROPERTY(PageState pageState READ pageState NOTIFY pageStateChanged)
    Q_PROPERTY(AddCronJobDraft *addJobDraft READ addJobDraft CONSTANT)

public:
    // What the page shows: a failure with nothing to list, a list (possibly
    // under a warning), an empty list, or nothing loaded yet.
    enum class PageState { Checking, LoadFailed, Empty, Jobs };
    Q_ENUM(PageState)

    explicit CronJobsViewModel(QObject *parent = nullptr);

    const QList<CronJobInfo> &cronJobs() const;
    CronJobListModel *jobList() const { return m_jobList; }
    int jobCount() const { return static_cast<int>(cronJobs().size()); }
    int enabledCount() const;
    // The enabled job that runs next, as "<next run> (<name>)"; empty when none has a next run.
    QString nextJobText() const;
    bool isLoadingCronJobs() const { return m_isLoadingCronJobs; }
    bool hasLoadedCronJobs() const { return m_hasLoadedCronJobs; }
    const std::optional<QString> &cronJobsLoadError() const { return m_cronJobsLoadError; }
    QString cronJobsLoadErrorText() const { return m_cronJobsLoadError.value_or(QString()); }
    PageState pageState() const;
    AddCronJobDraft *addJobDraft() const { return m_addJobDraft; }

    // The job of a row, by the row's `jobId`.
    std::optional<CronJobInfo> job(const QString &jobId) const;

    // False, changing nothing, while a load runs; else marks one started.
    bool beginLoad();
    // Publishes the list command's output: the jobs it lists, or the load
    // error over the jobs kept from before.
    void finishLoad(const std::optional<QString> &output);

Q_SIGNALS:
    void cronJobsChanged();
    void loadStateChanged();
    void pageStateChanged();

private:
    void setLoadState(bool isLoading, bool hasLoaded, const std::optional<QString> &error);

    CronJobListModel *m_jobList;
    AddCronJobDraft *m_addJobDraft;
    bool m_isLoadingCronJobs = false;
    bool m_hasLoadedCronJobs = false;
    std::optional<QString> m_cronJobsLoadError;
    PageState m_lastPageState = PageState::Checking;
};
