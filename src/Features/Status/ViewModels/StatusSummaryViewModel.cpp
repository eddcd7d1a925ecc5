#include "Features/Status/ViewModels/StatusSummaryViewModel.h"

StatusSummaryViewModel::StatusSummaryViewModel(QObject *parent)
    : QObject(parent)
{
}

// Every load replaces the summary, so a view redraws even when the figures repeat.
void StatusSummaryViewModel::setSessionsSummary(std::optional<SessionsSummary> summary)
{
    m_sessionsSummary = std::move(summary);
    Q_EMIT sessionsSummaryChanged();
}

void StatusSummaryViewModel::setLoadingSessionsSummary(bool loading)
{
    if (m_isLoadingSessionsSummary == loading)
        return;
    m_isLoadingSessionsSummary = loading;
    Q_EMIT isLoadingSessionsSummaryChanged();
}
