/*
 * Holds the field values of the add-job sheet and announces their changes. The field setters share
 * one helper that ignores an equal value, clears the last submit error and emits the common
 * changed signal, on which hasRequiredFields and scheduleProblem are read again. Opening refills
 * the agent list, puts the fields back to their initial values and shows the sheet last.
 */
#include "Features/Cron/ViewModels/AddCronJobDraft.h"

#include "Features/Cron/Models/CronExpression.h"
#include "Features/Cron/ViewModels/CronAgentChoiceListModel.h"

AddCronJobDraft::AddCronJobDraft(QObject *parent)
    : QObject(parent)
    , m_agentChoices(new CronAgentChoiceListModel(this))
{
}

// The error is cleared before changed goes out, so a listener that reads submitError on that
// signal finds it empty already.
template <typename T>
void AddCronJobDraft::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    setSubmitError({});
    Q_EMIT changed();
}

void AddCronJobDraft::setIsPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
}

void AddCronJobDraft::setName(const QString &name)
{
    assign(m_name, name);
}

void AddCronJobDraft::setSchedule(const QString &schedule)
{
    assign(m_schedule, schedule);
}

void AddCronJobDraft::setTimezone(const QString &timezone)
{
    assign(m_timezone, timezone);
}

void AddCronJobDraft::setSelectedAgentId(const QString &agentId)
{
    assign(m_selectedAgentId, agentId);
}

void AddCronJobDraft::setMessage(const QString &message)
{
    assign(m_message, message);
}

void AddCronJobDraft::setSessionTargetChoice(SessionTargetChoice choice)
{
    assign(m_sessionTargetChoice, choice);
}

QString AddCronJobDraft::sessionTarget() const
{
    switch (m_sessionTargetChoice) {
    case SessionTargetChoice::Conversation: return QStringLiteral("conversation");
    case SessionTargetChoice::Isolated: return QStringLiteral("isolated");
    case SessionTargetChoice::Main: return QStringLiteral("main");
    }
    return {};
}

void AddCronJobDraft::present(const QList<AgentOption> &agents)
{
    m_agentChoices->setAgents(agents);
    // A throwaway draft supplies the initial values, so the member initializers in the header stay
    // their only source.
    const AddCronJobDraft initial;
    setName(initial.m_name);
    setSchedule(initial.m_schedule);
    setTimezone(initial.m_timezone);
    setSelectedAgentId(initial.m_selectedAgentId);
    setMessage(initial.m_message);
    setSessionTargetChoice(initial.m_sessionTargetChoice);
    // The setters clear the error only when a value differs, so an untouched sheet would otherwise
    // reopen with its old error.
    setSubmitError({});
    setIsPresented(true);
}

bool AddCronJobDraft::hasRequiredFields() const
{
    return !m_name.isEmpty() && !m_schedule.isEmpty() && CronExpression::check(m_schedule).has_value();
}

QString AddCronJobDraft::scheduleProblem() const
{
    if (m_schedule.isEmpty())
        return {};
    const auto checked = CronExpression::check(m_schedule);
    return checked ? QString() : checked.error().localizedDescription();
}

void AddCronJobDraft::setSubmitError(const QString &error)
{
    if (m_submitError == error)
        return;
    m_submitError = error;
    Q_EMIT submitErrorChanged();
}
