/*
 * Hands the commander messages of the composer to a collaboration engine that is made on demand.
 * The start and intent-check routes create the engine; the clarification, approval and follow-up
 * routes do nothing without one. Steps that wait for a reply hold guarded pointers, because the
 * engine or this host may be destroyed meanwhile. During the intent check a placeholder message
 * and the sending flag show the wait in the chat, and both are cleared once the answer is in.
 */
#include "Features/Collab/ViewModels/CollabEngineHost.h"

#include "Features/Chat/Composer/ChatSubmissionRules.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString commander = QString::fromLatin1(ChatSubmissionRules::commanderAgentId);

} // namespace

CollabEngineHost::CollabEngineHost(ChatViewModel *chat, CollabOperations operations, std::function<void()> showPanel,
                                   QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_operations(std::move(operations))
    , m_showPanel(std::move(showPanel))
{
    // Has to be set before the engine is made, which gets its own copy of the operations. The chat
    // is held as a plain pointer and must outlive the engine.
    m_operations.appendCommanderMessage = [chat](const ChatMessage &message) {
        chat->runtimeState()->appendMessage(commander, message);
    };
}

CollabViewModel *CollabEngineHost::getOrCreate()
{
    if (!m_engine)
        m_engine = new CollabViewModel(m_operations, this);
    return m_engine;
}

void CollabEngineHost::handleRequest(ChatSubmissionRoute route, const QString &text)
{
    switch (route) {
    case ChatSubmissionRoute::CollabStart:
        getOrCreate();
        m_showPanel();
        // The task is not awaited: a QCoro task starts at the call and goes on by itself after the
        // handler has returned.
        m_engine->startCollab(text);
        return;
    case ChatSubmissionRoute::CommanderClarify:
        if (m_engine)
            m_engine->handleClarifyResponse(text);
        return;
    case ChatSubmissionRoute::CommanderApproval:
        if (!m_engine)
            return;
        // Text that is no approval word counts as a further remark on the plan and goes back into
        // the dialogue.
        if (ChatSubmissionRules::isApprovalWord(text))
            m_engine->confirmAndExecute();
        else
            m_engine->handleClarifyResponse(text);
        return;
    case ChatSubmissionRoute::CommanderFollowUp:
        followUp(text);
        return;
    case ChatSubmissionRoute::CommanderIntentCheck:
        checkCommanderIntent(text);
        return;
    case ChatSubmissionRoute::Quit:
    case ChatSubmissionRoute::OrdinaryTurn:
        return;
    }
}

// The commander answers a plain question itself; anything else starts a
// collaboration. Submissions wait in the queue while the check runs.
QCoro::Task<> CollabEngineHost::checkCommanderIntent(QString text)
{
    QPointer<CollabViewModel> collab = getOrCreate();
    ChatMessage waiting;
    // The id finds the placeholder again after the wait, when its place in the list may have
    // changed.
    waiting.id = QUuid::createUuid();
    waiting.role = ChatMessage::ChatRole::assistant;
    waiting.agentId = commander;
    waiting.taskStatus = ChatMessage::TaskStatus::loading;
    waiting.timestamp = QDateTime::currentDateTime();
    m_chat->runtimeState()->appendMessage(commander, waiting);
    m_chat->taskState()->setIsSendingMessage(true);

    QPointer<CollabEngineHost> self(this);
    const std::optional<QString> reply = co_await collab->checkIntent(text);
    if (!self || !collab)
        co_return;
    // Read anew, since messages may have come in during the wait; an older copy would drop them
    // when written back.
    QList<ChatMessage> messages = m_chat->runtimeState()->messages(commander);
    if (const qsizetype index = ChatMessage::indexOf(messages, waiting.id); index >= 0) {
        messages.removeAt(index);
        m_chat->runtimeState()->setMessages(commander, messages);
    }
    if (reply) {
        collab->postCommanderMessage(*reply);
        m_chat->taskState()->setIsSendingMessage(false);
        co_return;
    }
    collab->postCommanderMessage(
        QCoreApplication::translate("ChatComposerViewModel", "Understanding requirements..."));
    m_showPanel();
    // Released before the collaboration is awaited, so the chat does not stay in its sending state
    // for the whole run.
    m_chat->taskState()->setIsSendingMessage(false);
    co_await collab->startCollab(text);
}

QCoro::Task<> CollabEngineHost::followUp(QString text)
{
    QPointer<CollabViewModel> collab = m_engine;
    if (!collab)
        co_return;
    const std::optional<QString> reply = co_await collab->handleUserMessage(text);
    if (collab && reply)
        collab->postCommanderMessage(*reply);
}
