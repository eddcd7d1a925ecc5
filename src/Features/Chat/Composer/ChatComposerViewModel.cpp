/*
 * Turns typed text, keys and clicks into sent turns, queued messages or collaboration requests,
 * and keeps the rows of the suggestion, pending and model panels in step with a draft. The draft
 * belongs to the attached chat, or to this object when there is none, so a change of chat must
 * reconnect the signals. A submission goes through sendMessage, which queues it while the chat is
 * busy, then routeSubmission, which picks its destination, and sendTurn for ordinary turns. Queued
 * messages return through the composer's fields and sendMessage once sending ends or the active
 * session changes.
 */
#include "Features/Chat/Composer/ChatComposerViewModel.h"

#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/Composer/CollabRoutingSource.h"
#include "Features/Chat/Composer/ChatSubmissionRules.h"
#include "Features/Chat/Composer/ComposerModelRules.h"
#include "Features/Chat/Composer/ComposerSuggestionRules.h"
#include "Features/Chat/Composer/ComposerText.h"
#include "Features/Chat/Composer/EffortSliderGeometry.h"
#include "Features/Chat/Composer/PastedImageStore.h"
#include "Features/Chat/Composer/SlashCommand.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Localization/I18n.h"
#include "Platform/PhaseLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QTimer>

#include <algorithm>

namespace {

ChatMessage commanderMessage(ChatMessage::ChatRole role, const QString &content)
{
    return ChatSubmissionRules::commanderMessage(role, content, QDateTime::currentDateTime());
}

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

// Text wins: a clipboard that offers both an image and text does not count, so handleKey leaves
// that paste to the text field.
bool clipboardHoldsImageOnly()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasImage() || data->hasFormat(pngType) || data->hasFormat(tiffType)) && !data->hasText();
}

// The clipboard's own image bytes, PNG before TIFF; empty when it offers neither.
QByteArray clipboardImageBytes(const QMimeData &data)
{
    const QByteArray png = data.data(pngType);
    return png.isEmpty() ? data.data(tiffType) : png;
}

} // namespace

ChatComposerViewModel::ChatComposerViewModel(QObject *parent)
    : QObject(parent)
    , m_ownDraft(new ChatComposerDraft(this))
    , m_suggestions(new ComposerRowListModel(this))
    , m_pending(new ComposerRowListModel(this))
    , m_modelRows(new ComposerRowListModel(this))
{
    // No chat is set yet, so this connects to the object's own draft.
    connectDraft();
}

void ChatComposerViewModel::setChat(ChatViewModel *chat)
{
    if (m_chat == chat)
        return;
    // Must be set before connectDraft, which finds the draft and the task state through it.
    m_chat = chat;
    connectDraft();
    Q_EMIT chatChanged();
}

void ChatComposerViewModel::setNavigation(ChatNavigation *navigation)
{
    if (m_navigationObject == navigation)
        return;
    m_navigationObject = navigation;
    // Taken from the new navigation, so the next activeSessionMayHaveChanged compares against its
    // session and not one from the former navigation. The waiting queue is redrawn here but not
    // drained.
    m_lastActiveSessionId = activeSessionId();
    refreshSuggestions();
    refreshPending();
    Q_EMIT chatChanged();
}

void ChatComposerViewModel::setNavigationPort(ChatNavigationPort *port)
{
    // A port set here takes precedence over the navigation object; setting null falls back to that
    // object.
    m_port = port;
    m_lastActiveSessionId = activeSessionId();
    refreshSuggestions();
    refreshPending();
    Q_EMIT sendStateChanged();
}

// Never null: without a chat, or with one that has no composer state, it is the object's own
// draft. Nothing is copied between the two, and the result changes with the chat, so fetch it
// again after a wait instead of keeping the pointer.
ChatComposerDraft *ChatComposerViewModel::draft() const
{
    ChatComposerState *state = composerState();
    return state ? state->draft() : m_ownDraft;
}

ChatComposerState *ChatComposerViewModel::composerState() const
{
    return m_chat ? m_chat->composerState() : nullptr;
}

ChatNavigationPort *ChatComposerViewModel::port() const
{
    if (m_port)
        return m_port;
    return m_navigationObject.data();
}

