#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Core/AgentPagesViewModel.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"

#include "TestHome.h"

#include <QPointer>
#include <QTest>

// Each showing of the persona or agents page gets a model of its own; the
// previous showing's goes, so a page shown again reads the files afresh.
class tst_AgentPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aShowingGetsAFreshModelAndThePreviousOneGoes()
    {
        TestHome home;
        CommandExecutor executor;
        OrvaneService service(&executor);
        AgentPagesViewModel pages(&service, {});

        QPointer<PersonaViewModel> persona = pages.makePersonaViewModel();
        QCOMPARE(persona->basePath(), home.filePath(QStringLiteral(".orvane/workspace")));
        PersonaViewModel *nextPersona = pages.makePersonaViewModel();
        QVERIFY(nextPersona != persona.data());
        QTRY_VERIFY(!persona);

        QPointer<SubAgentsPageModel> agents = pages.makeSubAgentsPage();
        SubAgentsPageModel *nextAgents = pages.makeSubAgentsPage();
        QVERIFY(nextAgents != agents.data());
        QTRY_VERIFY(!agents);
        QCOMPARE(nextPersona->parent(), &pages);
        QCOMPARE(nextAgents->parent(), &pages);
    }
};

QTEST_GUILESS_MAIN(tst_AgentPages)
#include "tst_AgentPages.moc"
