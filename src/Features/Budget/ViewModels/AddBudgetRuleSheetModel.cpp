/*
 * Holds what is entered for a new budget rule and turns it into a rule on request. The setters
 * store a value and emit formChanged only if it differs, which keeps two-way bindings from
 * looping. The id follows from scope and agent, and is checked against the service's current rules
 * each time it is needed. The limit and percentage stay plain text until add() converts them and
 * passes the rule to the service, which saves it.
 */
#include "Features/Budget/ViewModels/AddBudgetRuleSheetModel.h"

#include "Features/Budget/Models/BudgetRuleForm.h"
#include "Features/Budget/Services/BudgetService.h"

AddBudgetRuleSheetModel::AddBudgetRuleSheetModel(BudgetService *service, const QList<AgentOption> &agents,
                                                 QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_agents(agents)
{
    // With the global id already taken, the form starts on the agent scope, where a rule may still
    // be possible.
    if (existingIds().contains(QStringLiteral("global")))
        m_scope = BudgetScope::Agent;
    // The first agent replaces the default id, which remains only if there are no agents.
    if (!m_agents.isEmpty())
        m_agentId = m_agents.first().id;
}

QSet<QString> AddBudgetRuleSheetModel::existingIds() const
{
    QSet<QString> ids;
    // If the service is gone, no id counts as taken.
    if (m_service) {
        for (const BudgetRule &rule : m_service->config().rules)
            ids.insert(rule.id);
    }
    return ids;
}

void AddBudgetRuleSheetModel::setPerAgent(bool perAgent)
{
    const BudgetScope scope = perAgent ? BudgetScope::Agent : BudgetScope::Global;
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT formChanged();
}

QStringList AddBudgetRuleSheetModel::agentNames() const
{
    QStringList names;
    for (const AgentOption &agent : m_agents)
        names.append(agent.name);
    return names;
}

int AddBudgetRuleSheetModel::agentIndex() const
{
    const auto found = std::find_if(m_agents.cbegin(), m_agents.cend(),
                                    [this](const AgentOption &agent) { return agent.id == m_agentId; });
    // The index is -1 when the selected id matches no agent, as with an empty list.
    return found == m_agents.cend() ? -1 : int(found - m_agents.cbegin());
}

void AddBudgetRuleSheetModel::setAgentIndex(int index)
{
    // An index outside the list, such as the -1 of a picker without a selection, leaves the agent
    // as it was.
    if (index >= 0 && index < m_agents.size())
        setAgentId(m_agents.at(index).id);
}

void AddBudgetRuleSheetModel::setAgentId(const QString &agentId)
{
    if (m_agentId == agentId)
        return;
    m_agentId = agentId;
    Q_EMIT formChanged();
}

void AddBudgetRuleSheetModel::setTokenLimitText(const QString &text)
{
    if (m_tokenLimitText == text)
        return;
    m_tokenLimitText = text;
    Q_EMIT formChanged();
}

void AddBudgetRuleSheetModel::setWarnPercentText(const QString &text)
{
    if (m_warnPercentText == text)
        return;
    m_warnPercentText = text;
    Q_EMIT formChanged();
}

QString AddBudgetRuleSheetModel::effectiveId() const
{
    return BudgetRuleForm::effectiveId(m_scope, m_agentId);
}

// Shown under the agent picker only; the global scope has its note instead.
QString AddBudgetRuleSheetModel::validationMessage() const
{
    return perAgent() ? BudgetRuleForm::validationMessage(effectiveId(), existingIds()) : QString();
}

bool AddBudgetRuleSheetModel::showsGlobalExistsNote() const
{
    return !perAgent() && existingIds().contains(QStringLiteral("global"));
}

bool AddBudgetRuleSheetModel::canAdd() const
{
    const QString id = effectiveId();
    return !id.isEmpty() && !existingIds().contains(id);
}

void AddBudgetRuleSheetModel::add()
{
    if (!m_service)
        return;
    const QString id = effectiveId();
    // The id serves as the label if the agent isn't in the list.
    QString label = id;
    if (!perAgent()) {
        label = tr("Global");
    } else {
        const auto agent = std::find_if(m_agents.cbegin(), m_agents.cend(),
                                        [&id](const AgentOption &option) { return option.id == id; });
        if (agent != m_agents.cend())
            label = agent->name;
    }
    // The zero is the cost limit, meaning none, so the new rule is graded on tokens alone; the
    // last value enables it. addRule() checks the id again and ignores a duplicate, and
    // rulesChanged is emitted even then.
    m_service->addRule(BudgetRule{id, m_scope, label, BudgetRuleForm::tokenLimit(m_tokenLimitText), 0,
                                  BudgetRuleForm::warnRatio(m_warnPercentText), true});
    Q_EMIT rulesChanged();
}