// Rebinds everything that depends on the current draft and chat. It has to run after each change
// of m_chat, and can be repeated because it first drops the connections it made before.
void ChatComposerViewModel::connectDraft()
{
    // Without this, the former chat's draft would go on refreshing the panels, and its task state
    // would go on draining the queue.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    ChatComposerDraft *state = draft();
    const auto textChanged = [this] {
        refreshSuggestions();
        Q_EMIT inputTextChanged();
        Q_EMIT sendStateChanged();
    };
    m_connections << connect(state, &ChatComposerDraft::inputTextChanged, this, textChanged);
    m_connections << connect(state, &ChatComposerDraft::attachedFilesChanged, this, [this] {
        Q_EMIT attachedFilesChanged();
        Q_EMIT sendStateChanged();
    });
    m_connections << connect(state, &ChatComposerDraft::selectionChanged, this, &ChatComposerViewModel::panelChanged);
    m_connections << connect(state, &ChatComposerDraft::pendingChanged, this, &ChatComposerViewModel::refreshPending);
    m_connections << connect(state, &ChatComposerDraft::listsChanged, this, [this] {
        refreshSuggestions();
        refreshModelRows();
    });
    if (ChatComposerState *composer = composerState()) {
        m_connections << connect(composer, &ChatComposerState::changed, this, [this] {
            refreshModelRows();
            Q_EMIT modelChanged();
        });
    }
    if (m_chat) {
        // Fires both when sending starts and when it ends; the drain checks the flag itself and
        // does nothing at the start.
        m_connections << connect(m_chat->taskState(), &TaskActivityState::isSendingMessageChanged, this, [this] {
            Q_EMIT sendStateChanged();
            drainPendingQueueIfPossible();
        });
        // The stop button depends on the session's foreground task, so a change in the runs has to
        // refresh it even when the sending flag stays the same.
        m_connections << connect(m_chat->taskState(), &TaskActivityState::runsByMessageIdChanged, this,
                                 &ChatComposerViewModel::sendStateChanged);
    }
    // The new draft already holds values that no signal will announce, so each view is refreshed
    // once by hand.
    refreshSuggestions();
    refreshPending();
    refreshModelRows();
    Q_EMIT inputTextChanged();
    Q_EMIT attachedFilesChanged();
    Q_EMIT sendStateChanged();
    Q_EMIT modelChanged();
}

QString ChatComposerViewModel::inputText() const
{
    return draft()->inputText();
}

void ChatComposerViewModel::setInputText(const QString &text)
{
    draft()->setInputText(text);
}

QList<QUrl> ChatComposerViewModel::attachedFiles() const
{
    return draft()->attachedFiles();
}

// Attachments alone are enough to send; text made only of spaces and tabs is not.
bool ChatComposerViewModel::canSend() const
{
    return !ComposerText::trimSpacesAndTabs(inputText()).isEmpty() || !attachedFiles().isEmpty();
}

// Offered only while there is nothing to send. Typing during a run therefore turns the button back
// into a send button, and the message joins the queue.
bool ChatComposerViewModel::showStopButton() const
{
    const std::optional<QUuid> session = activeSessionId();
    return !canSend() && m_chat && session && m_chat->taskState()->foregroundTaskId(*session).has_value();
}

// Worked out from the text on each call, not stored. The first match wins, so the agent panel
// hides the other two and the skills panel hides the slash commands.
ChatComposerViewModel::Panel ChatComposerViewModel::activePanel() const
{
    const ChatComposerDraft *state = draft();
    if (ComposerSuggestionRules::showAgentPanel(state->inputText(), state->agentJustSelected,
                                                state->availableAgents()))
        return Panel::Agents;
    if (ComposerSuggestionRules::showSkillsPanel(state->inputText(), state->skillJustSelected, state->skills()))
        return Panel::Skills;
    if (!SlashCommand::filtered(state->inputText()).isEmpty())
        return Panel::Slash;
    return Panel::None;
}

// Each panel keeps its own index in the draft. With no panel open the result is -1, which matches
// no row.
int ChatComposerViewModel::selectedIndex() const
{
    const ChatComposerDraft *state = draft();
    switch (activePanel()) {
    case Panel::Agents: return state->agentSelectedIndex;
    case Panel::Skills: return state->skillsSelectedIndex;
    case Panel::Slash: return state->slashSelectedIndex;
    case Panel::None: break;
    }
    return -1;
}

