/*
 * Mirrors an engine into values and part models that the panel's interface can bind to. follow
 * subscribes to the engine; each of its change signals leads through refreshFromEngine, which
 * takes a fresh snapshot, to present and then show. There the snapshot is handed to the four
 * parts, and the header's own values are compared with the last ones before stateChanged is
 * emitted. User controls travel the other way, through callbacks that are replaced with each
 * snapshot, or through operations fixed at construction.
 */
#include "Features/Collab/Panel/CollabPanelViewModel.h"

#include "Features/Collab/Panel/CollabPanelHistory.h"
#include "Features/Collab/Panel/CollabPanelPlanning.h"
#include "Features/Collab/Panel/CollabPanelSettings.h"
#include "Features/Collab/Panel/CollabPanelTasks.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Localization/I18n.h"

namespace {

QString phaseStatusKey(CollabPhase phase)
{
    switch (phase) {
    case CollabPhase::Clarifying:
        return QStringLiteral("collab.phase.understanding");
    case CollabPhase::Researching:
        return QStringLiteral("collab.phase.researching");
    case CollabPhase::Decomposing:
        return QStringLiteral("collab.phase.decomposing");
    case CollabPhase::AwaitingApproval:
        return QStringLiteral("collab.phase.awaitingApproval");
    case CollabPhase::Executing:
        return QStringLiteral("collab.phase.running");
    case CollabPhase::Verifying:
        return QStringLiteral("collab.phase.verifying");
    case CollabPhase::Summarizing:
        return QStringLiteral("collab.phase.summarizing");
    case CollabPhase::Completed:
        break;
    }
    return QStringLiteral("collab.phase.done");
}

} // namespace

// The parts are children of this object, so Qt deletes them with it, and their pointers stay the
// same for its lifetime, which the CONSTANT properties rely on.
CollabPanelViewModel::CollabPanelViewModel(CollabPanelOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_history(new CollabPanelHistory(this))
    , m_planning(new CollabPanelPlanning(this))
    , m_tasks(new CollabPanelTasks(this))
    , m_settings(new CollabPanelSettings(this))
{
}

void CollabPanelViewModel::follow(CollabViewModel *engine)
{
    // The second test matters when the engine is being destroyed: the QPointer is null by the time
    // destroyed is emitted, so m_engine already equals the nullptr passed in, and only hasEngine,
    // still true, lets the panel be emptied.
    if (m_engine == engine && m_shown.hasEngine == (engine != nullptr))
        return;
    // Old connections go first, or the former engine would keep triggering refreshes.
    for (const QMetaObject::Connection &connection : std::as_const(m_engineConnections))
        disconnect(connection);
    m_engineConnections.clear();
    m_engine = engine;
    if (!engine) {
        show(false, {}, {});
        return;
    }
    // Each signal leads to the same full refresh, so a new engine signal that affects the snapshot
    // has to be added here to be noticed.
    for (auto signal : {&CollabViewModel::sessionChanged, &CollabViewModel::isRunningChanged,
                        &CollabViewModel::phaseChanged, &CollabViewModel::clarifyHistoryChanged,
                        &CollabViewModel::taskProgressChanged, &CollabViewModel::stagesChanged,
                        &CollabViewModel::recruitEntriesChanged, &CollabViewModel::sessionHistoryChanged,
                        &CollabViewModel::configChanged})
        m_engineConnections << connect(engine, signal, this, &CollabPanelViewModel::refreshFromEngine);
    m_engineConnections << connect(engine, &QObject::destroyed, this, [this] { follow(nullptr); });
    refreshFromEngine();
}

void CollabPanelViewModel::refreshFromEngine()
{
    if (m_engine)
        present(CollabPanelState::of(*m_engine), CollabPanelActions::of(m_engine));
}

void CollabPanelViewModel::present(const CollabPanelState &state, const CollabPanelActions &actions)
{
    show(true, state, actions);
}

void CollabPanelViewModel::show(bool hasEngine, const CollabPanelState &state, const CollabPanelActions &actions)
{
    // Callbacks and parts are updated before the early return below, since they can change while
    // the header's values stay equal.
    m_cancelAll = actions.cancelAll;
    m_resumeInterrupted = actions.resumeInterrupted;
    m_history->present(state.sessionHistory, state.unreadableSessions, state.session, actions.switchToSession);
    m_planning->present(state, actions);
    m_tasks->present(state, actions);
    m_settings->present(state.config, actions.setConfig);
    const std::optional<CollabSession> &session = state.session;
    Shown shown{hasEngine,
                session.has_value(),
                state.isRunning,
                state.isInterrupted,
                state.phase,
                session ? session->taskDescription : QString(),
                session ? session->summary : QString(),
                state.progressText,
                session ? session->finalResult : std::nullopt};
    if (shown == m_shown)
        return;
    // Stored before the signal, because bindings read the getters while it is being emitted.
    m_shown = std::move(shown);
    Q_EMIT stateChanged();
}

QString CollabPanelViewModel::phaseStatusText() const
{
    // An interruption hides the phase: an interrupted Executing reads as interrupted, not running.
    if (m_shown.isInterrupted)
        return I18n::t(QStringLiteral("collab.phase.interrupted"));
    return I18n::t(phaseStatusKey(m_shown.phase));
}

bool CollabPanelViewModel::showsProgressLabel() const
{
    switch (m_shown.phase) {
    case CollabPhase::Executing:
    case CollabPhase::Verifying:
    case CollabPhase::Summarizing:
    case CollabPhase::Completed:
        return true;
    case CollabPhase::Clarifying:
    case CollabPhase::Researching:
    case CollabPhase::Decomposing:
    case CollabPhase::AwaitingApproval:
        break;
    }
    return false;
}

QString CollabPanelViewModel::progressLabel() const
{
    return I18n::format(QStringLiteral("collab.progress.label"), std::nullopt, {m_shown.progressText});
}

void CollabPanelViewModel::cancelAll()
{
    // Empty when the snapshot's actions give no callback; calling an empty std::function would
    // throw.
    if (m_cancelAll)
        m_cancelAll();
}

void CollabPanelViewModel::resumeInterrupted()
{
    if (m_resumeInterrupted)
        m_resumeInterrupted();
}

void CollabPanelViewModel::collapse()
{
    if (m_operations.collapse)
        m_operations.collapse();
}

void CollabPanelViewModel::close()
{
    if (m_operations.close)
        m_operations.close();
}
