/*
 * Runs the help chat: a question goes to the core's agent while the service runs and to the fixed
 * table otherwise, and either route ends in an Assistant message. sendQuestion records the
 * question, clears the input, rechecks which source applies and dispatches. sendToAI waits for one
 * agent turn and cleans its output with filterOutput. Several turns can be in flight, so a count
 * of them, not a flag, stands behind the loading state, and answers are appended as they finish.
 */
#include "Features/Help/ViewModels/HelpAssistantViewModel.h"

#include "Core/Command/AgentTurn.h"
#include "Features/Help/Services/HelpFAQMatcher.h"
#include "Localization/I18n.h"
#include "Platform/TerminalEscapes.h"
#include "Platform/TextBoundaries.h"

#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString offlineChineseText = u"抱歉，离线模式下无法回答此问题。请先到 Status 页面启动服务后重试，或直接在 Chat 页面向 AI 提问。"_s;
const QString offlineEnglishText = u"Sorry, this question cannot be answered in offline mode. Please start the service on the Status page and try again, or ask your AI assistant on the Chat page."_s;

// Expects a line already stripped of leading blanks, since most tests look at how it begins.
bool isCoreNoise(QStringView trimmed)
{
    static const QStringList noisePrefixes = {u"[agent-scope]"_s, u"[plugins]"_s, u"[cli]"_s,
                                              u"Config warnings:"_s, u"Config overwrite:"_s, u"- plugins."_s};
    if (std::ranges::any_of(noisePrefixes, [trimmed](const QString &prefix) { return trimmed.startsWith(prefix); }))
        return true;
    // All three parts are required, so an ordinary bullet of an answer survives: "- 2 plugins
    // detected" is dropped, "- Open the Plugins page" stays.
    if (trimmed.startsWith(u"- ") && trimmed.contains(u"plugin") && trimmed.contains(u"detected"))
        return true;
    if (trimmed.contains(u"plugins.allow is empty") || trimmed.contains(u"Multiple agents marked default"))
        return true;
    return trimmed.startsWith(QChar(0x25FB)) || trimmed.startsWith(QChar(0x25FC)) || trimmed.startsWith(QChar(0x2501));
}

QString questionMessage(const QString &context, const QString &question)
{
    if (context.isEmpty())
        return question;
    return u"[Current App Context]\n"_s + context + u"\n\n[User Question]\n"_s + question;
}

using RunCommand = std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)>;

// The parameters are taken by value because the coroutine's frame must own them while it is
// suspended. Only the output text is passed on.
QCoro::Task<std::optional<QString>> outputOf(RunCommand runCommand, QString line, double timeoutSeconds)
{
    auto running = runCommand(std::move(line), timeoutSeconds);
    const ShellResult result = co_await std::move(running);
    co_return result.output;
}

} // namespace