// Rows keep the order of the filtered lists, because moveSelection and pickRow filter again and
// address the entries by index. A sort or an extra row added only here would make a click pick the
// wrong entry.
QList<ComposerRow> ChatComposerViewModel::suggestionRows() const
{
    const ChatComposerDraft *state = draft();
    const QString text = state->inputText();
    QList<ComposerRow> rows;
    switch (activePanel()) {
    case Panel::Slash:
        for (const SlashCommand &command : SlashCommand::filtered(text))
            rows.append({ComposerRowKind::Slash, command.id, command.name, command.localizedDescription(), {}, 0, false});
        break;
    case Panel::Skills:
        for (const ComposerSkill &skill :
             ComposerSuggestionRules::filteredSkills(text, state->skills(), state->skillCatalog())) {
            const QString description =
                ComposerSuggestionRules::skillDescription(skill, state->skillCatalog()).value_or(QString());
            rows.append({ComposerRowKind::Skill, QStringLiteral("skill-") + skill.name, skill.name, description,
                         skill.source, 0, false});
        }
        // This row has no entry behind it: the filtered list is empty, so pickRow rejects index 0
        // since 0 >= 0.
        if (rows.isEmpty())
            rows.append({ComposerRowKind::NoMatch, QStringLiteral("none"), tr("No matching skills"), {}, {}, 0, false});
        break;
    case Panel::Agents: {
        const QString selectedAgent = m_chat ? m_chat->selectedAgentId() : QString();
        for (const AgentOption &agent : ComposerSuggestionRules::filteredAgents(text, state->availableAgents())) {
            // The id fills the description only when it differs from the name, so the same word is
            // not shown twice.
            rows.append({ComposerRowKind::Agent, QStringLiteral("agent-") + agent.id, agent.name,
                         agent.id == agent.name ? QString() : agent.id, agent.emoji, 0, agent.id == selectedAgent});
        }
        if (rows.isEmpty())
            rows.append({ComposerRowKind::NoMatch, QStringLiteral("none"), tr("No matching agents"), {}, {}, 0, false});
        break;
    }
    case Panel::None: break;
    }
    return rows;
}

void ChatComposerViewModel::refreshSuggestions()
{
    // The rows are replaced before the signal, so a listener that reads the panel and its selected
    // index finds the matching rows.
    m_suggestions->setRows(suggestionRows());
    Q_EMIT panelChanged();
}

// Shows the queue of the active session only, so it has to run again when that session changes as
// well as when a queue does.
void ChatComposerViewModel::refreshPending()
{
    QList<ComposerRow> rows;
    for (const PendingComposerMessage &message : draft()->pending().messages(activeSessionId())) {
        const int attachments = int(message.attachments.size());
        // A message without text is titled by its number of attachments; otherwise its row would
        // be blank.
        const QString title = message.text.isEmpty()
                                  ? I18n::formatCount(QStringLiteral("composer.pending.attachments"),
                                                      QStringLiteral("%@ attachments"), attachments)
                                  : message.text;
        rows.append({ComposerRowKind::Pending, message.id.toString(QUuid::WithoutBraces), title, {}, {}, attachments,
                     false});
    }
    m_pending->setRows(rows);
}

void ChatComposerViewModel::refreshModelRows()
{
    const ChatComposerState *state = composerState();
    // Without a composer state the rules get an empty active model and "-" as the default;
    // modelLabel passes the same pair, so the button and the panel agree.
    m_modelRows->setRows(ComposerModelRules::panelRows(draft()->modelGroups(),
                                                       state ? state->activeComposerModel() : QString(),
                                                       state ? state->defaultModelId() : QStringLiteral("-")));
}

QString ChatComposerViewModel::modelLabel() const
{
    const ChatComposerState *state = composerState();
    return ComposerModelRules::buttonLabel(state ? state->activeComposerModel() : QString(),
                                           state ? state->defaultModelId() : QStringLiteral("-"));
}

bool ChatComposerViewModel::showComposerSelector() const
{
    return draft()->showComposerSelector;
}

void ChatComposerViewModel::setShowComposerSelector(bool open)
{
    if (draft()->showComposerSelector == open)
        return;
    // A plain field of the draft with no signal of its own, so the change is announced from here.
    draft()->showComposerSelector = open;
    Q_EMIT modelChanged();
}

