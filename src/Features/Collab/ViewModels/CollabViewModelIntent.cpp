// The intent check and the start of a collaboration.
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Features/Collab/Services/CommanderReplies.h"
#include "Localization/I18n.h"
#include "Platform/TextBoundaries.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <QUuid>

namespace {

// Decides whether a message needs a collaboration and starts one. checkIntent asks the commander,
// and either returns a direct answer or nullopt; if a reply already holds clarification JSON, it
// is kept in m_prefetchedClarifyOutput. startCollab resets the state, creates the session and
// passes that kept reply, or a fresh one, to handleClarifyResult. The kept reply has to survive
// the reset between the two, so resetForNewCollaboration does not clear it.
const QStringList clarifyKeys{QStringLiteral("\"ready\""), QStringLiteral("\"questions\""), QStringLiteral("\"tasks\""),
                              QStringLiteral("\"summary\"")};
// The quotes are part of the needle, so the bare word ready in a normal answer does not match.
// "summary" is left out here, although it counts in the intent reply.
const QStringList answerKeys{QStringLiteral("\"ready\""), QStringLiteral("\"tasks\""), QStringLiteral("\"questions\"")};

const QString firstClarifyRules = QStringLiteral(
    "\n\n\u4f60\u5fc5\u987b\u5148\u4e0e\u7528\u6237\u8fdb\u884c brainstorm\uff0c\u901a\u8fc7\u63d0\u95ee\u5145\u5206"
    "\u4e86\u89e3\u9700\u6c42\u7ec6\u8282\u540e\u518d\u62c6\u89e3\u4efb\u52a1\u3002\n\u7b2c\u4e00\u8f6e\u5fc5\u987b"
    "\u8f93\u51fa ready:false \u5e76\u63d0\u51fa\u5173\u952e\u95ee\u9898\uff08\u6280\u672f\u6808\u3001\u529f\u80fd"
    "\u8303\u56f4\u3001\u4ea4\u4e92\u65b9\u5f0f\u3001\u89c6\u89c9\u98ce\u683c\u7b49\uff09\u3002\n\u53ea\u8f93\u51fa"
    " JSON\u3002");

QString shortUuid()
{
    // The first group of a UUID has eight hex digits, so the cut comes just before the first
    // hyphen.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// The match is case-sensitive, and an empty list of needles gives false.
bool containsAny(const QString &text, const QStringList &needles)
{
    return std::ranges::any_of(needles, [&text](const QString &needle) { return text.contains(needle); });
}

} // namespace

QList<CollabViewModel::StagedMessage> CollabViewModel::clarifyStagedMessages()
{
    return {{8.0, I18n::t(QStringLiteral("collab.clarify.stage.complexity"))},
            {10.0, I18n::t(QStringLiteral("collab.clarify.stage.moreInfo"))}};
}

// Uses one or two agent turns. A nullopt result means that there is no direct answer to show.
QCoro::Task<std::optional<QString>> CollabViewModel::checkIntent(QString text)
{
    QPointer<CollabViewModel> self(this);
    ensureCommanderAgent();
    const std::optional<QString> intent = co_await runAgentCommand(
        commanderId, QStringLiteral("quorvex-intent-") + shortUuid(), QStringLiteral("[Check Intent]\n") + text,
        std::nullopt, std::nullopt);
    if (!self)
        co_return std::nullopt;
    const QString reply = CommanderReplies::replyText(intent);
    const QString upper = reply.toUpper();
    // COLLAB outweighs DIRECT: a reply that holds both words is not direct and ends without an
    // answer. Upper case makes "direct" and "Direct" equal.
    const bool direct = upper.contains(QLatin1String("DIRECT")) && !upper.contains(QLatin1String("COLLAB"));
    if (!direct) {
        if (upper.contains(QLatin1String("COLLAB")))
            co_return std::nullopt;
        if (containsAny(reply, clarifyKeys)) {
            m_prefetchedClarifyOutput = reply;
            co_return std::nullopt;
        }
        // True for a reply of at most two characters, an empty one included, which is too little
        // to act on. A longer reply without a keyword goes on to the second turn like a direct
        // one.
        if (leadingCharacters(reply, 2) == reply)
            co_return std::nullopt;
    }

    const std::optional<QString> answered = co_await runAgentCommand(
        commanderId, QStringLiteral("quorvex-chat-") + shortUuid(), text, std::nullopt, std::nullopt);
    if (!self)
        co_return std::nullopt;
    const QString answer = CommanderReplies::replyText(answered);
    // The commander answered with planning JSON instead of prose, so the text is kept for
    // startCollab rather than shown.
    if (containsAny(answer, answerKeys)) {
        m_prefetchedClarifyOutput = answer;
        co_return std::nullopt;
    }
    if (answer.isEmpty())
        co_return std::nullopt;
    co_return answer;
}

void CollabViewModel::resetForNewCollaboration()
{
    // Must come before startCollab reads the generation. Coroutines of the previous collaboration
    // hold the old number and stop at their next isCurrent test.
    ++m_generation;
    m_isCancelled = false;
    setIsRunning(true);
    if (m_phase != CollabPhase::Clarifying) {
        m_phase = CollabPhase::Clarifying;
        Q_EMIT phaseChanged();
    }
    m_decomposingOutput.clear();
    Q_EMIT outputsChanged();
    m_clarifyHistory.clear();
    m_clarifyHistoryNextId = 0;
    Q_EMIT clarifyHistoryChanged();
    m_taskProgress.clear();
    Q_EMIT taskProgressChanged();
    m_decomposeStages.clear();
    Q_EMIT stagesChanged();
    m_recruitEntries.clear();
    Q_EMIT recruitEntriesChanged();
}

QString CollabViewModel::newSessionId(const QDateTime &now) const
{
    const QString base = collabFolderPrefix + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString id = base;
    // The name has a resolution of one second, so a second start within it gets "-2", the next
    // "-3". The current session is compared too, because its folder may not exist until the plan
    // is executed.
    for (int suffix = 2; QFileInfo::exists(collabDirPath(id)) || (m_session && m_session->id == id); ++suffix)
        id = base + QStringLiteral("-%1").arg(suffix);
    return id;
}

QCoro::Task<> CollabViewModel::startCollab(QString task)
{
    QPointer<CollabViewModel> self(this);
    resetForNewCollaboration();
    const quint64 generation = m_generation;
    ensureCommanderAgent();

    const QDateTime now = QDateTime::currentDateTime();
    CollabSession session;
    session.id = newSessionId(now);
    session.taskDescription = task;
    session.summary = I18n::t(QStringLiteral("collab.summary.gathering"));
    session.createdAt = now;
    // Set before the first await, so the session is there when the commander's reply is handled.
    setSession(session);
    const QString agents = buildAgentDescriptions();

    if (m_prefetchedClarifyOutput) {
        // Taken out and emptied in one step, so the kept reply serves one collaboration only.
        const std::optional<QString> prefetched = std::exchange(m_prefetchedClarifyOutput, std::nullopt);
        if (m_isCancelled) {
            setIsRunning(false);
            co_return;
        }
        // No user answer is recorded yet, so even a ready reply is first shown to the user for
        // confirmation.
        co_await handleClarifyResult(prefetched, generation);
        co_return;
    }

    const QString prompt = QStringLiteral("[Clarify Task]\n") + agents + QStringLiteral("\n\n[User Task]\n") + task
                           + firstClarifyRules;
    startStagedMessages(clarifyStagedMessages(), false, false);
    const std::optional<QString> output =
        co_await runAgentCommand(commanderId, QStringLiteral("quorvex-collab-") + session.id + QStringLiteral("-commander"),
                                 prompt, std::nullopt, session.id);
    // If another collaboration began meanwhile, its running state and staged messages must stay
    // untouched, so this one leaves without any cleanup.
    if (!self || !isCurrent(generation))
        co_return;
    cancelStagedMessages();
    if (m_isCancelled) {
        setIsRunning(false);
        co_return;
    }
    co_await handleClarifyResult(output, generation);
}
