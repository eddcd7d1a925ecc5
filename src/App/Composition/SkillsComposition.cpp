/*
 * Creates the skills view models and feeds the composer's draft from them. When the service
 * reports that it runs, the skills load; their change signals then convert the lists into the
 * composer's own types and set them on the draft.
 */
#include "App/Composition/SkillsComposition.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/I18n.h"

namespace {
QList<ComposerSkill> composerSkills(const QList<SkillInfo> &skills)
{
    QList<ComposerSkill> listed;
    listed.reserve(skills.size());
    // Skills that are not ready are listed too, with the flag false, so the result has as many
    // entries as the input and keeps its order.
    for (const SkillInfo &skill : skills)
        listed.append({skill.name, skill.status == SkillStatus::Ready, skill.description, skill.source});
    return listed;
}

QList<I18n::SkillFields> composerSkillCatalog(const QList<SkillCatalogItem> &items)
{
    QList<I18n::SkillFields> fields;
    fields.reserve(items.size());
    for (const SkillCatalogItem &item : items)
        fields.append(I18n::skillFields(item));
    return fields;
}
}

SkillsViewModel *makeWindowSkills(const CoreCommandOperations &core, QObject *owner)
{
    return new SkillsViewModel(core, owner);
}

SkillsPageViewModel *makeSkillsPage(SkillsViewModel *skills, QObject *owner)
{
    return new SkillsPageViewModel(skills, owner);
}

// Nothing is set on the draft at connection time. Skills loaded earlier reach it with the next
// change signal, so connect before the first load.
void connectSkillsToComposer(SkillsViewModel *skills, ChatComposerDraft *draft, OrvaneService *service)
{
    QObject::connect(skills, &SkillsViewModel::skillsChanged, draft,
                     [skills, draft] { draft->setSkills(composerSkills(skills->skills())); });
    QObject::connect(skills, &SkillsViewModel::skillCatalogChanged, draft,
                     [skills, draft] { draft->setSkillCatalog(composerSkillCatalog(skills->skillCatalog())); });
    // Fires on each status change, but just the change to Running starts a load.
    QObject::connect(service, &OrvaneService::statusChanged, skills, [service, skills] {
        if (service->status() == ServiceStatus::Running)
            skills->startLoadSkillMarket(false);
    });
}
