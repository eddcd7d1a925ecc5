#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Agents/Core/AgentPagesViewModel.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"

#include "TestHome.h"

#include <QTest>

// The persona and agents pages keep one model each, so every showing hands
// the view the same one.
class tst_AgentPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachPageHasOneModelBuiltOnFirstAsk()
    {
        TestHome home;
        CommandExecutor executor;
        OrvaneService service(&executor);
        AgentPagesViewModel pages(&service, {});

        PersonaViewModel *persona = pages.personaPage();
        QCOMPARE(persona->basePath(), home.filePath(QStringLiteral(".orvane/workspace")));
        QCOMPARE(pages.personaPage(), persona);

        SubAgentsPageModel *agents = pages.subAgentsPage();
        QCOMPARE(pages.subAgentsPage(), agents);
        QCOMPARE(persona->parent(), &pages);
        QCOMPARE(agents->parent(), &pages);
    }
};

QTEST_GUILESS_MAIN(tst_AgentPages)
#include "tst_AgentPages.moc"
