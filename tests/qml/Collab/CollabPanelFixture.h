/*
 * Lets QML tests drive a collaboration panel by calling invokable methods in place of a running
 * engine. The fixture keeps the panel state and the log of calls itself; QML follows the log
 * through its change signal, while the panel property is constant.
 */
#pragma once

#include "Features/Collab/Panel/CollabPanelState.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class CollabPanelViewModel;
// The view model is only forward-declared here, but moc needs the full type for the panel
// property; this puts the include into the generated code and spares every user of the header.
Q_MOC_INCLUDE("Features/Collab/Panel/CollabPanelViewModel.h")

// A collaboration panel over engine states the test picks, recording every
// control it calls ("confirm", "retry:3", "config:1800/0/3000/500", …).
class CollabPanelFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CollabPanelViewModel *panel READ panel CONSTANT)
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

public:
    explicit CollabPanelFixture(QObject *parent = nullptr);

    CollabPanelViewModel *panel() const { return m_panel; }
    QStringList calls() const { return m_calls; }

    Q_INVOKABLE void showNothing();
    Q_INVOKABLE void showHistoryOnly();
    Q_INVOKABLE void showClarifying(bool running);
    Q_INVOKABLE void showAwaitingApproval(int recruitCount, bool running);
    // One sub-task per status (pending, running with progress, completed, skipped, failed).
    Q_INVOKABLE void showRunning();
    Q_INVOKABLE void showCompleted(const QString &result);
    Q_INVOKABLE void setAgentTimeout(int seconds);
    Q_INVOKABLE void setPhase(int phase);
    Q_INVOKABLE void setRunning(bool running);
    Q_INVOKABLE void setWithHistory(bool withHistory);
    Q_INVOKABLE void setProgressText(int taskId, const QString &text, bool alive);
    Q_INVOKABLE void clearCalls();

Q_SIGNALS:
    void callsChanged();

private:
    void show();
    void record(const QString &call);
    static QList<CollabSession> history();

    // Has no default value, so the constructor must set it before panel() is read.
    CollabPanelViewModel *m_panel;
    CollabPanelState m_state;
    QStringList m_calls;
    QDateTime m_now;
};
