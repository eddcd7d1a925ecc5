#pragma once

#include "Features/Cron/Models/CronJobInfo.h"
#include "Features/Cron/ViewModels/CronJobLabels.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The scheduled jobs as list rows, in the order the core listed them.
class CronJobListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by CronJobsViewModel")

public:
    enum Role {
        JobIdRole = Qt::UserRole + 1,
        NameRole,
        ScheduleRole,
        TimezoneRole,
        AgentIdRole,
        SessionTargetRole,
        MessageRole,
        EnabledRole,
        NextRunRole,
        LastRunRole,
        StatusColorRole,
        HasConversationRole,
        AgentNameRole,
        SessionTargetTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CronJobInfo> &jobs() const { return m_jobs; }
    // Rows follow the core's job id; a load gives every job a new row id, so
    // each kept row reports a change.
    void setJobs(const QList<CronJobInfo> &jobs);
    // How rows name agents and chats; set once by the page.
    void setLabels(CronJobLabels labels) { m_labels = std::move(labels); }

private:
    friend class KeyedRowsUpdate;

    QList<CronJobInfo> m_jobs;
    CronJobLabels m_labels;
};
