#pragma once

#include "Shared/Models/AgentOption.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class CronAgentChoiceListModel;
Q_MOC_INCLUDE("Features/Cron/ViewModels/CronAgentChoiceListModel.h")

// What the add-job sheet holds while it is open. It lives beside the job
// list so a change of language keeps what was typed; each opening starts
// from the initial values.
class AddCronJobDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by CronJobsViewModel")
    Q_PROPERTY(CronAgentChoiceListModel *agentChoices READ agentChoices CONSTANT)
    Q_PROPERTY(bool isPresented READ isPresented WRITE setIsPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString schedule READ schedule WRITE setSchedule NOTIFY changed)
    Q_PROPERTY(QString timezone READ timezone WRITE setTimezone NOTIFY changed)
    Q_PROPERTY(QString selectedAgentId READ selectedAgentId WRITE setSelectedAgentId NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(bool hasRequiredFields READ hasRequiredFields NOTIFY changed)
    // Why the core would refuse the expression as typed; empty while it is
    // empty or fine.
    Q_PROPERTY(QString scheduleProblem READ scheduleProblem NOTIFY changed)
    // Why the last add failed; cleared by the next change of a field.
    Q_PROPERTY(QString submitError READ submitError NOTIFY submitErrorChanged)
    Q_PROPERTY(SessionTargetChoice sessionTargetChoice READ sessionTargetChoice WRITE setSessionTargetChoice
                   NOTIFY changed)

public:
    enum class SessionTargetChoice { Conversation, Isolated, Main };
    Q_ENUM(SessionTargetChoice)

    explicit AddCronJobDraft(QObject *parent = nullptr);

    CronAgentChoiceListModel *agentChoices() const { return m_agentChoices; }

    bool isPresented() const { return m_isPresented; }
    void setIsPresented(bool presented);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString schedule() const { return m_schedule; }
    void setSchedule(const QString &schedule);
    QString timezone() const { return m_timezone; }
    void setTimezone(const QString &timezone);
    QString selectedAgentId() const { return m_selectedAgentId; }
    void setSelectedAgentId(const QString &agentId);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    SessionTargetChoice sessionTargetChoice() const { return m_sessionTargetChoice; }
    void setSessionTargetChoice(SessionTargetChoice choice);
    // "conversation", "isolated" or "main", as the job operations take it.
    QString sessionTarget() const;

    // Opens the sheet on the initial values, offering these agents.
    void present(const QList<AgentOption> &agents);
    // A name (spaces count) and an expression the core accepts. Add also
    // waits for no other operation.
    bool hasRequiredFields() const;
    QString scheduleProblem() const;
    QString submitError() const { return m_submitError; }
    void setSubmitError(const QString &error);

Q_SIGNALS:
    void isPresentedChanged();
    void changed();
    void submitErrorChanged();

private:
    template <typename T>
    void assign(T &field, const T &value);

    CronAgentChoiceListModel *m_agentChoices;
    bool m_isPresented = false;
    QString m_name;
    QString m_schedule;
    QString m_timezone = QStringLiteral("Asia/Shanghai");
    QString m_selectedAgentId = QStringLiteral("main");
    QString m_message;
    SessionTargetChoice m_sessionTargetChoice = SessionTargetChoice::Conversation;
    QString m_submitError;
};