int ChatComposerViewModel::historyIndex() const
{
    return draft()->history().index();
}

QStringList ChatComposerViewModel::filePickerPatterns()
{
    static const QStringList extensions{
        // images, PDF, plain text, audio and movies
        "png", "jpg", "jpeg", "gif", "webp", "heic", "bmp", "tiff", "svg", "pdf", "txt", "mp3", "wav", "m4a",
        "aac", "flac", "mp4", "mov", "m4v", "avi", "mkv", "webm",
        // documents, data and code
        "doc", "docx", "xls", "xlsx", "ppt", "pptx", "csv", "json", "md", "xml", "yaml", "yml", "toml", "ini",
        "env", "conf", "properties", "py", "js", "ts", "swift", "java", "go", "rs", "c", "cpp", "h", "rb", "php",
        "sh", "sql", "r", "html", "htm", "css", "scss", "vue", "jsx", "tsx", "log", "ipynb", "xmind"};
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return patterns;
}

QString ChatComposerViewModel::filePickerFilter()
{
    // Gives the "name (*.png *.jpg ...)" form that Qt's file dialogs take, with the patterns
    // separated by spaces.
    return tr("Supported files") + QStringLiteral(" (") + filePickerPatterns().join(u' ') + u')';
}

void ChatComposerViewModel::setOfferedEfforts(const QStringList &efforts)
{
    if (m_offeredEfforts == efforts)
        return;
    m_offeredEfforts = efforts;
    Q_EMIT offeredEffortsChanged();
}

// The session selected for the navigation's current agent, so it can change with the agent as well
// as with the session. Empty without a navigation or a selected session.
std::optional<QUuid> ChatComposerViewModel::activeSessionId() const
{
    ChatNavigationPort *navigation = port();
    return navigation ? navigation->selectedSessionId(navigation->selectedAgentId()) : std::nullopt;
}

// Runs the action on a later pass of the event loop, after the key event has been handled. The
// timer is bound to this object, so the action is dropped if the object is destroyed first.
void ChatComposerViewModel::post(std::function<void()> action)
{
    QTimer::singleShot(0, this, std::move(action));
}

// True means the key was used and the text field must not act on it; false leaves it to the field.
// Most actions are posted, so they read the panel and the selected index when they run, not when
// the key was pressed.
bool ChatComposerViewModel::handleKey(int key, int modifiers)
{
    const Panel panel = activePanel();
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Escape:
        if (panel == Panel::None)
            return false;
        post([this] { setInputText({}); });
        return true;
    case Qt::Key_V:
        // Any clipboard with text in it falls through to the field's own paste.
        if (!control || !clipboardHoldsImageOnly())
            return false;
        post([this] { pasteImageFromClipboard(); });
        return true;
    case Qt::Key_Tab:
        if (panel == Panel::None)
            return false;
        post([this] { pickRow(selectedIndex()); });
        return true;
    case Qt::Key_Return:
        // Left to the text field, which can insert a line break.
        if (shift)
            return false;
        if (panel == Panel::None)
            post([this] { sendMessage(); });
        else
            post([this] { pickRow(selectedIndex()); });
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = key == Qt::Key_Up ? -1 : 1;
        if (panel != Panel::None) {
            post([this, step] { moveSelection(step); });
            return true;
        }
        // History is reached only while no panel is open. It is recalled at once and not posted,
        // because the return value depends on whether there was an entry: with none, the arrow key
        // goes on to move the cursor.
        ChatQueryHistory &history = draft()->history();
        const std::optional<QString> recalled = step < 0 ? history.recallOlder(inputText()) : history.recallNewer();
        if (!recalled)
            return false;
        setInputText(*recalled);
        // setInputText is silent when the recalled text equals the current one, though the history
        // index may have moved; this signal goes out in either case.
        Q_EMIT inputTextChanged();
        return true;
    }
    default:
        return false;
    }
}

