#include "App/Composition/SkillsComposition.h"

#include "App/Composition/CoreServiceComposition.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/I18n.h"

namespace {
// The window's one skills view model, made with the first that needs it (the
// composer or the skills page), reporting through the window's toast and alert.
SkillsViewModel *windowSkills(DashboardViewModel *dashboard)
{
    if (SkillsViewModel *skills = dashboard->skillsViewModel())
        return skills;
    SkillsViewModelOperations operations;
    operations.runCommand = [dashboard](QString command, double timeoutSeconds) {
        return runCoreCommand(dashboard->orvaneService(), std::move(command), timeoutSeconds);
    };
    operations.notifySuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    operations.notifyError = [dashboard](const QString &message) { dashboard->showErrorMessage(message); };
    auto *skills = new SkillsViewModel(std::move(operations), dashboard);
    dashboard->setSkillsViewModel(skills);
    return skills;
}

QList<ComposerSkill> composerSkills(const QList<SkillInfo> &skills)
{
    QList<ComposerSkill> listed;
    listed.reserve(skills.size());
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

SkillsPageViewModel *makeSkillsPage(DashboardViewModel *dashboard, QObject *owner)
{
    return new SkillsPageViewModel(windowSkills(dashboard), owner);
}

void connectSkillsToComposer(DashboardViewModel *dashboard, OrvaneService *service)
{
    SkillsViewModel *skills = windowSkills(dashboard);
    ChatComposerDraft *draft = dashboard->composerState()->draft();
    QObject::connect(skills, &SkillsViewModel::skillsChanged, draft,
                     [skills, draft] { draft->setSkills(composerSkills(skills->skills())); });
    QObject::connect(skills, &SkillsViewModel::skillCatalogChanged, draft,
                     [skills, draft] { draft->setSkillCatalog(composerSkillCatalog(skills->skillCatalog())); });
    QObject::connect(service, &OrvaneService::statusChanged, skills, [service, skills] {
        if (service->status() == ServiceStatus::Running)
            skills->startLoadSkillMarket(false);
    });
}
