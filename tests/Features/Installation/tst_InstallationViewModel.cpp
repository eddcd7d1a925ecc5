/*
 * Drives the installation wizard's view model over scripted work and watches the shared state
 * object that it moves from step to step. The tests follow a run in order: the environment check,
 * the two installations, saving the token and starting the gateway, with failures, retries and
 * cancellation along the way. Hold flags stop an operation halfway, so a test can look at the
 * state or make a second call before release() lets it finish. Detection, installation and gateway
 * start are faked, while saving writes a real file into the test's home.
 */
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"
#include "FakeInstallationWork.h"
#include "Localization/I18n.h"

#include "PendingEvents.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {
// The wizard's driver over fake work, in a fresh home.
struct Wizard
{
    // Members are built in this order: the home is in place before anything that might look into
    // it, and the state and environment exist before the view model takes their addresses.
    TestHome home;
    InstallationState state;
    SystemEnvironment environment{nullptr};
    InstallationViewModel viewModel{&state, &environment, nullptr, nullptr};
    FakeInstallationWork work;
    // Keeps each status message as it appears, since later ones overwrite it in the state.
    QStringList statusLines;

    Wizard()
    {
        viewModel.setOperations(work.operations());
        QObject::connect(&state, &InstallationState::statusMessageChanged, &state,
                         [this] { statusLines.append(state.statusMessage()); });
    }

    // Runs a whole environment check to its end and verifies which step the wizard lands on. The
    // check itself moves the state; this helper only puts it on the starting step.
    void checkedInto(InstallationStep step)
    {
        state.goToStep(InstallationStep::EnvironmentCheck);
        QCoro::waitFor(viewModel.performEnvironmentCheck());
        QCOMPARE(state.currentStep(), step);
    }
};

// Expected texts go through the same translation as the wizard's own, so the tests do not depend
// on the language in use.
QString text(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}
}

