#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class OrvaneService;
class PersonaViewModel;
class SubAgentsPageModel;
Q_MOC_INCLUDE("Features/Agents/Persona/PersonaViewModel.h")
Q_MOC_INCLUDE("Features/Agents/SubAgents/SubAgentsPageModel.h")

// Makes the models of the persona and agents pages: a fresh one for each
// showing, the one of the previous showing going once the new one is made.
class AgentPagesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")

public:
    // The agents page lists every agent of the core but the internal ones.
    AgentPagesViewModel(OrvaneService *orvaneService, QSet<QString> internalAgentIds, QObject *parent = nullptr);

    // A persona editor over the main agent's workspace.
    Q_INVOKABLE PersonaViewModel *makePersonaViewModel();
    // An agent list over the core.
    Q_INVOKABLE SubAgentsPageModel *makeSubAgentsPage();

private:
    QPointer<OrvaneService> m_orvaneService;
    QSet<QString> m_internalAgentIds;
    QPointer<PersonaViewModel> m_personaViewModel;
    QPointer<SubAgentsPageModel> m_subAgentsPage;
};
