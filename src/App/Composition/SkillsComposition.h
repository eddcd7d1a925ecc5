#pragma once

class DashboardViewModel;
class OrvaneService;
class QObject;
class SkillsPageViewModel;

// The skills page keeps its own skills view model; leaving the tab starts the
// page afresh, so the next visit shows Recommend, no search and a new model.
SkillsPageViewModel *makeSkillsPage(DashboardViewModel *dashboard, QObject *owner);
// The window's skills, reporting through its toast and alert: the composer's
// skills panel lists the installed ones and describes them from the catalog.
// They load whenever the gateway comes up; once the catalog was read, that
// only lists the installed skills again.
void connectSkillsToComposer(DashboardViewModel *dashboard, OrvaneService *service, QObject *owner);
