#pragma once

#include "Core/Command/CoreCommandOperations.h"

class ChatComposerDraft;
class OrvaneService;
class QObject;
class SkillsPageViewModel;
class SkillsViewModel;

// The window's one skills view model, which the skills page and the
// composer's skill list both read, reporting through the window's notices.
SkillsViewModel *makeWindowSkills(const CoreCommandOperations &core, QObject *owner);
// The skills page over the window's skills view model.
SkillsPageViewModel *makeSkillsPage(SkillsViewModel *skills, QObject *owner);
// The composer's skills panel lists the window's installed skills and
// describes them from the catalog. They load whenever the gateway comes up;
// once the catalog was read, that only lists the installed skills again.
void connectSkillsToComposer(SkillsViewModel *skills, ChatComposerDraft *draft, OrvaneService *service);
