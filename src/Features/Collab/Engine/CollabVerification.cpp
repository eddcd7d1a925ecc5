/*
 * Asks the commander agent to judge the products of the current session and posts its verdict to
 * the chat. Without a session or products run() leaves the phase alone; otherwise it sets the
 * phase, awaits one agent turn and drops the answer if the engine's generation has changed.
 */
#include "Features/Collab/Engine/CollabVerification.h"

#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Collab/Services/ClosingPrompts.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Localization/I18n.h"

#include <QPointer>

using namespace Qt::StringLiterals;

CollabVerification::CollabVerification(CollabViewModel &engine)
    : QObject(&engine)
    , m_engine(engine)
{
}

QCoro::Task<> CollabVerification::run()
{
    if (!m_engine.session())
        co_return;
    // A copy, because the engine's session may change during the await.
    const CollabSession session = *m_engine.session();
    const ClosingPrompts::VerificationBlocks blocks =
        ClosingPrompts::verificationBlocks(session, CollabViewModel::taskFolderOf(session.id));
    if (!blocks.hasProducts)
        co_return;
    const quint64 generation = m_engine.generation();
    m_engine.setPhase(CollabPhase::Verifying);
    m_engine.postCommanderMessage(I18n::t(u"collab.verify.starting"_s));

    QPointer<CollabVerification> self(this);
    const std::optional<QString> output = co_await m_engine.runAgentCommand(
        CollabViewModel::commanderId, u"quorvex-collab-"_s + session.id + u"-verify"_s,
        ClosingPrompts::verificationPrompt(blocks.blocks, session.taskDescription), std::nullopt, std::nullopt);
    if (!self || !m_engine.isCurrent(generation))
        co_return;
    const std::optional<QString> verdict = ChatSessionKeys::filterAgentOutput(output);
    // A missing or blank verdict posts nothing.
    if (verdict && !verdict->trimmed().isEmpty())
        m_engine.postCommanderMessage(I18n::t(u"collab.verify.result"_s) + u'\n' + *verdict);
}