// Stops at both ends instead of wrapping: with 3 rows, index 2 and step 1, the 3 is clamped to 2.
// An empty list gives the range 0 to 0, so the index stays 0.
void ChatComposerViewModel::moveSelection(int step)
{
    ChatComposerDraft *state = draft();
    const auto moved = [step](int index, qsizetype count) {
        return int(std::clamp<qsizetype>(index + step, 0, std::max<qsizetype>(count - 1, 0)));
    };
    switch (activePanel()) {
    case Panel::Agents:
        state->agentSelectedIndex = moved(state->agentSelectedIndex,
                                          ComposerSuggestionRules::filteredAgents(inputText(), state->availableAgents()).size());
        break;
    case Panel::Skills:
        state->skillsSelectedIndex = moved(
            state->skillsSelectedIndex,
            ComposerSuggestionRules::filteredSkills(inputText(), state->skills(), state->skillCatalog()).size());
        break;
    case Panel::Slash:
        state->slashSelectedIndex = moved(state->slashSelectedIndex, SlashCommand::filtered(inputText()).size());
        break;
    case Panel::None: return;
    }
    // The indices are plain fields of the draft, so changing them emits nothing by itself.
    Q_EMIT panelChanged();
}

// Filters again from the current text and checks the index against that list, so an index left
// over from an older list, the -1 of no selection or the "no match" row is ignored.
void ChatComposerViewModel::pickRow(int index)
{
    ChatComposerDraft *state = draft();
    switch (activePanel()) {
    case Panel::Agents: {
        const QList<AgentOption> agents = ComposerSuggestionRules::filteredAgents(inputText(), state->availableAgents());
        if (index < 0 || index >= agents.size())
            return;
        const AgentOption agent = agents.at(index);
        // Set before the text: setInputText refreshes the panels at once, and that refresh reads
        // this flag. The setter clears it again if the new text does not keep the pick.
        state->agentJustSelected = true;
        if (m_chat)
            m_chat->setSelectedAgentId(agent.id);
        setInputText(QStringLiteral("@") + agent.name + u' ');
        // The active session is looked up by agent, so another agent can bring another session,
        // with its own queue.
        activeSessionMayHaveChanged();
        return;
    }
    case Panel::Skills: {
        const QList<ComposerSkill> skills =
            ComposerSuggestionRules::filteredSkills(inputText(), state->skills(), state->skillCatalog());
        // A skill that is not ready is still listed, but picking it does nothing.
        if (index < 0 || index >= skills.size() || !skills.at(index).ready)
            return;
        state->skillJustSelected = true;
        setInputText(QStringLiteral("/skills ") + skills.at(index).name + u' ');
        return;
    }
    case Panel::Slash: {
        const QList<SlashCommand> commands = SlashCommand::filtered(inputText());
        if (index < 0 || index >= commands.size())
            return;
        const SlashCommand command = commands.at(index);
        // A command with a parameter gets a trailing space and waits for the user to type it; one
        // without is sent straight away.
        setInputText(command.hasParam ? command.name + u' ' : command.name);
        if (!command.hasParam)
            sendMessage();
        return;
    }
    case Panel::None: return;
    }
}

// Replaces both the text and the attachments. Sending, queued messages and returned messages all
// go through here, so whatever the composer held before is gone.
void ChatComposerViewModel::fillComposer(const QString &text, const QList<QUrl> &files)
{
    draft()->setInputText(text);
    draft()->setAttachedFiles(files);
}

// Decides between sending now, queueing and waiting for a stop. The order of the checks matters: a
// message that can be neither sent nor queued must return before the composer is cleared, and a
// run being stopped is looked for before the general busy check, which would otherwise put the
// message in the queue.
void ChatComposerViewModel::sendMessage()
{
    ChatComposerDraft *state = draft();
    const QString text = ComposerText::trimSpacesAndTabs(state->inputText());
    const QList<QUrl> attachments = state->attachedFiles();
    if (text.isEmpty() && attachments.isEmpty())
        return;
    const std::optional<QUuid> session = activeSessionId();
    TaskActivityState *tasks = m_chat ? m_chat->taskState() : nullptr;
    // A busy chat queues the message; without a chat there is no queue, so it stays typed.
    if (tasks && tasks->isSendingMessage() && !session)
        return;
    // From here on only the local copies hold the message, so each path below has to pass them on.
    fillComposer({}, {});
    if (tasks && session) {
        // The session's run is already being cancelled, so the message waits for that stop and is
        // then submitted again.
        if (const std::optional<ChatRunState> stopping = tasks->cancellingRun(*session)) {
            resubmitAfterStop(stopping->identity.messageId, text, attachments);
            return;
        }
    }
    if (tasks && tasks->isSendingMessage()) {
        state->pending().enqueue(session, text, attachments);
        state->notifyPendingChanged();
        return;
    }
    // Whether a session existed is noted now, because the turn may create one; sendTurn needs it
    // to tell whether a failed start should return the message.
    routeSubmission(text, attachments, session.has_value());
}

