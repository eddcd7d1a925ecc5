#pragma once

#include <QObject>
#include <QPointer>

class SleepInhibitor;
class TaskActivityState;

// Keeps the machine awake while any run of the registry is live (preparing
// up to reconciling): one hold from the first such run to the end of the
// last, released also when the app quits. Main thread only.
class ChatActivityAssertion : public QObject
{
    Q_OBJECT

public:
    ChatActivityAssertion(TaskActivityState *tasks, SleepInhibitor &inhibitor, QObject *parent = nullptr);
    ~ChatActivityAssertion() override;

    bool isEngaged() const { return m_engaged; }
    // Lets go whatever the runs do (the app is quitting).
    void release();

private:
    void update();
    void setEngaged(bool engaged);

    QPointer<TaskActivityState> m_tasks;
    SleepInhibitor &m_inhibitor;
    bool m_engaged = false;
    bool m_released = false;
};
