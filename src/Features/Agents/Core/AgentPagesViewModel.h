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

// Holds the models of the persona and agents pages, each built the first
// time it is asked for and kept like every other page's; their views load
// them again each time they show.
class AgentPagesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")

public:
    // The agents page lists every agent of the core but the internal ones.
    AgentPagesViewModel(OrvaneService *orvaneService, QSet<QString> internalAgentIds, QObject *parent = nullptr);

    // A persona editor over the main agent's workspace.
    PersonaViewModel *personaPage();
    // An agent list over the core.
    SubAgentsPageModel *subAgentsPage();

private:
    QPointer<OrvaneService> m_orvaneService;
    QSet<QString> m_internalAgentIds;
    PersonaViewModel *m_personaPage = nullptr;
    SubAgentsPageModel *m_subAgentsPage = nullptr;
};
