#pragma once

class DashboardPages;
class DashboardViewModel;
class OrvaneService;
class QObject;
class RecommendedExtrasBootstrap;

// Installs the recommended skills and then the recommended plugins once the
// user agreed to recommended installs, while the gateway runs: tried again on
// every change of the gateway's status and when the user answers.
RecommendedExtrasBootstrap *startRecommendedExtrasBootstrap(DashboardViewModel *dashboard, OrvaneService *service,
                                                            QObject *owner);
// What the bootstrap installed shows in the composer's skill list and on the
// skills or plugins page in view.
void showRecommendedExtrasWhenInstalled(RecommendedExtrasBootstrap *bootstrap, DashboardViewModel *dashboard,
                                        DashboardPages *pages);
