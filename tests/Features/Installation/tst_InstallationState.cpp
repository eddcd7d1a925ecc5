/*
 * Exercises the wizard's state object without any installer behind it: which moves each step
 * allows, how the steps follow one another, and what a reset clears. The point that matters most
 * is that canGoBack and canProceed are computed during a move and then kept, so the order of
 * setInstalling() and goToStep() decides what they say. The conversion between steps and their
 * text is checked here as well.
 */
#include "Features/Installation/InstallationState.h"

#include <QSignalSpy>
#include <QTest>

class tst_InstallationState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigationRule_data()
    {
        QTest::addColumn<InstallationStep>("step");
        QTest::addColumn<bool>("installing");
        QTest::addColumn<bool>("canGoBack");
        QTest::addColumn<bool>("canProceed");
        // Each row holds the two flags for an idle wizard and then for a busy one. While
        // installing, both are false on every step. When idle, only Configuration allows going
        // back, and only Complete does not allow going on.
        const struct {
            const char *name;
            InstallationStep step;
            bool backIdle;
            bool proceedIdle;
            bool backBusy;
            bool proceedBusy;
        } rows[] = {
            {"welcome", InstallationStep::Welcome, false, true, false, false},
            {"environment check", InstallationStep::EnvironmentCheck, false, true, false, false},
            {"node", InstallationStep::NodeInstallation, false, true, false, false},
            {"core", InstallationStep::OrvaneInstallation, false, true, false, false},
            {"configuration", InstallationStep::Configuration, true, true, false, false},
            {"complete", InstallationStep::Complete, false, false, false, false},
        };
        for (const auto &row : rows) {
            // Each step becomes two test rows, one idle and one installing.
            QTest::addRow("%s, idle", row.name) << row.step << false << row.backIdle << row.proceedIdle;
            QTest::addRow("%s, installing", row.name) << row.step << true << row.backBusy << row.proceedBusy;
        }
    }

    void navigationRule()
    {
        QFETCH(InstallationStep, step);
        QFETCH(bool, installing);
        InstallationState state;
        // The installing flag has to be set before the move, because goToStep() is what computes
        // the flags. The other way round they would describe an idle wizard.
        state.setInstalling(installing);
        state.goToStep(step);
        QTEST(state.canGoBack(), "canGoBack");
        QTEST(state.canProceed(), "canProceed");
    }

    void flagsWaitForTheNextMove()
    {
        InstallationState state;
        // A fresh state already allows going on, before any move has been made.
        QCOMPARE(state.canProceed(), true);
        QCOMPARE(state.canGoBack(), false);
        state.goToStep(InstallationStep::Configuration);
        state.setInstalling(true);
        // The move to Configuration was made while idle and set both flags to true. Starting an
        // installation afterwards leaves them as they were, although a move made while busy would
        // give false.
        QCOMPARE(state.canGoBack(), true);
        QCOMPARE(state.canProceed(), true);
        state.setCurrentStep(InstallationStep::Complete);
        // setCurrentStep() changes the step without computing the flags, so this is still the
        // value from Configuration and not the false that goToStep() gives for Complete.
        QCOMPARE(state.canProceed(), true);
        state.nextStep();
        QCOMPARE(state.currentStep(), InstallationStep::Complete);
        QCOMPARE(state.canProceed(), true); // nextStep on the last step recomputes nothing
    }

    void nextStepWalksTheOrder()
    {
        InstallationState state;
        QList<InstallationStep> visited{state.currentStep()};
        // Six steps need five moves. The extra calls show that nextStep() stays on the last step
        // instead of wrapping round.
        for (int i = 0; i < 7; ++i) {
            state.nextStep();
            // Repeats are left out, so calls that do not move add nothing to the list.
            if (visited.last() != state.currentStep())
                visited.append(state.currentStep());
        }
        QCOMPARE(visited, allInstallationSteps());
    }

    void progressKeepsStatusOnEmptyMessage()
    {
        InstallationState state;
        state.updateProgress(0.2, "Checking");
        // An empty message means that only the number changes.
        state.updateProgress(0.5, "");
        QCOMPARE(state.progress(), 0.5);
        QCOMPARE(state.statusMessage(), QString("Checking"));
    }

    void resetClearsARunAndCountsIt()
    {
        InstallationState state;
        // The fields are first given values unlike those of a fresh state, so one that reset()
        // forgets shows up below.
        state.goToStep(InstallationStep::OrvaneInstallation);
        state.setInstalling(true);
        state.setErrorMessage(QString("boom"));
        state.updateProgress(0.4, "Working");
        state.setNodeInstallationRequired(true);
        state.setNodeInstallationComplete(true);
        state.setOrvaneInstallationRequired(true);
        state.setOrvaneInstallationComplete(true);
        state.setConfigurationComplete(true);
        const int generation = state.generation();

        state.reset();
        QCOMPARE(state.currentStep(), InstallationStep::Welcome);
        QVERIFY(!state.isInstalling());
        QCOMPARE(state.errorMessage(), std::nullopt);
        QCOMPARE(state.progress(), 0.0);
        QCOMPARE(state.statusMessage(), QString());
        QVERIFY(!state.nodeInstallationRequired() && !state.nodeInstallationComplete());
        QVERIFY(!state.orvaneInstallationRequired() && !state.orvaneInstallationComplete());
        QVERIFY(!state.configurationComplete());
        QCOMPARE(state.canProceed(), true);
        // The counter survives the reset and goes up by exactly one, which lets work begun before
        // it be told apart from a later run.
        QCOMPARE(state.generation(), generation + 1);
    }

    void rawValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<InstallationStep>>("step");
        QTest::newRow("welcome") << "Welcome" << std::optional(InstallationStep::Welcome);
        QTest::newRow("node") << "Node.js Installation" << std::optional(InstallationStep::NodeInstallation);
        QTest::newRow("complete") << "Complete" << std::optional(InstallationStep::Complete);
        // The text has to match exactly: a different case or a leading blank gives no step rather
        // than a near match.
        QTest::newRow("lower case") << "complete" << std::optional<InstallationStep>();
        QTest::newRow("other case inside") << "Node.js installation" << std::optional<InstallationStep>();
        QTest::newRow("padded") << " Configuration" << std::optional<InstallationStep>();
    }

    void rawValues()
    {
        QFETCH(QString, text);
        QTEST(installationStepFromRawValue(text), "step");
        // Every step must survive the way to text and back, including those without a row above.
        for (const InstallationStep step : allInstallationSteps())
            QCOMPARE(installationStepFromRawValue(installationStepRawValue(step)), step);
    }
};

QTEST_GUILESS_MAIN(tst_InstallationState)
#include "tst_InstallationState.moc"
