#pragma once

#include "Features/Sessions/Models/ChatSessionIndexViews.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QHash>
#include <QList>
#include <QString>

class SessionNavigationState;

// Turns the store's flat index into the sidebar's lists in the navigation
// state; the dashboard runs it after every index change and session operation.
namespace SessionsMirror {

using PendingSessionMetadataByAgent = QHash<QString, ChatSessionMetadata>;

// Recomputes sessionsByAgent, pinnedSessions, projectSessionsByAgent and
// generalSessionsByAgent from an index's views. Returns the pending (unsaved) chats that have not
// reached the index yet, for the dashboard to keep.
PendingSessionMetadataByAgent rebuildSessionsMirror(const ChatSessionIndexViews &views,
                                                    const PendingSessionMetadataByAgent &pendingSessionMetadataByAgent,
                                                    SessionNavigationState &state);

// Latest update first, then latest creation, then the smaller id text.
QList<ChatSessionMetadata> orderedSessionMetadata(QList<ChatSessionMetadata> sessions);

} // namespace SessionsMirror
