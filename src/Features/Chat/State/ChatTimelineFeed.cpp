/*
 * Carries changes of chat messages, stream states and runs into a timeline model for one chosen
 * agent. Signals from the two state objects start the work, but they carry at most an id and an
 * index, so the handlers read the current data back from the state before calling the model.
 * Handlers for message signals drop other agents. The state objects and the model are held by weak
 * pointers, and handlers do nothing once one they need is gone.
 */
#include "Features/Chat/State/ChatTimelineFeed.h"

#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

ChatTimelineFeed::ChatTimelineFeed(ChatRuntimeState *runtime, TaskActivityState *tasks, ChatTimelineListModel *model,
                                   QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_tasks(tasks)
    , m_model(model)
{
    connect(runtime, &ChatRuntimeState::agentMessagesReset, this, &ChatTimelineFeed::syncMessages);
    connect(runtime, &ChatRuntimeState::agentMessageReplaced, this, &ChatTimelineFeed::replaceMessage);
    connect(runtime, &ChatRuntimeState::agentMessageAppended, this, &ChatTimelineFeed::appendMessage);
    connect(runtime, &ChatRuntimeState::activeStreamStateChanged, this, &ChatTimelineFeed::applyStreamState);
    // Passes the states of the whole registry, since the signal does not say which run changed.
    connect(tasks, &TaskActivityState::runsByMessageIdChanged, this, [this] {
        if (m_model)
            m_model->applyRunStates(runStates());
    });
}

void ChatTimelineFeed::setAgentId(const QString &agentId)
{
    // Stored before the guard, so the feed filters by the new agent even when there is no model to
    // fill. Choosing the same agent again also rebuilds the timeline.
    m_agentId = agentId;
    if (m_runtime && m_model)
        m_model->reset(m_runtime->chatMessagesByAgent().value(agentId), m_runtime->activeStreamStatesByMessageId(),
                       runStates());
}

void ChatTimelineFeed::setTailLimit(std::optional<qsizetype> limit)
{
    if (!m_model || m_model->tailLimit() == limit)
        return;
    // The limit must be in the model before the sync, which then brings the rows in line with it.
    // Passing the current agent gets through the filter in syncMessages().
    m_model->setTailLimit(limit);
    syncMessages(m_agentId);
}

QHash<QUuid, ChatRunPresentationState> ChatTimelineFeed::runStates() const
{
    QHash<QUuid, ChatRunPresentationState> states;
    // Without a registry the map is empty, and messages can still be shown.
    if (!m_tasks)
        return states;
    const auto &runs = m_tasks->runsByMessageId();
    states.reserve(runs.size());
    for (auto it = runs.cbegin(); it != runs.cend(); ++it)
        states.insert(it.key(), ChatRunPresentationState::from(it.value()));
    return states;
}

void ChatTimelineFeed::syncMessages(const QString &agentId)
{
    if (agentId != m_agentId || !m_runtime || !m_model)
        return;
    m_model->sync(m_runtime->chatMessagesByAgent().value(agentId), m_runtime->activeStreamStatesByMessageId(),
                  runStates());
}

void ChatTimelineFeed::replaceMessage(const QString &agentId, qsizetype index)
{
    if (agentId != m_agentId || !m_runtime || !m_model)
        return;
    // Copying the list is cheap because Qt shares its data until a write. The index is checked
    // again against this list, and the model receives the message without its index.
    const QList<ChatMessage> messages = m_runtime->chatMessagesByAgent().value(agentId);
    if (index >= 0 && index < messages.size())
        m_model->replaceMessage(messages.at(index));
}

void ChatTimelineFeed::appendMessage(const QString &agentId)
{
    if (agentId != m_agentId || !m_runtime || !m_model)
        return;
    // The signal has no index, so the new message is taken to be the last one. That holds because
    // the state emits right after appending.
    const QList<ChatMessage> messages = m_runtime->chatMessagesByAgent().value(agentId);
    if (messages.isEmpty())
        return;
    const ChatMessage &message = messages.constLast();
    // A stream state or run may already be stored for this reply, so both are looked up and handed
    // over with the new row.
    const auto stream = m_runtime->activeStreamStatesByMessageId().constFind(message.id);
    const auto run = m_tasks ? m_tasks->run(message.id) : std::nullopt;
    m_model->appendMessage(
        message,
        stream != m_runtime->activeStreamStatesByMessageId().cend() ? std::optional(*stream) : std::nullopt,
        run ? std::optional(ChatRunPresentationState::from(*run)) : std::nullopt);
}

void ChatTimelineFeed::applyStreamState(const QUuid &messageId)
{
    // There is no agent filter here: the signal names only a reply, so the model is also given ids
    // from other agents' chats.
    if (!m_runtime || !m_model)
        return;
    const auto &streams = m_runtime->activeStreamStatesByMessageId();
    const auto stream = streams.constFind(messageId);
    // An absent entry means the state was removed, and the empty optional passes that on to the
    // model.
    m_model->applyStreamState(messageId, stream != streams.cend() ? std::optional(*stream) : std::nullopt);
}
