// The clarification dialogue: at most three answers of the user before the
// commander has to plan.
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Features/Collab/Models/CommanderClarifyResponse.h"
#include "Features/Collab/Services/CommanderReplies.h"
#include "Localization/I18n.h"

#include <QPointer>

#include <algorithm>
#include <expected>

namespace {

// Turns each commander reply in the clarification into one of two outcomes: wait for the user
// again, or go on to runResearchThenDecompose. handleClarifyResponse records the user's text,
// sends laterClarifyPrompt to the commander and passes the output to handleClarifyResult, which
// decides; startCollab enters handleClarifyResult directly with the first reply. The decision
// rests on the number of user entries in m_clarifyHistory, so an answer has to be recorded before
// its result is handled.
const QString user = QStringLiteral("user");
constexpr qsizetype maxUserAnswers = 3;

} // namespace

// Works on a copy and hands it to setClarifyHistory instead of editing the member in place. Ids
// count up from 0, where resetForNewCollaboration puts them.
void CollabViewModel::appendClarifyEntry(const QString &role, const QString &content)
{
    QList<ClarifyEntry> history = m_clarifyHistory;
    history.append({m_clarifyHistoryNextId, role, content});
    setClarifyHistory(history);
    ++m_clarifyHistoryNextId;
}

qsizetype CollabViewModel::userAnswerCount() const
{
    return std::ranges::count_if(m_clarifyHistory, [](const ClarifyEntry &entry) { return entry.role == user; });
}

// Ends the commander's turn: with isRunning off the collaboration rests until
// handleClarifyResponse brings the next answer.
void CollabViewModel::waitForUser(const QString &commanderText)
{
    appendClarifyEntry(commanderId, commanderText);
    setPhase(CollabPhase::Clarifying);
    setIsRunning(false);
    postCommanderMessage(commanderText);
}

void CollabViewModel::askFallbackQuestion()
{
    waitForUser(I18n::t(QStringLiteral("collab.clarify.fallbackQuestion")));
}

void CollabViewModel::setTaskContext(const QString &context)
{
    updateSession([&context](CollabSession &session) { session.taskContext = context; });
}

void CollabViewModel::setTaskContextToDescriptionIfEmpty()
{
    if (m_session && m_session->taskContext.isEmpty())
        setTaskContext(m_session->taskDescription);
}

// With 0 answers the outcome is always a question or a context to confirm; with 1 or 2 the
// commander may ask again or go on; with 3 the plan follows whatever the reply says.
QCoro::Task<> CollabViewModel::handleClarifyResult(std::optional<QString> output, quint64 generation)
{
    const std::optional<QString> cleaned = CommanderReplies::cleaned(output);
    const bool answered = userAnswerCount() >= 1;

    // Tested before the reply is decoded, so further questions after the third answer are not
    // shown.
    if (userAnswerCount() >= maxUserAnswers) {
        setTaskContextToDescriptionIfEmpty();
        appendClarifyEntry(commanderId, I18n::t(QStringLiteral("collab.clarify.enoughEntry")));
        postCommanderMessage(I18n::t(QStringLiteral("collab.clarify.enoughMessage")));
        co_await runResearchThenDecompose(generation);
        co_return;
    }

    const std::optional<QString> json = CommanderReplies::extractJSON(cleaned);
    // A reply without JSON becomes an error with an empty text, so it takes the same path as JSON
    // that fails to decode.
    const auto reply = json ? CommanderClarifyResponse::decode(*json)
                            : std::expected<CommanderClarifyResponse, QString>(std::unexpected(QString()));
    if (reply && reply->ready && reply->context) {
        // A commander that is ready at once still has to wait: its context is shown to the user,
        // whose answer makes the next ready reply count.
        if (!answered) {
            waitForUser(*reply->context);
            co_return;
        }
        setTaskContext(*reply->context);
        appendClarifyEntry(commanderId, I18n::t(QStringLiteral("collab.clarify.confirmedEntry")));
        co_await runResearchThenDecompose(generation);
        co_return;
    }
    if (reply && reply->questions) {
        waitForUser(*reply->questions);
        co_return;
    }
    if (!answered) {
        askFallbackQuestion();
        co_return;
    }
    // The reply was unusable but the user has answered, so the original description replaces the
    // context and planning goes on.
    if (m_session)
        setTaskContext(m_session->taskDescription);
    co_await runResearchThenDecompose(generation);
}

// Needs a session; handleClarifyResponse checks that before the call.
QString CollabViewModel::laterClarifyPrompt(const QString &reply) const
{
    QStringList history;
    // Leaves out the last entry, which is the reply just appended and has its own section below.
    // With four entries, three go into the history.
    for (qsizetype i = 0; i + 1 < m_clarifyHistory.size(); ++i) {
        const ClarifyEntry &entry = m_clarifyHistory.at(i);
        history.append((entry.role == commanderId ? QStringLiteral("Commander") : QStringLiteral("User"))
                       + QStringLiteral(": ") + entry.content);
    }
    return QStringLiteral("[Clarify Task]\n") + buildAgentDescriptions() + QStringLiteral("\n\n[Original Task]\n")
           + m_session->taskDescription + QStringLiteral("\n\n[Conversation History]\n") + history.join(u'\n')
           + QStringLiteral("\n\n[User's Latest Reply]\n") + reply
           + QStringLiteral("\n\n\u8bf7\u5224\u65ad\u662f\u5426\u6709\u8db3\u591f\u4fe1\u606f\u6765\u62c6\u5206\u6b64"
                            "\u4efb\u52a1\u3002\u53ea\u8f93\u51fa JSON\u3002");
}

QCoro::Task<> CollabViewModel::handleClarifyResponse(QString text)
{
    if (!m_session)
        co_return;
    QPointer<CollabViewModel> self(this);
    const quint64 generation = m_generation;
    setIsRunning(true);
    appendClarifyEntry(user, text);
    const QString prompt = laterClarifyPrompt(text);
    startStagedMessages(clarifyStagedMessages(), false, false);
    // Copied before the await, because m_session can be replaced while the agent works.
    const QString sessionId = m_session->id;
    const std::optional<QString> output = co_await runAgentCommand(
        commanderId, QStringLiteral("quorvex-collab-") + sessionId + QStringLiteral("-commander"), prompt, std::nullopt,
        sessionId);
    // A turn from an older collaboration stops here, before it can cancel the staged messages of
    // the current one.
    if (!self || !isCurrent(generation))
        co_return;
    cancelStagedMessages();
    if (m_isCancelled) {
        setIsRunning(false);
        co_return;
    }
    co_await handleClarifyResult(output, generation);
}