// Mentions are resolved first, so the history, the route and the sent text all see the same
// wording. The route then depends on that text, the selected agent and the state of the
// collaboration.
void ChatComposerViewModel::routeSubmission(QString text, QList<QUrl> attachments, bool hadActiveSession)
{
    ChatComposerDraft *state = draft();
    text = ChatSubmissionRules::resolveMention(text, state->availableAgents());
    // A message of attachments alone leaves no history entry.
    if (!text.isEmpty())
        state->recordHistory(text);
    state->history().stopBrowsing();
    Q_EMIT inputTextChanged();

    const QString selectedAgent = m_chat ? m_chat->selectedAgentId() : QString();
    const ChatSubmissionRoute route = ChatSubmissionRules::route(text, selectedAgent, collabSnapshot());
    switch (route) {
    case ChatSubmissionRoute::Quit:
        Q_EMIT quitRequested();
        return;
    case ChatSubmissionRoute::OrdinaryTurn:
        Q_EMIT followChatBottomRequested();
        // Nothing waits for the returned task: the coroutine carries on by itself, and this
        // function returns at its first suspension.
        sendTurn(text, attachments, hadActiveSession);
        return;
    case ChatSubmissionRoute::CollabStart:
        appendCommanderMessage(commanderMessage(ChatMessage::ChatRole::user, text));
        // A local placeholder, appended before the request goes out so that the chat shows a reply
        // at once.
        appendCommanderMessage(commanderMessage(ChatMessage::ChatRole::assistant, tr("Understanding requirements...")));
        Q_EMIT collaborationRequested(route, ChatSubmissionRules::collabTask(text));
        return;
    case ChatSubmissionRoute::CommanderApproval:
        appendCommanderMessage(commanderMessage(ChatMessage::ChatRole::user, text));
        // Only an approval word gets the starting notice; other text on this route is forwarded
        // without one.
        if (ChatSubmissionRules::isApprovalWord(text))
            appendCommanderMessage(commanderMessage(ChatMessage::ChatRole::assistant, tr("Starting task execution...")));
        Q_EMIT collaborationRequested(route, text);
        return;
    case ChatSubmissionRoute::CommanderClarify:
    case ChatSubmissionRoute::CommanderFollowUp:
    case ChatSubmissionRoute::CommanderIntentCheck:
        appendCommanderMessage(commanderMessage(ChatMessage::ChatRole::user, text));
        Q_EMIT collaborationRequested(route, text);
        return;
    }
}

// Empty when there is no navigation, no collaboration source or no snapshot from it; the router
// then decides without a collaboration state.
std::optional<ChatSubmissionRules::CollabSnapshot> ChatComposerViewModel::collabSnapshot() const
{
    ChatNavigationPort *navigation = port();
    const CollabRoutingSource *collab = navigation ? navigation->collabViewModel() : nullptr;
    return collab ? collab->routingSnapshot() : std::nullopt;
}

void ChatComposerViewModel::appendCommanderMessage(const ChatMessage &message)
{
    // Filed under the commander's fixed agent id, whichever agent is selected. Without a chat the
    // message is not shown, yet the caller still emits its request.
    if (m_chat)
        m_chat->runtimeState()->appendMessage(QString::fromLatin1(ChatSubmissionRules::commanderAgentId), message);
}

