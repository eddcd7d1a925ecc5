// The collaboration engine as the dashboard owns it, and the composer's
// commander messages handed to it.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Chat/Composer/ChatSubmissionRules.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

namespace {

// Key of the commander's chat in the runtime chat state.
const QString commander = QString::fromLatin1(ChatSubmissionRules::commanderAgentId);

} // namespace

QObject *DashboardViewModel::collabViewModel() const
{
    return m_collabViewModel;
}

// Builds the engine on the first call and returns that same object afterwards. The engine reaches
// the dashboard through these callbacks, which capture this; it is also the dashboard's child.
CollabViewModel *DashboardViewModel::getOrCreateCollabViewModel()
{
    if (m_collabViewModel)
        return m_collabViewModel;
    CollabOperations operations;
    operations.runCommand = [this](QString line, double timeoutSeconds) {
        return runCoreCommand(std::move(line), timeoutSeconds);
    };
    operations.appendCommanderMessage = [this](const ChatMessage &message) {
        chatState()->appendMessage(commander, message);
    };
    operations.loadAvailableAgents = [this] { loadAvailableAgents(); };
    operations.availableAgents = [this] { return sessionState()->availableAgents(); };
    m_collabViewModel = new CollabViewModel(std::move(operations), this);
    return m_collabViewModel;
}

// Gives nothing when the service is gone. The line is taken by value because the coroutine's frame
// must own it while the command runs.
QCoro::Task<std::optional<QString>> DashboardViewModel::runCoreCommand(QString line, double timeoutSeconds)
{
    const QPointer<OrvaneService> service = orvaneService();
    if (!service)
        co_return std::nullopt;
    co_return co_await service->runCommand(line, timeoutSeconds);
}

void DashboardViewModel::showCollabPanel()
{
    windowState()->setShowCollabPanel(true);
    windowState()->setCollabPanelCollapsed(false);
}

// Leaves everything as it is when an engine already exists, since a collaboration may be in use,
// or when the stored setting does not say the panel was shown.
void DashboardViewModel::restoreCollabPanel()
{
    const QSettings settings;
    if (m_collabViewModel || !settings.value(QLatin1String(DashboardWindowState::collabPanelShownKey)).toBool())
        return;
    // The history is read through the engine, so the engine has to be made even if the history
    // then turns out to be empty and no panel appears.
    CollabViewModel *collab = getOrCreateCollabViewModel();
    if (collab->sessionHistory().isEmpty())
        return;
    collab->switchToSession(collab->sessionHistory().first());
    // Set before the panel is shown, so a panel stored as collapsed does not appear expanded
    // first.
    windowState()->setCollabPanelCollapsed(settings.value(QLatin1String(DashboardWindowState::collabPanelCollapsedKey)).toBool());
    windowState()->setShowCollabPanel(true);
}

// Acts on the route the submission was given. Answers to the commander are dropped when no engine
// exists, as there is nothing waiting for them, while a start or an intent check creates the
// engine.
void DashboardViewModel::handleCollaborationRequest(ChatSubmissionRoute route, const QString &text)
{
    switch (route) {
    case ChatSubmissionRoute::CollabStart:
        // Must come first: the start below goes through the member, which is null until the engine
        // is made.
        getOrCreateCollabViewModel();
        showCollabPanel();
        m_collabViewModel->startCollab(text);
        return;
    case ChatSubmissionRoute::CommanderClarify:
        if (m_collabViewModel)
            m_collabViewModel->handleClarifyResponse(text);
        return;
    case ChatSubmissionRoute::CommanderApproval:
        if (!m_collabViewModel)
            return;
        // An approval word runs the plan; other text is handled as a further clarification, so the
        // user can still change the request at this stage.
        if (ChatSubmissionRules::isApprovalWord(text))
            m_collabViewModel->confirmAndExecute();
        else
            m_collabViewModel->handleClarifyResponse(text);
        return;
    case ChatSubmissionRoute::CommanderFollowUp:
        followUpCollaboration(text);
        return;
    case ChatSubmissionRoute::CommanderIntentCheck:
        checkCommanderIntent(text);
        return;
    case ChatSubmissionRoute::Quit:
    // Neither route belongs to a collaboration, so nothing is done here.
    case ChatSubmissionRoute::OrdinaryTurn:
        return;
    }
}

// The commander answers a plain question itself; anything else starts a
// collaboration. Submissions wait in the queue while the check runs.
QCoro::Task<> DashboardViewModel::checkCommanderIntent(QString text)
{
    QPointer<CollabViewModel> collab = getOrCreateCollabViewModel();
    // A loading placeholder stands in the commander's chat during the check. Its id is kept in the
    // frame to find it again afterwards.
    ChatMessage waiting;
    waiting.id = QUuid::createUuid();
    waiting.role = ChatMessage::ChatRole::assistant;
    waiting.agentId = commander;
    waiting.taskStatus = ChatMessage::TaskStatus::loading;
    waiting.timestamp = QDateTime::currentDateTime();
    chatState()->appendMessage(commander, waiting);
    taskState()->setIsSendingMessage(true);

    QPointer<DashboardViewModel> self(this);
    const std::optional<QString> reply = co_await collab->checkIntent(text);
    // Both objects can be destroyed during the wait, and both are used below.
    if (!self || !collab)
        co_return;
    // The list is read again after the wait and the placeholder found by id, because messages may
    // have been added or removed meanwhile; an index remembered from before could point at another
    // message.
    QList<ChatMessage> messages = chatState()->messages(commander);
    if (const qsizetype index = ChatMessage::indexOf(messages, waiting.id); index >= 0) {
        messages.removeAt(index);
        chatState()->setMessages(commander, messages);
    }
    // A reply means the question is answered and no collaboration starts; no reply leads on to the
    // start below.
    if (reply) {
        collab->postCommanderMessage(*reply);
        taskState()->setIsSendingMessage(false);
        co_return;
    }
    collab->postCommanderMessage(
        QCoreApplication::translate("ChatComposerViewModel", "Understanding requirements..."));
    showCollabPanel();
    // Cleared before the start is awaited, so the queue is held for the check only and not for as
    // long as the start takes.
    taskState()->setIsSendingMessage(false);
    co_await collab->startCollab(text);
}

QCoro::Task<> DashboardViewModel::followUpCollaboration(QString text)
{
    // An answer is useful only to an existing engine, so none is created. The guarded pointer
    // tells after the wait whether that engine is still there.
    QPointer<CollabViewModel> collab = m_collabViewModel;
    if (!collab)
        co_return;
    const std::optional<QString> reply = co_await collab->handleUserMessage(text);
    if (collab && reply)
        collab->postCommanderMessage(*reply);
}
