#pragma once

#include "App/Composition/DashboardWindow.h"
#include "Core/Command/CoreCommandOperations.h"
#include "Features/Dashboard/DashboardViewModel.h"

#include <QObject>

#include <functional>
#include <optional>

class DashboardPages;
class SkillsViewModel;
class SystemEnvironment;

// The core's commands through the dashboard's service, their outcomes as the
// window's toast and alert. Made once and handed to every page that needs it.
CoreCommandOperations coreCommandOperations(const DashboardWindow &window);

// Opens the window's selected workspace folder; nothing once the window is gone.
std::function<void()> openWorkspaceFolder(DashboardViewModel *dashboard);
// The page in view as the help agent is told it; empty once the window is gone.
std::function<std::optional<DashboardTab>()> currentPage(DashboardViewModel *dashboard);

// A failed save of the chats, budgets, trusted skills or replies under way as
// the window's alert, once per store until it saves again.
void connectSaveFailureAlerts(const DashboardWindow &window, SkillsViewModel *skills);

// The window's page view models over its parts, each wired to what it
// needs of its host (the app's own, or a test's) and built when first asked for.
DashboardPages *makeDashboardPages(const DashboardWindow &window, const CoreCommandOperations &core,
                                   SystemEnvironment *environment, QObject *parent);

// The agents of the core's configuration, freshly loaded.
std::function<QList<AgentOption>()> agentLoader(const DashboardWindow &window);
// Marks the window busy; nothing once the window is gone.
std::function<void(bool)> busyMark(DashboardViewModel *dashboard);

// The window's busy mark, followed by a page that shows it.
template <typename Page>
Page *followPerformingAction(DashboardViewModel *dashboard, Page *page)
{
    page->setPerformingAction(dashboard->isPerformingAction());
    QObject::connect(dashboard, &DashboardViewModel::isPerformingActionChanged, page,
                     [dashboard, page] { page->setPerformingAction(dashboard->isPerformingAction()); });
    return page;
}
