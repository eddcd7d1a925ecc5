#pragma once

#include "Features/Collab/Models/DecomposeStage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class CollabViewModel;

// A collaboration up to its plan: the intent check, the clarifying dialogue
// (at most three answers of the user), research for tasks that look like
// code work, the decomposition into sub-tasks, and the staged progress lines
// in the commander chat while those long turns run.
class CollabPlan : public QObject
{
    Q_OBJECT

public:
    // One timed text of a staged sequence; delays add up.
    struct StagedMessage
    {
        double delaySeconds = 0;
        QString text;
    };

    // The stage checklists, in the app's language.
    static QStringList decomposeStageLabels();
    static QStringList researchStageLabels();

    explicit CollabPlan(CollabViewModel &engine);

    // The direct answer to a plain question, or none when a collaboration is to start.
    QCoro::Task<std::optional<QString>> checkIntent(QString text);
    QCoro::Task<> start(QString task);
    // The user's answer to the commander's questions.
    QCoro::Task<> answer(QString text);
    // Makes the plan again for a collaboration interrupted while it was made:
    // from the research in that phase, else from the decomposition.
    QCoro::Task<> resume();
    // A clarifying reply the intent check already received, for the start to use.
    const std::optional<QString> &prefetchedClarifyOutput() const { return m_prefetchedClarifyOutput; }

    // Timed texts in the commander chat while a turn runs, optionally moving a
    // stage list; a new sequence ends the one before it.
    void startStagedMessages(const QList<StagedMessage> &messages, bool updateDecomposeStages,
                             bool updateResearchStages);
    void cancelStagedMessages();

private:
    static QList<StagedMessage> clarifyStagedMessages();
    qsizetype userAnswerCount() const;
    void askFallbackQuestion();
    void waitForUser(const QString &commanderText);
    void setTaskContextToDescriptionIfEmpty();
    void setTaskContext(const QString &context);
    QString newSessionId(const QDateTime &now) const;
    QString laterClarifyPrompt(const QString &reply) const;
    QString researchPrompt() const;
    QString decomposePrompt() const;
    void failDecomposition(const std::optional<QString> &output);
    // One round of the commander's clarifying questions, its staged lines
    // shown while it runs.
    QCoro::Task<> askCommanderToClarify(QString prompt, quint64 generation);
    QCoro::Task<> handleClarifyResult(std::optional<QString> output, quint64 generation);
    QCoro::Task<> runResearchThenDecompose(quint64 generation);
    QCoro::Task<> decompose(quint64 generation);
    QCoro::Task<> playStagedMessages(quint64 run, QList<StagedMessage> messages, bool updateDecomposeStages,
                                     bool updateResearchStages);
    void advanceStages(bool decomposeStages, qsizetype reached);
    void completeAllStages(bool decomposeStages);

    CollabViewModel &m_engine;
    quint64 m_stagedRun = 0;
    std::optional<QString> m_prefetchedClarifyOutput;
};