// Text and attachments are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first suspension.
QCoro::Task<> ChatComposerViewModel::sendTurn(QString text, QList<QUrl> attachments, bool hadActiveSession)
{
    // Both objects can be destroyed while the turn is awaited. These pointers turn null in that
    // case, and self is checked before any member is used again.
    QPointer<ChatComposerViewModel> self(this);
    QPointer<ChatViewModel> chat = m_chat;
    if (!chat) {
        // sendMessage has already cleared the composer, so without a chat the message is put back
        // instead of being lost.
        fillComposer(text, attachments);
        co_return;
    }
    // Such a command takes the reset path and ends here: its text is not returned to the composer
    // afterwards.
    if (ChatSubmissionRules::clearsChatAfterTurn(text)) {
        auto resetting = chat->sendResetCommand(text);
        co_await std::move(resetting);
        co_return;
    }
    auto sending = chat->sendChatMessage(text, attachments);
    co_await std::move(sending);
    if (!self)
        co_return;
    // No chat existed and none could be made: the message goes back to the composer.
    if (!hadActiveSession && !activeSessionId() && inputText().isEmpty() && attachedFiles().isEmpty())
        fillComposer(text, attachments);
}

// Holds a message while the run it would collide with is being stopped. The caller must have a
// chat, as m_chat is used without a check; sendMessage reaches this only through that chat's task
// state.
QCoro::Task<> ChatComposerViewModel::resubmitAfterStop(QUuid messageId, QString text, QList<QUrl> attachments)
{
    QPointer<ChatComposerViewModel> self(this);
    auto waiting = m_chat->awaitStopIsolation(messageId);
    const bool isolated = co_await std::move(waiting);
    if (!self)
        co_return;
    // The message returns to the composer whatever the outcome. It is submitted again only when
    // the wait succeeded; otherwise it stays there for the user to send.
    fillComposer(text, attachments);
    if (isolated)
        sendMessage();
}

// Sends one waiting message at a time. The send makes the chat busy again, and the end of that
// turn calls this for the next one, so the messages go out in queue order.
void ChatComposerViewModel::drainPendingQueueIfPossible()
{
    if (m_chat && m_chat->taskState()->isSendingMessage())
        return;
    const std::optional<PendingComposerMessage> next = draft()->pending().takeFirst(activeSessionId());
    if (!next)
        return;
    // The entry has already left the queue, so the pending rows are refreshed before it is sent.
    draft()->notifyPendingChanged();
    fillComposer(next->text, next->attachments);
    Q_EMIT followChatBottomRequested();
    sendMessage();
}

// To be called after anything that may have switched the session. A call with the session
// unchanged does nothing, so repeated calls do not drain the queue twice.
void ChatComposerViewModel::activeSessionMayHaveChanged()
{
    const std::optional<QUuid> current = activeSessionId();
    if (current == m_lastActiveSessionId)
        return;
    m_lastActiveSessionId = current;
    refreshPending();
    Q_EMIT sendStateChanged();
    // The session just opened may have messages waiting from earlier, and they can go now if the
    // chat is idle.
    drainPendingQueueIfPossible();
}

