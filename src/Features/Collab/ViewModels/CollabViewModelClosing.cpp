// The end of a collaboration: the commander checks the products, writes the
// final report and the deliverables' README, and the products are gathered.
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Collab/Services/ClosingPrompts.h"
#include "Features/Collab/Services/Deliverables.h"
#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"

#include <QDir>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Closes a collaboration in up to four steps: a check of the products, the final report, the
// gathered deliverables with their README, and the closing messages. confirmAndExecute awaits
// runVerifyPhase first and then finalizeSummaryAndDeliver, which calls the other two coroutines.
// Each agent turn works from a copy of the session, since m_session can change during an await,
// and missing agent text leaves out its message or README without stopping the rest.
bool isClosingTextPresent(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

// The returned function keeps its own copy of the id, so it stays valid after the argument is
// gone.
ClosingPrompts::TaskFolderOf CollabViewModel::taskFolderOf(const QString &sessionId)
{
    return [sessionId](const CollabSubTask &task) { return taskFolderPath(sessionId, task); };
}

// Reports the commander's verdict as a message only; no sub-task status is changed by it.
QCoro::Task<> CollabViewModel::runVerifyPhase()
{
    if (!m_session)
        co_return;
    const CollabSession session = *m_session;
    const ClosingPrompts::VerificationBlocks blocks = ClosingPrompts::verificationBlocks(session, taskFolderOf(session.id));
    // Without products there is nothing to verify, so the phase and the chat stay as they are and
    // the caller goes on to the summary.
    if (!blocks.hasProducts)
        co_return;
    const quint64 generation = m_generation;
    setPhase(CollabPhase::Verifying);
    postCommanderMessage(I18n::t(u"collab.verify.starting"_s));

    QPointer<CollabViewModel> self(this);
    const std::optional<QString> output =
        co_await runAgentCommand(commanderId, u"quorvex-collab-"_s + session.id + u"-verify"_s,
                                 ClosingPrompts::verificationPrompt(blocks.blocks, session.taskDescription), std::nullopt,
                                 std::nullopt);
    if (!self || !isCurrent(generation))
        co_return;
    if (const std::optional<QString> verdict = ChatSessionKeys::filterAgentOutput(output); isClosingTextPresent(verdict))
        postCommanderMessage(I18n::t(u"collab.verify.result"_s) + u'\n' + *verdict);
}

QCoro::Task<> CollabViewModel::summarizeResults()
{
    if (!m_session)
        co_return;
    const CollabSession session = *m_session;
    const quint64 generation = m_generation;
    QPointer<CollabViewModel> self(this);
    const std::optional<QString> output =
        co_await runAgentCommand(commanderId, u"quorvex-collab-"_s + session.id + u"-commander"_s,
                                 ClosingPrompts::summaryPrompt(session), std::nullopt, session.id);
    if (!self || !isCurrent(generation))
        co_return;
    const std::optional<QString> report = ChatSessionKeys::filterAgentOutput(output);
    // Written even when the report is nullopt, so an earlier result does not survive a failed
    // summary.
    updateSession([&report](CollabSession &current) { current.finalResult = report; });
}

// Runs the summary first, because the report is read from the session at the end. The phase
// becomes Completed even if there are no deliverables or no report.
QCoro::Task<> CollabViewModel::finalizeSummaryAndDeliver()
{
    const quint64 generation = m_generation;
    QPointer<CollabViewModel> self(this);
    co_await summarizeResults();
    if (!self || !isCurrent(generation))
        co_return;
    // The id becomes part of a path. If it is not usable as a folder name, gathering is skipped,
    // but the report is still posted.
    if (m_session && isUsableFolderName(m_session->id)) {
        const CollabSession session = *m_session;
        const QString deliverablesDir = QDir(collabDirPath(session.id)).filePath(u"deliverables"_s);
        QDir().mkpath(deliverablesDir);
        const QList<Deliverables::Entry> entries = Deliverables::gather(session, deliverablesDir, taskFolderOf(session.id));
        if (entries.isEmpty()) {
            postCommanderMessage(I18n::t(u"collab.deliverables.none"_s));
        } else {
            // The README is awaited before the message, so the folder is announced once the
            // attempt to write it is over.
            co_await generateDeliverablesReadme(deliverablesDir, entries);
            if (!self || !isCurrent(generation))
                co_return;
            postCommanderMessage(Deliverables::message(deliverablesDir, entries));
        }
    }
    if (m_session && m_session->finalResult)
        postCommanderMessage(*m_session->finalResult);
    setPhase(CollabPhase::Completed);
}

// Takes its arguments by value, because the coroutine uses them after it has been suspended.
QCoro::Task<> CollabViewModel::generateDeliverablesReadme(QString deliverablesDir, QList<Deliverables::Entry> entries)
{
    if (!m_session)
        co_return;
    const CollabSession session = *m_session;
    QPointer<CollabViewModel> self(this);
    const std::optional<QString> output = co_await runAgentCommand(
        commanderId, u"quorvex-collab-"_s + session.id + u"-commander"_s,
        Deliverables::readmePrompt(session, entries, taskFolderOf(session.id)), std::nullopt, session.id);
    // Only the object's life is tested: from here on the code uses its own folder path and the
    // output, not the current session.
    if (!self)
        co_return;
    // A blank answer writes no README, and a failed write is ignored so that the delivery can
    // finish.
    if (const std::optional<QString> readme = ChatSessionKeys::filterAgentOutput(output); isClosingTextPresent(readme))
        (void)AtomicJsonFile::writeBytes(QDir(deliverablesDir).filePath(u"README.md"_s), readme->toUtf8());
}
