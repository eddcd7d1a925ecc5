/*
 * Closes a collaboration: the commander agent sums up the results, the produced files are gathered
 * and described in a README, and the messages are posted before the phase becomes completed. Each
 * agent call suspends the coroutine, and meanwhile this object may be destroyed or the engine may
 * move on. So the code after a wait first checks that the object lives, and the generation number
 * tells whether the run is still the current one.
 */
#include "Features/Collab/Engine/CollabDeliverables.h"

#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Collab/Services/ClosingPrompts.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"

#include <QDir>
#include <QPointer>

using namespace Qt::StringLiterals;

CollabDeliverables::CollabDeliverables(CollabViewModel &engine)
    : QObject(&engine)
    , m_engine(engine)
{
}

QCoro::Task<> CollabDeliverables::summarizeResults()
{
    if (!m_engine.session())
        co_return;
    // A copy, because the engine's session can change or go away during the wait.
    const CollabSession session = *m_engine.session();
    const quint64 generation = m_engine.generation();
    QPointer<CollabDeliverables> self(this);
    const std::optional<QString> output =
        co_await m_engine.runAgentCommand(CollabViewModel::commanderId, u"quorvex-collab-"_s + session.id + u"-commander"_s,
                                          ClosingPrompts::summaryPrompt(session), std::nullopt, session.id);
    // The pointer is tested first, since m_engine is itself a member of the object that may be
    // gone.
    if (!self || !m_engine.isCurrent(generation))
        co_return;
    const std::optional<QString> report = ChatSessionKeys::filterAgentOutput(output);
    // A run without usable output stores an empty result, which also replaces an earlier report.
    m_engine.updateSession([&report](CollabSession &current) { current.finalResult = report; });
}

QCoro::Task<> CollabDeliverables::finish()
{
    // Taken before the first wait, so that a change during the summary is noticed.
    const quint64 generation = m_engine.generation();
    QPointer<CollabDeliverables> self(this);
    co_await summarizeResults();
    if (!self || !m_engine.isCurrent(generation))
        co_return;
    // The id becomes part of a path, so it is checked before any folder is created from it.
    if (m_engine.session() && CollabViewModel::isUsableFolderName(m_engine.session()->id)) {
        const CollabSession session = *m_engine.session();
        const QString deliverablesDir = QDir(CollabViewModel::collabDirPath(session.id)).filePath(u"deliverables"_s);
        QDir().mkpath(deliverablesDir);
        const QList<Deliverables::Entry> entries =
            Deliverables::gather(session, deliverablesDir, CollabViewModel::taskFolderOf(session.id));
        if (entries.isEmpty()) {
            m_engine.postCommanderMessage(I18n::t(u"collab.deliverables.none"_s));
        } else {
            // The message naming the files waits until the README attempt is over.
            co_await writeReadme(deliverablesDir, entries);
            if (!self || !m_engine.isCurrent(generation))
                co_return;
            m_engine.postCommanderMessage(Deliverables::message(deliverablesDir, entries));
        }
    }
    // Read from the engine again, because summarizeResults() stored the report there and not in a
    // local copy.
    if (m_engine.session() && m_engine.session()->finalResult)
        m_engine.postCommanderMessage(*m_engine.session()->finalResult);
    // Reached without a session or deliverables too, so a missing report does not keep the run
    // from completing.
    m_engine.setPhase(CollabPhase::Completed);
}

// The parameters are taken by value so that the coroutine owns them across the wait; references
// could dangle.
QCoro::Task<> CollabDeliverables::writeReadme(QString deliverablesDir, QList<Deliverables::Entry> entries)
{
    if (!m_engine.session())
        co_return;
    const CollabSession session = *m_engine.session();
    QPointer<CollabDeliverables> self(this);
    const std::optional<QString> output = co_await m_engine.runAgentCommand(
        CollabViewModel::commanderId, u"quorvex-collab-"_s + session.id + u"-commander"_s,
        Deliverables::readmePrompt(session, entries, CollabViewModel::taskFolderOf(session.id)), std::nullopt, session.id);
    // Only the object's life matters here, as the target folder was passed in; finish() checks the
    // generation before it posts.
    if (!self)
        co_return;
    const std::optional<QString> readme = ChatSessionKeys::filterAgentOutput(output);
    // Blank output writes no file, so an earlier README stays.
    if (readme && !readme->trimmed().isEmpty())
        (void)AtomicJsonFile::writeBytes(QDir(deliverablesDir).filePath(u"README.md"_s), readme->toUtf8());
}