// QUuid parses malformed text to the null id, which is turned into an empty result here, so
// callers have a single case to check.
std::optional<QUuid> ChatComposerViewModel::pendingId(const QString &messageId) const
{
    const QUuid id(messageId);
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

// While the chat is busy the message is promoted in its queue instead of being sent, and the drain
// picks it up later. When idle it is taken out and sent at once.
void ChatComposerViewModel::sendPendingMessage(const QString &messageId)
{
    const std::optional<QUuid> id = pendingId(messageId);
    if (!id)
        return;
    if (m_chat && m_chat->taskState()->isSendingMessage()) {
        if (draft()->pending().promote(activeSessionId(), *id))
            draft()->notifyPendingChanged();
        return;
    }
    const std::optional<PendingComposerMessage> entry = draft()->pending().take(activeSessionId(), *id);
    // The entry may have been sent or removed since its row was drawn.
    if (!entry)
        return;
    draft()->notifyPendingChanged();
    fillComposer(entry->text, entry->attachments);
    Q_EMIT followChatBottomRequested();
    sendMessage();
}

// Takes the message out of the queue and into the composer, so it is no longer sent by itself; the
// user has to submit it again, and it then joins the end of the queue if the chat is busy.
void ChatComposerViewModel::editPendingMessage(const QString &messageId)
{
    const std::optional<QUuid> id = pendingId(messageId);
    const std::optional<PendingComposerMessage> entry = id ? draft()->pending().take(activeSessionId(), *id)
                                                           : std::nullopt;
    if (!entry)
        return;
    draft()->notifyPendingChanged();
    fillComposer(entry->text, entry->attachments);
    // Leaves history browsing, so the next arrow key starts from this text and not from an older
    // position.
    draft()->history().stopBrowsing();
    Q_EMIT inputTextChanged();
    Q_EMIT focusComposerRequested();
}

void ChatComposerViewModel::prefill(const QString &text)
{
    // The empty list also removes any files attached before.
    fillComposer(text, {});
    draft()->history().stopBrowsing();
    Q_EMIT inputTextChanged();
    Q_EMIT focusComposerRequested();
}

void ChatComposerViewModel::deletePendingMessage(const QString &messageId)
{
    if (const std::optional<QUuid> id = pendingId(messageId)) {
        draft()->pending().remove(activeSessionId(), *id);
        draft()->notifyPendingChanged();
    }
}

// Asks for the running task again instead of relying on the button's state alone; if it is gone by
// now, the call falls through to sendMessage. The chat needs no check here, since showStopButton
// is false without one.
void ChatComposerViewModel::sendOrStop()
{
    const std::optional<QUuid> session = activeSessionId();
    if (showStopButton() && session) {
        if (const std::optional<QUuid> running = m_chat->taskState()->foregroundTaskId(*session)) {
            m_chat->cancelChat(*running);
            return;
        }
    }
    sendMessage();
}

// Handles each file on its own: local ones are attached even when others are refused, and the
// refused ones are gathered into one message. A web address dropped with two local files gives two
// attachments and one notice.
void ChatComposerViewModel::addAttachments(const QList<QUrl> &files)
{
    QStringList refused;
    for (const QUrl &file : files) {
        if (file.isLocalFile() && !file.toLocalFile().isEmpty())
            draft()->attach(file);
        else
            refused << file.toDisplayString();
    }
    if (refused.isEmpty())
        return;
    const QString message = I18n::format(QStringLiteral("composer.attachment.notLocal"),
                                         QStringLiteral("Only files on this computer can be attached: %@"),
                                         {refused.join(QStringLiteral(", "))});
    // The chat shows the notice when there is one; the signal goes out either way, so it also
    // reaches listeners when no chat is set.
    if (m_chat)
        m_chat->showErrorMessage(message);
    Q_EMIT attachmentsRefused(message);
}

void ChatComposerViewModel::removeAttachment(const QUrl &file)
{
    QList<QUrl> files = attachedFiles();
    files.removeAll(file);
    draft()->setAttachedFiles(files);
}

// True means the clipboard held an image and the paste was dealt with, even if writing the file
// failed; false means there was nothing here to paste.
bool ChatComposerViewModel::pasteImageFromClipboard()
{
    if (!clipboardHoldsImageOnly())
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QByteArray bytes = clipboardImageBytes(*data);
    QImage image = qvariant_cast<QImage>(data->imageData());
    // The raw bytes are decoded only when the clipboard gave no ready image. The bytes are passed
    // on as well, so the store receives both forms.
    if (image.isNull())
        image = QImage::fromData(bytes);
    const std::expected<QString, QString> written = PastedImageStore::write(
        image, bytes, PastedImageStore::folder(), QDateTime::currentMSecsSinceEpoch());
    if (!written) {
        qCWarning(PhaseLog::categoryFor("Chat")).noquote()
            << PhaseLog::formatLine(QStringLiteral("composer_paste_skipped"), {{QStringLiteral("reason"), written.error()}}, 0);
        return true;
    }
    draft()->attach(QUrl::fromLocalFile(*written));
    return true;
}

void ChatComposerViewModel::selectModel(const QString &runtimeId)
{
    // Without a composer state there is nowhere to keep the choice, but the selector still closes.
    if (ChatComposerState *state = composerState())
        state->setActiveComposerModel(runtimeId.trimmed());
    setShowComposerSelector(false);
}

int ChatComposerViewModel::effortSegmentAt(double x, double width, int count) const
{
    // A position that falls on no segment becomes -1, as QML has no counterpart to an empty
    // optional.
    return EffortSliderGeometry::segmentAt(x, width, count).value_or(-1);
}

double ChatComposerViewModel::effortSegmentCentre(int index, double width, int count) const
{
    return EffortSliderGeometry::segmentCentre(index, width, count);
}

double ChatComposerViewModel::effortThumbCentre(double x, double width, double thumbSize) const
{
    return EffortSliderGeometry::clampedThumbCentre(x, width, thumbSize);
}
