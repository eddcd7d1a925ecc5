#pragma once

#include "Core/Command/CoreCommandOperations.h"
#include "Shared/Models/SessionsSummary.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class StatusSummaryViewModel;

// Reads the core's sessions of all agents into the summary the status page
// and the budgets show.
class SessionsSummaryLoader : public QObject
{
    Q_OBJECT

public:
    explicit SessionsSummaryLoader(CoreCommandOperations core, QObject *parent = nullptr);

    StatusSummaryViewModel *summary() const { return m_summary; }
    QCoro::Task<> load();
    static std::optional<SessionsSummary> parse(const std::optional<QString> &output);

private:
    CoreCommandOperations m_core;
    StatusSummaryViewModel *m_summary;
};
