#pragma once

#include "Shared/Models/SessionsSummary.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the status page and the budgets read of the core's sessions. The
// summary is absent until a load finds sessions, and after one that finds none
// or cannot read the list.
class StatusSummaryViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(bool hasSessionsSummary READ hasSessionsSummary NOTIFY sessionsSummaryChanged)
    Q_PROPERTY(bool isLoadingSessionsSummary READ isLoadingSessionsSummary NOTIFY isLoadingSessionsSummaryChanged)

public:
    explicit StatusSummaryViewModel(QObject *parent = nullptr);

    const std::optional<SessionsSummary> &sessionsSummary() const { return m_sessionsSummary; }
    bool hasSessionsSummary() const { return m_sessionsSummary.has_value(); }
    void setSessionsSummary(std::optional<SessionsSummary> summary);

    bool isLoadingSessionsSummary() const { return m_isLoadingSessionsSummary; }
    void setLoadingSessionsSummary(bool loading);

Q_SIGNALS:
    void sessionsSummaryChanged();
    void isLoadingSessionsSummaryChanged();

private:
    std::optional<SessionsSummary> m_sessionsSummary;
    bool m_isLoadingSessionsSummary = false;
};
