/*
 * Declares the form behind the sheet that adds a budget rule, for use from QML. Scope, agent and
 * the two texts are the only stored input; the id, the messages and canAdd are computed from them
 * and from the service's rules at each read. Views bind to the properties and finally call add(),
 * after which rulesChanged tells the host to publish the rules again.
 */
#pragma once

#include "Features/Budget/Models/BudgetScope.h"
#include "Shared/Models/AgentOption.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class BudgetService;

// The add sheet's form: scope, agent, token limit and warning percentage,
// with the check that the rule's id is free. Built for each presentation.
class AddBudgetRuleSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dashboard for each presentation")
    Q_PROPERTY(bool perAgent READ perAgent WRITE setPerAgent NOTIFY formChanged)
    Q_PROPERTY(QStringList agentNames READ agentNames CONSTANT)
    Q_PROPERTY(int agentIndex READ agentIndex WRITE setAgentIndex NOTIFY formChanged)
    Q_PROPERTY(QString tokenLimitText READ tokenLimitText WRITE setTokenLimitText NOTIFY formChanged)
    Q_PROPERTY(QString warnPercentText READ warnPercentText WRITE setWarnPercentText NOTIFY formChanged)
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY formChanged)
    Q_PROPERTY(bool showsGlobalExistsNote READ showsGlobalExistsNote NOTIFY formChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY formChanged)

public:
    AddBudgetRuleSheetModel(BudgetService *service, const QList<AgentOption> &agents, QObject *parent = nullptr);

    bool perAgent() const { return m_scope == BudgetScope::Agent; }
    void setPerAgent(bool perAgent);
    QStringList agentNames() const;
    int agentIndex() const;
    void setAgentIndex(int index);
    QString agentId() const { return m_agentId; }
    void setAgentId(const QString &agentId);
    QString tokenLimitText() const { return m_tokenLimitText; }
    void setTokenLimitText(const QString &text);
    QString warnPercentText() const { return m_warnPercentText; }
    void setWarnPercentText(const QString &text);

    QString effectiveId() const;
    QString validationMessage() const;
    bool showsGlobalExistsNote() const;
    bool canAdd() const;

    // Adds the rule (unless its id is taken) and reports it; the sheet then closes.
    Q_INVOKABLE void add();

Q_SIGNALS:
    // One signal covers every changing property, because a new scope or agent can alter the id,
    // the message and canAdd together.
    void formChanged();
    void rulesChanged();

private:
    // Read from the service at each call, not cached, so a rule added meanwhile counts as taken.
    QSet<QString> existingIds() const;

    // Not owned: the pointer turns null if the service goes first, and add() then does nothing.
    QPointer<BudgetService> m_service;
    // Copied at construction and not changed afterwards, which is why agentNames can be CONSTANT.
    QList<AgentOption> m_agents;
    BudgetScope m_scope = BudgetScope::Global;
    QString m_agentId = QStringLiteral("main");
    // Kept as typed, so half-finished input is not rewritten while the user edits.
    QString m_tokenLimitText = QStringLiteral("100000");
    QString m_warnPercentText = QStringLiteral("80");
};
