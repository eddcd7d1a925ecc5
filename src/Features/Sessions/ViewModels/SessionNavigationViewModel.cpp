/*
 * Brings the navigation state, the chat store and the list model over that store under one owner,
 * and merges the change signals of state and store into one.
 */
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"

#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/ChatSessionListModel.h"

SessionNavigationViewModel::SessionNavigationViewModel(SessionNavigationState *state, ChatSessionStore *chatSessionStore,
                                                       QObject *parent)
    : QObject(parent)
    , m_state(state ? state : new SessionNavigationState(this))
    , m_chatSessionStore(chatSessionStore ? chatSessionStore : new ChatSessionStore(this))
{
    // Objects passed in now live and die with this one; those made above already have it as
    // parent.
    m_state->setParent(this);
    m_chatSessionStore->setParent(this);
    // Made here rather than in the initializer list, once the store is settled and cannot be null.
    m_sessionList = new ChatSessionListModel(m_chatSessionStore, this);
    // Queued, so observers see the new values when they hear of the change.
    connect(m_state, &SessionNavigationState::changed, this, &SessionNavigationViewModel::changed, Qt::QueuedConnection);
    connect(m_chatSessionStore, &ChatSessionStore::indexChanged, this, &SessionNavigationViewModel::changed,
            Qt::QueuedConnection);
}
