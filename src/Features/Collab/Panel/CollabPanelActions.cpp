/*
 * Binds the panel's callbacks to one engine, so that a control can call an operation without
 * holding the engine itself. Each callback forwards its arguments and returns nothing, so the
 * caller is not told when a call had no target.
 */
#include "Features/Collab/Panel/CollabPanelActions.h"

#include "Features/Collab/ViewModels/CollabViewModel.h"

#include <QPointer>

CollabPanelActions CollabPanelActions::of(CollabViewModel *engine)
{
    // Each lambda copies this guarded pointer, which turns null when the engine is destroyed.
    // Calls made after that, or with a null engine from the start, do nothing; a raw pointer would
    // dangle.
    const QPointer<CollabViewModel> target(engine);
    // The members start as empty functions, and calling an empty one throws, so a newly added
    // action needs its assignment here too.
    CollabPanelActions actions;
    actions.switchToSession = [target](const CollabSession &session) {
        if (target)
            target->switchToSession(session);
    };
    actions.confirmAndExecute = [target] {
        if (target)
            target->confirmAndExecute();
    };
    actions.setPhase = [target](CollabPhase phase) {
        if (target)
            target->setPhase(phase);
    };
    actions.cancelAll = [target] {
        if (target)
            target->cancelAll();
    };
    actions.resumeInterrupted = [target] {
        if (target)
            target->resumeInterrupted();
    };
    actions.setConfig = [target](const CommanderConfig &config) {
        if (target)
            target->setConfig(config);
    };
    actions.retryTask = [target](qint64 taskId) {
        if (target)
            target->retryTask(taskId);
    };
    actions.forceCompleteTask = [target](qint64 taskId) {
        if (target)
            target->forceCompleteTask(taskId);
    };
    actions.skipTask = [target](qint64 taskId) {
        if (target)
            target->skipTask(taskId);
    };
    return actions;
}
