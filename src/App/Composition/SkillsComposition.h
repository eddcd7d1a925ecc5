#pragma once

class DashboardViewModel;
class OrvaneService;
class QObject;
class SkillsPageViewModel;

// The skills page over the window's skills view model, which the composer's
// skill list reads too.
SkillsPageViewModel *makeSkillsPage(DashboardViewModel *dashboard, QObject *owner);
// The composer's skills panel lists the window's installed skills and
// describes them from the catalog. They load whenever the gateway comes up;
// once the catalog was read, that only lists the installed skills again.
void connectSkillsToComposer(DashboardViewModel *dashboard, OrvaneService *service);
