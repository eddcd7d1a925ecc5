/*
 * Maps whether any run is live to one hold on the sleep inhibitor. Registry changes trigger
 * `update()`, and `setEngaged()` calls the inhibitor only when the state flips, so holds and
 * releases stay paired.
 */
#include "Features/Chat/State/ChatActivityAssertion.h"

#include "Features/Chat/ChatLog.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Platform/SleepInhibitor.h"

ChatActivityAssertion::ChatActivityAssertion(TaskActivityState *tasks, SleepInhibitor &inhibitor, QObject *parent)
    : QObject(parent)
    , m_tasks(tasks)
    , m_inhibitor(inhibitor)
{
    connect(tasks, &TaskActivityState::runsByMessageIdChanged, this, &ChatActivityAssertion::update);
    // Picks up runs that were live before the connection was made.
    update();
}

ChatActivityAssertion::~ChatActivityAssertion()
{
    setEngaged(false);
}

void ChatActivityAssertion::release()
{
    // Set for good, so later registry changes cannot take the hold again.
    m_released = true;
    setEngaged(false);
}

void ChatActivityAssertion::update()
{
    if (m_released || !m_tasks)
        return;
    setEngaged(m_tasks->hasLiveRun());
}

void ChatActivityAssertion::setEngaged(bool engaged)
{
    if (m_engaged == engaged)
        return;
    m_engaged = engaged;
    if (engaged) {
        m_inhibitor.hold(QStringLiteral("Streaming chat response (in-flight task)"));
        chatLog().info(QStringLiteral("sleep_suppression_engaged"));
    } else {
        m_inhibitor.release();
        chatLog().info(QStringLiteral("sleep_suppression_released"));
    }
}
