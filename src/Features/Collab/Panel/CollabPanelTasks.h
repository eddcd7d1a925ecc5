#pragma once

#include "Features/Collab/Models/CollabSubTask.h"
#include "Features/Collab/Models/TaskProgressInfo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CollabPanelRowsModel;
struct CollabPanelActions;
struct CollabPanelState;
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelRowsModel.h")

// A plan at work as the panel shows it: the team being recruited and one
// card per sub-task with its live progress, the cards the user opened and
// the controls on each.
class CollabPanelTasks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the collaboration panel")
    Q_PROPERTY(CollabPanelRowsModel *cards READ cards CONSTANT)
    Q_PROPERTY(CollabPanelRowsModel *recruitEntries READ recruitEntries CONSTANT)
    Q_PROPERTY(bool recruitBusy READ recruitBusy NOTIFY recruitBusyChanged)

public:
    static constexpr int progressLineLimit = 6;

    explicit CollabPanelTasks(QObject *parent = nullptr);

    void present(const CollabPanelState &state, const CollabPanelActions &actions);
    // The time the running seconds of the task cards are counted to.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    CollabPanelRowsModel *cards() const { return m_cards; }
    CollabPanelRowsModel *recruitEntries() const { return m_recruitEntries; }
    bool recruitBusy() const { return m_recruitBusy; }

    Q_INVOKABLE void retryTask(qint64 taskId);
    Q_INVOKABLE void forceCompleteTask(qint64 taskId);
    Q_INVOKABLE void skipTask(qint64 taskId);
    Q_INVOKABLE void toggleTaskExpanded(qint64 taskId);

Q_SIGNALS:
    void recruitBusyChanged();

private:
    QList<QVariantMap> taskRows() const;
    QVariantMap taskRow(const CollabSubTask &task) const;
    void addProgress(QVariantMap &row, const CollabSubTask &task) const;

    QList<CollabSubTask> m_subtasks;
    QHash<qint64, TaskProgressInfo> m_taskProgress;
    bool m_recruitBusy = false;
    std::function<void(qint64 taskId)> m_retryTask;
    std::function<void(qint64 taskId)> m_forceCompleteTask;
    std::function<void(qint64 taskId)> m_skipTask;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    QSet<qint64> m_expandedTasks;
    CollabPanelRowsModel *m_cards;
    CollabPanelRowsModel *m_recruitEntries;
};