HelpAssistantViewModel::HelpAssistantViewModel(HelpAssistantOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_messages(new HelpMessageListModel(this))
{
}

void HelpAssistantViewModel::setInputText(const QString &text)
{
    if (m_inputText == text)
        return;
    m_inputText = text;
    Q_EMIT inputTextChanged();
}

void HelpAssistantViewModel::sendQuestion(const QString &text)
{
    // Text of blanks alone becomes empty here and leaves neither a message nor a cleared input.
    const QString question = text.trimmed();
    if (question.isEmpty())
        return;
    append(HelpMessage::HelpRole::User, question);
    setInputText({});
    // Checked again for each question, since the service may have started or stopped since the
    // last one.
    refreshAnswerSource();
    if (m_answersFromAgent)
        sendToAI(question);
    else
        answerFromFAQ(question);
}

void HelpAssistantViewModel::refreshAnswerSource()
{
    // An unset callback counts as a stopped service.
    const bool fromAgent = m_operations.isServiceRunning && m_operations.isServiceRunning();
    if (fromAgent == m_answersFromAgent)
        return;
    m_answersFromAgent = fromAgent;
    Q_EMIT answersFromAgentChanged();
}

void HelpAssistantViewModel::clearMessages()
{
    // A turn in flight is not cancelled; its answer is appended to the emptied list.
    m_messages->clear();
}

void HelpAssistantViewModel::append(HelpMessage::HelpRole role, const QString &content)
{
    m_messages->append({QUuid::createUuid(), role, content});
}

void HelpAssistantViewModel::answerFromFAQ(const QString &question)
{
    // The question's own language decides, not the app's, and it also picks the fallback text.
    const bool chinese = HelpFAQMatcher::isChinese(question);
    if (const std::optional<FAQItem> item = HelpFAQMatcher::match(question))
        append(HelpMessage::HelpRole::Assistant, chinese ? item->answerZh : item->answerEn);
    else
        append(HelpMessage::HelpRole::Assistant, chinese ? offlineChineseText : offlineEnglishText);
}

QCoro::Task<> HelpAssistantViewModel::sendToAI(QString question)
{
    // The object can be destroyed while the turn is awaited; this pointer then becomes null.
    QPointer<HelpAssistantViewModel> self(this);
    const std::optional<HelpAppContext> context = m_operations.appContext ? m_operations.appContext() : std::nullopt;
    // Without the app's state there is no agent to ask; the table still answers.
    if (!context || !m_operations.core.runCommand) {
        answerFromFAQ(question);
        co_return;
    }
    // Counted after the early return above, so an answer from the table does not touch the loading
    // state.
    setPendingRequests(m_pendingRequests + 1);
    if (m_operations.ensureHelpAgent)
        m_operations.ensureHelpAgent();
    // The question and the app's state travel in an owner-only file; only its
    // path is on the command line.
    AgentTurnRequest request;
    request.agentId = u"help-assistant"_s;
    request.message = questionMessage(buildContextInfo(context), question);
    request.runTimeoutSeconds = agentTimeoutSeconds;
    request.promptFilePrefix = u"quorvex_help_"_s;
    // Captures a copy of the command function and not this, so the turn can keep using it after
    // the view model is gone.
    CoreCommandRunner runner = [runCommand = m_operations.core.runCommand](QString line, double timeoutSeconds) {
        return outputOf(runCommand, std::move(line), timeoutSeconds);
    };
    auto turn = AgentTurn::run(std::move(request), std::move(runner));
    const std::optional<QString> output = co_await std::move(turn);
    // Must come before members are used again; with the object gone there is no list to append to
    // and no count to lower.
    if (!self)
        co_return;
    // Missing output and output that was all noise both end in the localized no-response text. The
    // answer is added before the count drops, so it is in the list when loading ends.
    append(HelpMessage::HelpRole::Assistant, filterOutput(output).value_or(I18n::t(u"help.answer.noResponse"_s)));
    setPendingRequests(m_pendingRequests - 1);
}

QStringList HelpAssistantViewModel::quickQuestionKeys(std::optional<DashboardTab> page)
{
    static const QHash<DashboardTab, QStringList> byPage = {
        {DashboardTab::Status, {u"help.quick.startService"_s, u"help.quick.changePort"_s, u"help.quick.runDoctor"_s}},
        {DashboardTab::Logs, {u"help.quick.readLogs"_s, u"help.quick.startService"_s}},
        {DashboardTab::Models, {u"help.quick.configureModel"_s, u"help.quick.setApiKey"_s}},
        {DashboardTab::Channels, {u"help.quick.connectChannel"_s, u"help.quick.enablePlugin"_s}},
        {DashboardTab::Plugins, {u"help.quick.enablePlugin"_s, u"help.quick.connectChannel"_s}},
        {DashboardTab::Skills, {u"help.quick.installSkill"_s, u"help.quick.slashCommands"_s}},
        {DashboardTab::TasksLogs, {u"help.quick.scheduleJob"_s, u"help.quick.readLogs"_s}},
        {DashboardTab::SubAgents, {u"help.quick.createAgent"_s, u"help.quick.editPersona"_s}},
        {DashboardTab::Persona, {u"help.quick.editPersona"_s, u"help.quick.createAgent"_s}},
    };
    static const QStringList general = {u"help.quick.startService"_s, u"help.quick.configureModel"_s,
                                        u"help.quick.slashCommands"_s};
    // A page without a row gets the general questions, just as no page does. The values are keys,
    // not display text.
    return page ? byPage.value(*page, general) : general;
}

void HelpAssistantViewModel::setPendingRequests(int count)
{
    // isLoading is compared before and after the assignment, so a change of count that leaves it
    // the same sends no signal.
    const bool wasLoading = isLoading();
    m_pendingRequests = count;
    if (wasLoading != isLoading())
        Q_EMIT isLoadingChanged();
}

std::optional<QString> HelpAssistantViewModel::filterOutput(const std::optional<QString> &output)
{
    if (!output || output->isEmpty())
        return std::nullopt;
    // Escapes go first, because a colour code at the start of a line would hide the prefixes
    // isCoreNoise looks for.
    const QString text = TerminalEscapes::removed(*output);
    QStringList kept;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = trimmedOfSpacesAndTabs(line);
        // Blank lines are kept as paragraph breaks, and the untrimmed line is stored so that
        // indentation in lists and code survives. "[plugins] loaded", a blank line and "Hello"
        // come out as "Hello" after the final trim.
        if (trimmed.isEmpty() || !isCoreNoise(trimmed))
            kept.append(line);
    }
    const QString answer = kept.join(u'\n').trimmed();
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

QString HelpAssistantViewModel::buildContextInfo(const std::optional<HelpAppContext> &context)
{
    if (!context)
        return {};
    // Empty version and provider values are spelled out so the agent does not read a blank; a port
    // of 0 is sent as it is.
    return QStringList{u"- Active page: "_s + context->activePage,
                       u"- Service status: "_s + context->serviceStatus,
                       u"- Orvane version: "_s + (context->version.isEmpty() ? u"Unknown"_s : context->version),
                       u"- Configured provider: "_s
                           + (context->providerKey.isEmpty() ? u"Not configured"_s : context->providerKey),
                       u"- Port: "_s + QString::number(context->port)}
        .join(u'\n');
}
