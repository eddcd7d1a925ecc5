// Steering a collaboration: approval, questions during a run, cancelling.
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Collab/Services/AgentCatalogue.h"

QString CollabViewModel::buildAgentDescriptions() const
{
    const QList<AgentOption> installed = m_operations.availableAgents ? m_operations.availableAgents() : QList<AgentOption>();
    return AgentCatalogue::describe(installed, marketplaceAgents());
}

QList<MarketplaceAgent> CollabViewModel::marketplaceAgents() const
{
    return m_operations.marketplaceAgents ? m_operations.marketplaceAgents() : MarketplaceCatalog::shared().agents();
}

QCoro::Task<std::optional<QString>> CollabViewModel::handleUserMessage(QString text)
{
    Q_UNUSED(text);
    co_return std::nullopt;
}

void CollabViewModel::cancelAll()
{
    m_isCancelled = true;
    setIsRunning(false);
    m_taskProgress.clear();
    Q_EMIT taskProgressChanged();
    m_decomposeStages.clear();
    Q_EMIT stagesChanged();
    m_recruitEntries.clear();
    Q_EMIT recruitEntriesChanged();
    cancelStagedMessages();
    updateSession([](CollabSession &session) {
        for (CollabSubTask &task : session.subtasks) {
            if (task.status.kind == CollabTaskStatus::Kind::pending || task.status.kind == CollabTaskStatus::Kind::inProgress)
                task.status.kind = CollabTaskStatus::Kind::skipped;
        }
    });
}
