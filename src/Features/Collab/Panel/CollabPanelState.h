/*
 * Defines the single value from which the parts of the panel are filled, so that they all work
 * from the same moment.
 */
#pragma once

#include "Features/Collab/Commander/CommanderConfig.h"
#include "Features/Collab/Models/ClarifyDialogueEntry.h"
#include "Features/Collab/Models/CollabPhase.h"
#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Models/DecomposeStage.h"
#include "Features/Collab/Models/RecruitEntry.h"
#include "Features/Collab/Models/TaskProgressInfo.h"
#include "Features/Collab/Models/UnreadableSessionFile.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class CollabViewModel;

// What the collaboration panel shows of the engine at one moment.
struct CollabPanelState
{
    // Empty when there is no session; the panel then has no requirements text, no recruit count
    // and no task cards.
    std::optional<CollabSession> session;
    QList<CollabSession> sessionHistory;
    QList<UnreadableSessionFile> unreadableSessions;
    CollabPhase phase = CollabPhase::Clarifying;
    bool isRunning = false;
    bool isInterrupted = false;
    QList<ClarifyEntry> clarifyHistory;
    QList<DecomposeStage> researchStages;
    QList<DecomposeStage> decomposeStages;
    QList<RecruitEntry> recruitEntries;
    // Keyed by sub-task id; a task without an entry shows no progress.
    QHash<qint64, TaskProgressInfo> taskProgress;
    CommanderConfig config;
    QString progressText;

    static CollabPanelState of(const CollabViewModel &engine);
};
