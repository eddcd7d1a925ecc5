/*
 * Declares an editing form that works on its own copy of a rule, so typing changes nothing outside
 * until save() runs. The three editable texts share the formChanged signal, so a change to one
 * makes bindings on the others read again. rulesChanged goes out after the service has been given
 * the edited rule.
 */
#pragma once

#include "Features/Budget/Models/BudgetRule.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class BudgetService;

// The edit sheet's form for one rule: label, token limit and warning
// percentage; the cost limit is carried through, rounded to two decimals.
class EditBudgetRuleSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dashboard for each presentation")
    Q_PROPERTY(QString ruleId READ ruleId CONSTANT)
    Q_PROPERTY(bool isGlobal READ isGlobal CONSTANT)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY formChanged)
    Q_PROPERTY(QString tokenLimitText READ tokenLimitText WRITE setTokenLimitText NOTIFY formChanged)
    Q_PROPERTY(QString warnPercentText READ warnPercentText WRITE setWarnPercentText NOTIFY formChanged)

public:
    EditBudgetRuleSheetModel(BudgetService *service, const BudgetRule &rule, QObject *parent = nullptr);

    QString ruleId() const { return m_rule.id; }
    bool isGlobal() const { return m_rule.scope == BudgetScope::Global; }
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString tokenLimitText() const { return m_tokenLimitText; }
    void setTokenLimitText(const QString &text);
    QString warnPercentText() const { return m_warnPercentText; }
    void setWarnPercentText(const QString &text);

    Q_INVOKABLE void save();

Q_SIGNALS:
    void formChanged();
    void rulesChanged();

private:
    // Turns null when the service is destroyed before the sheet, which save() checks.
    QPointer<BudgetService> m_service;
    // The rule as it was when the sheet opened; it is the base of each save and is not updated by
    // one.
    BudgetRule m_rule;
    QString m_label;
    QString m_tokenLimitText;
    // Has no property or setter: it is filled in the constructor and handed back in save().
    QString m_costLimitText;
    QString m_warnPercentText;
};
