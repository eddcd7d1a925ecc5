// Staged progress lines in the commander chat while a long turn runs.
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Localization/I18n.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <chrono>

namespace {

// Plays timed commander messages and moves the decompose and research stages along with them.
// startStagedMessages raises m_stagedRun, lays out fresh stages and starts playStagedMessages,
// which hands each message's index to advanceStages. The shared run number ends a playback: a new
// start or a cancel raises it, and the old coroutine stops at its next wake-up. The last stage is
// closed only by the completeAll methods, which leave the run number alone, so cancel first if
// messages are still due.
QList<DecomposeStage> freshStages(const QStringList &labels)
{
    QList<DecomposeStage> stages;
    for (qsizetype i = 0; i < labels.size(); ++i)
        stages.append({i, labels.at(i), i == 0 ? DecomposeStage::Status::inProgress : DecomposeStage::Status::pending});
    return stages;
}

} // namespace

QStringList CollabViewModel::decomposeStageLabels()
{
    return {I18n::t(QStringLiteral("collab.stage.decompose.start")),
            I18n::t(QStringLiteral("collab.stage.decompose.matchAgents")),
            I18n::t(QStringLiteral("collab.stage.decompose.dependencies")),
            I18n::t(QStringLiteral("collab.stage.decompose.plan"))};
}

QStringList CollabViewModel::researchStageLabels()
{
    return {I18n::t(QStringLiteral("collab.stage.research.scan")),
            I18n::t(QStringLiteral("collab.stage.research.modules")),
            I18n::t(QStringLiteral("collab.stage.research.architecture")),
            I18n::t(QStringLiteral("collab.stage.research.collect"))};
}

void CollabViewModel::startStagedMessages(const QList<StagedMessage> &messages, bool updateDecomposeStages,
                                          bool updateResearchStages)
{
    const quint64 run = ++m_stagedRun;
    if (updateDecomposeStages)
        m_decomposeStages = freshStages(decomposeStageLabels());
    if (updateResearchStages)
        m_researchStages = freshStages(researchStageLabels());
    if (updateDecomposeStages || updateResearchStages)
        Q_EMIT stagesChanged();
    // Not awaited, so this returns at the playback's first sleep. The fresh stages must be in
    // place before it, as the playback changes the same lists.
    playStagedMessages(run, messages, updateDecomposeStages, updateResearchStages);
}

void CollabViewModel::cancelStagedMessages()
{
    ++m_stagedRun;
}

// The messages come by value because the coroutine outlives the caller's list.
QCoro::Task<> CollabViewModel::playStagedMessages(quint64 run, QList<StagedMessage> messages,
                                                  bool updateDecomposeStages, bool updateResearchStages)
{
    QPointer<CollabViewModel> self(this);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // Each delay counts from the previous message: 2 s and then 1.5 s at scale 1 post at about
        // 2000 and 3500 ms.
        const auto delay = std::chrono::milliseconds(qint64(messages.at(i).delaySeconds * 1000.0 * m_timings.stagedDelayScale));
        co_await QCoro::sleepFor(delay);
        // self is tested first, since m_stagedRun cannot be read once the view model is gone.
        if (!self || m_stagedRun != run)
            co_return;
        postCommanderMessage(messages.at(i).text);
        if (updateDecomposeStages)
            advanceStages(m_decomposeStages, i);
        if (updateResearchStages)
            advanceStages(m_researchStages, i);
    }
}

// After the message at `reached`, its stage is done and the next one runs;
// the last stage waits for the turn to end.
void CollabViewModel::advanceStages(QList<DecomposeStage> &stages, qsizetype reached)
{
    // With four stages, index 2 completes the third and starts the fourth, while index 3 changes
    // nothing. The test also covers an empty list and more messages than stages.
    if (reached + 1 >= stages.size())
        return;
    stages[reached].status = DecomposeStage::Status::completed;
    stages[reached + 1].status = DecomposeStage::Status::inProgress;
    Q_EMIT stagesChanged();
}

void CollabViewModel::completeAllResearchStages()
{
    if (m_researchStages.isEmpty())
        return;
    for (DecomposeStage &stage : m_researchStages)
        stage.status = DecomposeStage::Status::completed;
    Q_EMIT stagesChanged();
}

void CollabViewModel::completeAllDecomposeStages()
{
    if (m_decomposeStages.isEmpty())
        return;
    for (DecomposeStage &stage : m_decomposeStages)
        stage.status = DecomposeStage::Status::completed;
    Q_EMIT stagesChanged();
}