class tst_InstallationViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void environmentCheckGoesToFirstNeededStep_data()
    {
        QTest::addColumn<QString>("nodeVersion");
        QTest::addColumn<bool>("orvanePresent");
        QTest::addColumn<InstallationStep>("step");
        QTest::addColumn<QString>("nodeStatusKey");
        QTest::newRow("nothing installed") << "" << false << InstallationStep::NodeInstallation << "install.progress.nodeRequired";
        // The core is present here, yet an old Node still sends the wizard to the Node step first.
        QTest::newRow("node 21") << "v21.7.3" << true << InstallationStep::NodeInstallation << "install.progress.nodeUpgradeRequired";
        // A version that cannot be read is treated like one that is too old.
        QTest::newRow("unreadable version") << "nightly" << true << InstallationStep::NodeInstallation << "install.progress.nodeUpgradeRequired";
        // 22.0.0 is accepted where 21.7.3 is not.
        QTest::newRow("node 22, no core") << "v22.0.0" << false << InstallationStep::OrvaneInstallation << "install.progress.nodeAlreadyInstalled";
        QTest::newRow("node 22 and core") << "v22.0.0" << true << InstallationStep::Configuration << "install.progress.nodeAlreadyInstalled";
    }

    void environmentCheckGoesToFirstNeededStep()
    {
        QFETCH(QString, nodeVersion);
        QFETCH(bool, orvanePresent);
        QFETCH(InstallationStep, step);
        QFETCH(QString, nodeStatusKey);
        Wizard w;
        // An empty version in the table stands for no Node at all, so the probe's answer stays
        // unset.
        if (!nodeVersion.isEmpty())
            w.work.node = NodeInfo{nodeVersion, "/usr/bin/node"};
        w.work.orvanePresent = orvanePresent;

        w.checkedInto(step);
        const bool nodeRequired = step == InstallationStep::NodeInstallation;
        QCOMPARE(w.state.nodeInstallationRequired(), nodeRequired);
        QCOMPARE(w.state.nodeInstallationComplete(), !nodeRequired);
        QCOMPARE(w.state.orvaneInstallationRequired(), !orvanePresent);
        QCOMPARE(w.state.orvaneInstallationComplete(), orvanePresent);
        // The message about Node has been replaced by the one about the core when the check ends,
        // so it is looked up among the recorded lines.
        QVERIFY(w.statusLines.contains(I18n::t(nodeStatusKey)));
        QCOMPARE(w.state.statusMessage(), text(orvanePresent ? "install.progress.orvaneAlreadyInstalled" : "install.progress.orvaneRequired"));
        QCOMPARE(w.state.progress(), 1.0);
        QVERIFY(!w.state.isInstalling());
        QCOMPARE(w.state.errorMessage(), std::nullopt);
    }

    // Problems with the system stop the check halfway: the step stays, progress stays at 0.5, and
    // all problems are listed, one per line.
    void unmetRequirementsKeepTheCheckWithEveryProblem()
    {
        Wizard w;
        w.work.issues = QStringList{"Not enough disk space", "Unsupported system"};
        w.work.diskSpaceMet = false;
        w.checkedInto(InstallationStep::EnvironmentCheck);
        // The list marks the disk row that failed, not only the problem box.
        QVERIFY(w.viewModel.diskSpaceRequirementFailed());
        const QString error = w.state.errorMessage().value_or(QString());
        QVERIFY2(error.contains("Not enough disk space\nUnsupported system"), qPrintable(error));
        QCOMPARE(w.state.progress(), 0.5);
        QCOMPARE(w.state.statusMessage(), text("install.progress.analyzingRequirements"));
        QVERIFY(!w.state.isInstalling());

        // A retry clears the problem box and runs the whole check again.
        w.work.issues.clear();
        w.work.diskSpaceMet = true;
        // retryCurrentStep() chooses the work by the current step, here the environment check.
        // With the issues gone and no Node set, it ends on the Node step.
        QCoro::waitFor(w.viewModel.retryCurrentStep());
        QCOMPARE(w.state.currentStep(), InstallationStep::NodeInstallation);
        QCOMPARE(w.state.errorMessage(), std::nullopt);
        QVERIFY(!w.viewModel.diskSpaceRequirementFailed());
        // One detection belongs to the failed check and one to the retry.
        QCOMPARE(w.work.detectNodeRuns, 2);
    }

    // The welcome page and the environment check page both ask for a check.
    void environmentCheckRunsOnceForTwoCallers()
    {
        Wizard w;
        w.work.holdDetection = true;
        w.state.goToStep(InstallationStep::EnvironmentCheck);
        // The task starts running at the call and stops in the held detection, so the check is
        // under way when the second call comes.
        auto first = w.viewModel.performEnvironmentCheck();
        auto second = w.viewModel.performEnvironmentCheck();
        // The second call returns at once without waiting for the first or starting its own
        // detection.
        QVERIFY(second.isReady());
        w.work.release();
        QCoro::waitFor(std::move(first));
        QCOMPARE(w.work.detectNodeRuns, 1);
        QCOMPARE(w.state.currentStep(), InstallationStep::NodeInstallation);
        QVERIFY(!w.state.isInstalling());
    }

    void failedInstallationKeepsTheStepUntilARetry_data()
    {
        QTest::addColumn<InstallationStep>("step");
        QTest::addColumn<InstallationStep>("next");
        QTest::addColumn<QString>("errorKey");
        QTest::newRow("node, core still needed") << InstallationStep::NodeInstallation << InstallationStep::OrvaneInstallation << "install.progress.nodeFailed";
        QTest::newRow("core") << InstallationStep::OrvaneInstallation << InstallationStep::Configuration << "install.progress.orvaneFailed";
    }

    void failedInstallationKeepsTheStepUntilARetry()
    {
        QFETCH(InstallationStep, step);
        QFETCH(InstallationStep, next);
        QFETCH(QString, errorKey);
        Wizard w;
        // With nothing installed, this check records that both Node and the core are needed. That
        // is why a successful Node installation leads to the core step and not to Configuration.
        w.checkedInto(InstallationStep::NodeInstallation);
        // The core row skips ahead to its own step; for the Node row this changes nothing.
        w.state.goToStep(step);
        // The script holds one failure. The first run takes it, and the retry finds the list empty
        // and succeeds.
        w.work.nodeOutcomes = {std::unexpected(QString("No space left on device"))};
        w.work.orvaneOutcomes = w.work.nodeOutcomes;
        auto install = [&] { return step == InstallationStep::NodeInstallation ? w.viewModel.installNodeJS() : w.viewModel.installOrvane(); };

        QCoro::waitFor(install());
        QCOMPARE(w.state.currentStep(), step);
        QCOMPARE(w.state.errorMessage(), I18n::format(errorKey, std::nullopt, {"No space left on device"}));
        QVERIFY(!w.state.isInstalling());
        // Only the Node row says anything about the Node flag, so the core row passes here
        // whatever its value.
        QVERIFY(!w.state.nodeInstallationComplete() || step != InstallationStep::NodeInstallation);

        QCoro::waitFor(w.viewModel.retryCurrentStep());
        QCOMPARE(w.state.currentStep(), next);
        QCOMPARE(w.state.errorMessage(), std::nullopt);
        QVERIFY(step == InstallationStep::NodeInstallation ? w.state.nodeInstallationComplete() : w.state.orvaneInstallationComplete());
        QCOMPARE(w.state.progress(), 1.0);
        QVERIFY(!w.state.isInstalling());
        QCOMPARE(w.work.pauses, 1); // the settle pause of the successful run only
    }

    void aStepClearsTheLastErrorWhenItStarts()
    {
        Wizard w;
        w.state.goToStep(InstallationStep::OrvaneInstallation);
        w.state.setErrorMessage(QString("an earlier failure"));
        // Holding the installation makes it possible to look at the state after the start and
        // before the result. Without it, a cleared error could be the work of the successful end.
        w.work.holdInstalls = true;
        auto install = w.viewModel.installOrvane();
        QCOMPARE(w.state.errorMessage(), std::nullopt);
        QVERIFY(w.state.isInstalling());
        w.work.release();
        QCoro::waitFor(std::move(install));
    }

    // Work still running when the wizard is cancelled must not move the new run.
    void cancelIgnoresLateResults_data()
    {
        QTest::addColumn<bool>("lateSuccess");
        QTest::newRow("late success") << true;
        QTest::newRow("late failure") << false;
    }

    void cancelIgnoresLateResults()
    {
        QFETCH(bool, lateSuccess);
        Wizard w;
        w.checkedInto(InstallationStep::NodeInstallation);
        w.work.holdInstalls = true;
        // In the success case the script stays empty, which means the installation succeeds.
        if (!lateSuccess)
            w.work.nodeOutcomes = {std::unexpected(QString("Operation canceled"))};
        auto install = w.viewModel.installNodeJS();
        QVERIFY(w.state.isInstalling());

        // Cancelling puts the state back to Welcome while the installation is still suspended. Its
        // result arrives only with the release() below.
        w.viewModel.cancelInstallation();
        QCOMPARE(w.state.currentStep(), InstallationStep::Welcome);
        w.work.release();
        QCoro::waitFor(std::move(install));

        QCOMPARE(w.state.currentStep(), InstallationStep::Welcome);
        // Neither result may touch the state any more: a late success must not mark Node as
        // installed, and a late failure must not show an error.
        QVERIFY(!w.state.isInstalling());
        QVERIFY(!w.state.nodeInstallationComplete());
        QCOMPARE(w.state.errorMessage(), std::nullopt);
        QCOMPARE(w.state.progress(), 0.0);
        // The pause belongs to the successful path, so zero shows that the late result was dropped
        // before reaching it.
        QCOMPARE(w.work.pauses, 0);
    }

    void cancelledCheckLetsANewRunCheckAgain()
    {
        Wizard w;
        w.work.holdDetection = true;
        w.state.goToStep(InstallationStep::EnvironmentCheck);
        // Stays suspended in its detection through the cancellation and the start of the next run.
        auto stale = w.viewModel.performEnvironmentCheck();
        w.viewModel.cancelInstallation();

        w.state.goToStep(InstallationStep::EnvironmentCheck);
        auto fresh = w.viewModel.performEnvironmentCheck();
        // Unlike a second call within the same run, this one is not turned away: the cancelled
        // check no longer blocks a new one. It is unfinished because its own detection is held.
        QVERIFY(!fresh.isReady());
        // Set before the release, so both checks would find Node 24 when they go on.
        w.work.node = NodeInfo{"v24.18.0", "/n"};
        // One signal wakes both waiting detections.
        w.work.release();
        QCoro::waitFor(std::move(stale));
        QCoro::waitFor(std::move(fresh));
        QCOMPARE(w.work.detectNodeRuns, 2);
        // Node is recent enough and the core is missing, so the fresh check ends on the core step,
        // and the stale one has not disturbed that.
        QCOMPARE(w.state.currentStep(), InstallationStep::OrvaneInstallation);
    }

    void retryOnWelcomeOrCompleteOnlyClearsTheError_data()
    {
        QTest::addColumn<InstallationStep>("step");
        QTest::newRow("welcome") << InstallationStep::Welcome;
        QTest::newRow("complete") << InstallationStep::Complete;
    }

    void retryOnWelcomeOrCompleteOnlyClearsTheError()
    {
        QFETCH(InstallationStep, step);
        Wizard w;
        w.state.goToStep(step);
        w.state.setErrorMessage(QString("x"));
        QCoro::waitFor(w.viewModel.retryCurrentStep());
        QCOMPARE(w.state.errorMessage(), std::nullopt);
        QCOMPARE(w.state.currentStep(), step);
        // The counters only go up, so a sum of zero means that none of the three kinds of work was
        // started.
        QCOMPARE(w.work.detectNodeRuns + w.work.nodeRuns + w.work.orvaneRuns, 0);
    }

    void saveWritesTheConfigurationAndCompletes()
    {
        Wizard w;
        w.state.goToStep(InstallationStep::Configuration);
        w.viewModel.setGatewayAuthToken("secret-token-of-16");
        QVERIFY(w.viewModel.canSaveConfiguration());
        QCoro::waitFor(w.viewModel.saveTokenAndContinue());
        QCOMPARE(w.state.currentStep(), InstallationStep::Complete);
        QVERIFY(w.state.configurationComplete());
        QVERIFY(!w.state.isInstalling());
        // Looks at the raw text, with the blank after the colon that the indented form has.
        QVERIFY(w.home.readFile(".orvane/orvane.json").contains("\"token\": \"secret-token-of-16\""));
        // The token stays in the view model after the save.
        QCOMPARE(w.viewModel.gatewayAuthToken(), QString("secret-token-of-16"));
    }

    void blankOrShortTokenIsRefusedByTheSave_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("tooShort");
        // A token that is empty once blanks are removed is refused but not called too short, so
        // the two cases can be told apart.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   \t" << false;
        QTest::newRow("five characters") << "short" << true;
        // Fifteen characters are one too few: the sixteen of "sixteen-chars-ok" in a later test
        // are accepted.
        QTest::newRow("fifteen") << "abcdefghijklmno" << true;
        // The text is 18 characters long with its blanks, but only the 14 between them count.
        QTest::newRow("fourteen padded with blanks") << "  abcdefghijklmn  " << true;
    }

    void blankOrShortTokenIsRefusedByTheSave()
    {
        QFETCH(QString, token);
        QFETCH(bool, tooShort);
        Wizard w;
        w.state.goToStep(InstallationStep::Configuration);
        w.viewModel.setGatewayAuthToken(token);
        QVERIFY(!w.viewModel.canSaveConfiguration());
        QCOMPARE(w.viewModel.gatewayAuthTokenTooShort(), tooShort);
        // The save is called although canSaveConfiguration() says no, because it has to refuse by
        // itself and not rely on a disabled button.
        QCoro::waitFor(w.viewModel.saveTokenAndContinue());
        QCOMPARE(w.state.currentStep(), InstallationStep::Configuration);
        QVERIFY(w.state.errorMessage().has_value());
        QVERIFY(!w.state.configurationComplete());
        QVERIFY(!w.state.isInstalling());
        // The refusal comes before anything is written.
        QVERIFY(!QFileInfo::exists(w.home.filePath(".orvane/orvane.json")));
    }

    void failedSaveStaysWithItsError()
    {
        Wizard w;
        // Writing a file first makes sure that the folder exists and can have its rights changed.
        w.home.writeFile(".orvane/keep", "");
        // Without the write right, no file can be created in the folder, so the save has to fail.
        QFile::setPermissions(w.home.filePath(".orvane"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Some users, such as root, can write regardless of the folder's rights. The probe really
        // tries to create a file, and the test is skipped if that works.
        if (QFileInfo(w.home.filePath(".orvane")).isWritable() && QFile(w.home.filePath(".orvane/probe")).open(QIODevice::WriteOnly))
            QSKIP("this user writes into read-only folders");
        w.state.goToStep(InstallationStep::Configuration);
        w.viewModel.setGatewayAuthToken("sixteen-chars-ok");
        QCoro::waitFor(w.viewModel.saveTokenAndContinue());
        // The write right comes back before the checks, since a failing check leaves the function
        // at once and the folder's contents could then not be deleted.
        QFile::setPermissions(w.home.filePath(".orvane"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(w.state.currentStep(), InstallationStep::Configuration);
        QVERIFY(w.state.errorMessage().has_value());
        QVERIFY(!w.state.configurationComplete());
        // The token is kept and the wizard is no longer busy, so the user can simply save again.
        QVERIFY(w.viewModel.canSaveConfiguration());
    }

    void tokensAreThirtyTwoLettersOrDigits()
    {
        Wizard w;
        // A typed token must be replaced by the generated one; five characters could not match the
        // pattern below.
        w.viewModel.setGatewayAuthToken("typed");
        w.viewModel.generateRandomToken();
        const QString first = w.viewModel.gatewayAuthToken();
        w.viewModel.generateRandomToken();
        static const QRegularExpression shape("^[A-Za-z0-9]{32}$");
        QVERIFY(shape.match(first).hasMatch());
        QVERIFY(shape.match(w.viewModel.gatewayAuthToken()).hasMatch());
        // Two tokens in a row must differ. With 62 possible characters in each of 32 places, an
        // equal pair by chance is out of the question.
        QVERIFY(first != w.viewModel.gatewayAuthToken());
    }

    void gatewayStartsOnce()
    {
        Wizard w;
        w.work.holdStart = true;
        auto first = w.viewModel.startGateway();
        QVERIFY(w.viewModel.gatewayStarting());
        // A call made while a start is under way returns at once.
        QVERIFY(w.viewModel.startGateway().isReady());
        w.work.release();
        QCoro::waitFor(std::move(first));
        QVERIFY(w.viewModel.gatewayStarted());
        QVERIFY(!w.viewModel.gatewayStarting());
        // A call after a successful start does nothing either, so the count below stays at one for
        // three calls.
        QCoro::waitFor(w.viewModel.startGateway());
        QCOMPARE(w.work.startRuns, 1);
    }

    // After a failed start a watcher checks every few seconds for a minute.
    void failedStartIsWatched_data()
    {
        QTest::addColumn<int>("runningFromCheck");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("checks");
        // The gateway failed to start but is found running later: the watcher stops at that check
        // and the error goes away.
        QTest::newRow("comes up at the fourth check") << 4 << true << 4;
        // With 0 the fake never reports a running gateway, so the watcher gives up after twenty
        // checks and the error stays.
        QTest::newRow("never comes up") << 0 << false << 20;
    }

    void failedStartIsWatched()
    {
        QFETCH(int, runningFromCheck);
        QFETCH(bool, started);
        QFETCH(int, checks);
        Wizard w;
        w.work.startOutcomes = {std::unexpected(QString("Service command failed: bootstrap"))};
        w.work.runningFromCheck = runningFromCheck;
        QCoro::waitFor(w.viewModel.startGateway());
        // startGateway() finishes while the watcher goes on by itself, so the test keeps the event
        // loop turning until the expected number of checks is reached.
        QTRY_COMPARE(w.work.statusChecks, checks);
        PendingEvents::runChains();
        // Compared a second time after more events have run, because a watcher that failed to stop
        // would have gone past the number by now.
        QCOMPARE(w.work.statusChecks, checks);
        QCOMPARE(w.viewModel.gatewayStarted(), started);
        QCOMPARE(w.viewModel.hasGatewayError(), !started);
        if (!started)
            QCOMPARE(w.viewModel.gatewayError(), QString("Service command failed: bootstrap"));
        QVERIFY(!w.viewModel.gatewayStarting());
    }

    void retryAfterFailedStartClearsTheError()
    {
        Wizard w;
        w.work.startOutcomes = {std::unexpected(QString("boom"))};
        // runningFromCheck stays 0, so the watcher of this failed start cannot mark the gateway as
        // started. Only the retry can.
        QCoro::waitFor(w.viewModel.startGateway());
        QVERIFY(w.viewModel.hasGatewayError());
        // The retry is held so that the error is seen to go away when it starts, not when it
        // succeeds.
        w.work.holdStart = true;
        auto retry = w.viewModel.startGateway();
        QVERIFY(!w.viewModel.hasGatewayError());
        w.work.release();
        QCoro::waitFor(std::move(retry));
        QVERIFY(w.viewModel.gatewayStarted());
    }
};

QTEST_GUILESS_MAIN(tst_InstallationViewModel)
#include "tst_InstallationViewModel.moc"
