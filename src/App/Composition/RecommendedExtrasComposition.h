#pragma once

#include "Core/Command/CoreCommandOperations.h"

class DashboardPages;
class OrvaneService;
class QObject;
class RecommendedExtrasBootstrap;
class RecommendedExtrasPrompt;
class SkillsViewModel;

// Installs the recommended skills and then the recommended plugins once the
// user agreed to recommended installs, while the gateway runs: tried again on
// every change of the gateway's status and when the user answers. The
// question, when it comes, names what a yes would install.
RecommendedExtrasBootstrap *startRecommendedExtrasBootstrap(RecommendedExtrasPrompt *prompt, OrvaneService *service,
                                                            const CoreCommandOperations &core, QObject *owner);
// What the bootstrap installed shows in the composer's skill list and on the
// plugins page while it shows.
void showRecommendedExtrasWhenInstalled(RecommendedExtrasBootstrap *bootstrap, SkillsViewModel *skills,
                                        DashboardPages *pages);
