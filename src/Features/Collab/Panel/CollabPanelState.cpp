/*
 * Copies the engine's state, field by field, into one value the panel's parts can read.
 */
#include "Features/Collab/Panel/CollabPanelState.h"

#include "Features/Collab/ViewModels/CollabViewModel.h"

CollabPanelState CollabPanelState::of(const CollabViewModel &engine)
{
    // A field added to the struct needs a line here too, or it keeps its default in what this
    // returns.
    CollabPanelState state;
    state.session = engine.session();
    state.sessionHistory = engine.sessionHistory();
    state.unreadableSessions = engine.unreadableSessions();
    state.phase = engine.phase();
    state.isRunning = engine.isRunning();
    state.isInterrupted = engine.isInterrupted();
    state.clarifyHistory = engine.clarifyHistory();
    state.researchStages = engine.researchStages();
    state.decomposeStages = engine.decomposeStages();
    state.recruitEntries = engine.recruitEntries();
    state.taskProgress = engine.taskProgress();
    state.config = engine.config();
    state.progressText = engine.progressText();
    return state;
}
