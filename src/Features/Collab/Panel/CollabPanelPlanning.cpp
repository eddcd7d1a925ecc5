/*
 * Prepares what the panel shows before a plan runs and passes the user's decision on. present()
 * takes the callbacks, refreshes the three row lists, then reduces the rest of the state to a
 * small Shown value and emits changed() only if that value differs. The helpers above the class
 * derive the parts of Shown from the state. The two invokable methods call the callbacks kept by
 * the last present().
 */
#include "Features/Collab/Panel/CollabPanelPlanning.h"

#include "Features/Collab/Panel/CollabPanelActions.h"
#include "Features/Collab/Panel/CollabPanelRowsModel.h"
#include "Features/Collab/Panel/CollabPanelState.h"

#include <algorithm>

namespace {

QString key(qint64 id)
{
    return QString::number(id);
}

QList<QVariantMap> clarifyRows(const QList<ClarifyEntry> &history)
{
    QList<QVariantMap> rows;
    for (const ClarifyEntry &entry : history)
        rows << QVariantMap{{CollabPanelRowsModel::keyName, key(entry.id)},
                            {QStringLiteral("isCommander"), entry.role == QStringLiteral("commander")},
                            {QStringLiteral("content"), entry.content}};
    return rows;
}

// Empty while clarifying or without a session, otherwise the session's context up to the limit.
QString requirementsOf(const CollabPanelState &state)
{
    if (state.phase == CollabPhase::Clarifying || !state.session)
        return {};
    const QString &context = state.session->taskContext;
    // A hand-edited negative limit shows nothing rather than everything.
    const qsizetype limit = std::max(0, state.config.taskContextDisplayLimit);
    // The dots come on top of the limit: with limit 5, "abcdefgh" becomes "abcde...", while
    // "abcde" is returned whole.
    if (context.size() <= limit)
        return context;
    return context.left(limit) + QStringLiteral("...");
}

int recruitCountOf(const CollabPanelState &state)
{
    if (!state.session)
        return 0;
    const QList<CollabSubTask> &subtasks = state.session->subtasks;
    return int(std::count_if(subtasks.cbegin(), subtasks.cend(),
                             [](const CollabSubTask &task) { return task.needsRecruit; }));
}

} // namespace

CollabPanelPlanning::CollabPanelPlanning(QObject *parent)
    : QObject(parent)
    , m_clarifyLines(new CollabPanelRowsModel({"isCommander", "content"}, this))
    , m_researchStages(new CollabPanelRowsModel({"text", "status"}, this))
    , m_decomposeStages(new CollabPanelRowsModel({"text", "status"}, this))
{
}

void CollabPanelPlanning::present(const CollabPanelState &state, const CollabPanelActions &actions)
{
    // Taken over before the early return below, so new callbacks count even when nothing shown has
    // changed.
    m_confirmAndExecute = actions.confirmAndExecute;
    m_setPhase = actions.setPhase;
    m_clarifyLines->setRows(clarifyRows(state.clarifyHistory));
    m_researchStages->setRows(stageRows(state.researchStages));
    m_decomposeStages->setRows(stageRows(state.decomposeStages));
    // The row lists are not part of this comparison; they have models of their own, which report
    // their changes themselves.
    const Shown shown = shownOf(state);
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT changed();
}

CollabPanelPlanning::Shown CollabPanelPlanning::shownOf(const CollabPanelState &state)
{
    return {state.phase == CollabPhase::Clarifying, state.isRunning, requirementsOf(state), recruitCountOf(state)};
}

QList<QVariantMap> CollabPanelPlanning::stageRows(const QList<DecomposeStage> &stages)
{
    QList<QVariantMap> rows;
    for (const DecomposeStage &stage : stages)
        rows << QVariantMap{{CollabPanelRowsModel::keyName, key(stage.id)},
                            {QStringLiteral("text"), stage.text},
                            {QStringLiteral("status"), int(stage.status)}};
    return rows;
}

void CollabPanelPlanning::confirmAndExecute()
{
    // Checked again here because QML can call this whatever state the button is in.
    if (canConfirm() && m_confirmAndExecute)
        m_confirmAndExecute();
}

void CollabPanelPlanning::continueDiscussion()
{
    // Unlike confirming, this is passed on while a plan runs as well.
    if (m_setPhase)
        m_setPhase(CollabPhase::Clarifying);
}
