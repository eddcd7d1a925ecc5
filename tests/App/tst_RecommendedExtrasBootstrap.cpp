/*
 * Drives RecommendedExtrasBootstrap with a command runner that holds each line back, and checks
 * that the skills pass ends before a plugin line starts. Both sets of operations share one
 * HeldCore, so its list and high-water mark cover skill and plugin lines together. The bootstrap
 * awaits a promise per line, and nothing moves on until the test finishes that promise, so the
 * order seen does not depend on timing. The test therefore has to keep answering lines until the
 * bootstrap says it no longer runs.
 */
#include "TestHome.h"

#include "App/RecommendedExtrasBootstrap.h"
#include "Core/Install/BundledResources.h"
#include "Localization/I18n.h"

#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroFuture>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every line waits until the test answers it, so the test sees which lines
// run side by side.
class HeldCore
{
public:
    QStringList started;
    // Highest length m_held has had, taken right after each append. A value of 2 would mean a line
    // began before the one ahead of it was answered.
    int maximumRunning = 0;

    qsizetype running() const { return m_held.size(); }
    std::function<QCoro::Task<ShellResult>(QString, double)> runner()
    {
        // The lambda keeps a bare this, so the core must outlive the bootstrap that holds the
        // runner; the test declares it first for that reason.
        return [this](QString line, double) { return run(std::move(line)); };
    }
    // Answers the oldest waiting line: a listing with nothing installed, an install with both sentinels.
    void answerOldest()
    {
        // The list must not be empty. The entry leaves it before the promise finishes, so a line
        // begun in reply is not counted beside the answered one.
        auto [promise, line] = m_held.takeFirst();
        const bool listing = line.contains(u" list"_s);
        promise->addResult(ShellResult{listing ? u"{\"plugins\": []}"_s
                                               : u"__ORVANE_RECOMMENDED_SKILL_INSTALL_OK__ __ORVANE_RECOMMENDED_PLUGIN_INSTALL_OK__"_s,
                                       0});
        promise->finish();
    }

private:
    QCoro::Task<ShellResult> run(QString line)
    {
        started.append(line);
        // QPromise can only be moved, while the list and this coroutine both need it, hence the
        // shared pointer.
        auto promise = std::make_shared<QPromise<ShellResult>>();
        promise->start();
        m_held.append({promise, line});
        maximumRunning = std::max(maximumRunning, int(m_held.size()));
        co_return co_await promise->future();
    }

    QList<std::pair<std::shared_ptr<QPromise<ShellResult>>, QString>> m_held;
};

bool isSkillLine(const QString &line)
{
    // A line naming both words counts as a plugin line.
    return line.contains(u"skills"_s) && !line.contains(u"plugins"_s);
}

} // namespace

// The recommended skills first, then the recommended plugins, one command at a time.
class tst_RecommendedExtrasBootstrap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_SOURCE_DIR "/resources")); }
    void cleanup() { BundledResources::clearDirectoryOverride(); }

    void skillsComeFirstAndNeverOverlapThePlugins()
    {
        TestHome home;
        const QString skillsProgram = home.writeFile(u".npm-global/bin/skills"_s, "#!/bin/sh\n");
        // The execute bit lets the stub be found as a program; its lines still go to the core.
        QFile(skillsProgram).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        HeldCore core;
        QStringList successes, errors;
        RecommendedInstallOperations skills;
        skills.runCommand = core.runner();
        skills.isGatewayRunning = skills.installApproved = [] { return true; };
        RecommendedInstallOperations plugins;
        plugins.runCommand = core.runner();
        plugins.isGatewayRunning = plugins.installApproved = [] { return true; };
        RecommendedExtrasBootstrap::Reports reports;
        reports.notifySuccess = [&successes](const QString &message) { successes.append(message); };
        reports.notifyError = [&errors](const QString &message) { errors.append(message); };
        RecommendedExtrasBootstrap bootstrap(std::move(skills), std::move(plugins), std::move(reports));

        QSignalSpy installed(&bootstrap, &RecommendedExtrasBootstrap::extrasInstalled);
        bootstrap.trigger();
        QTRY_COMPARE(core.running(), 1);
        QVERIFY(isSkillLine(core.started.first()));
        // The gateway's status changes while the skills install: the plugins still wait.
        bootstrap.trigger();
        bootstrap.trigger();
        while (bootstrap.isRunning()) {
            // After an answer there may be neither a waiting line nor an end yet, so this waits
            // for whichever comes first.
            QTRY_VERIFY(core.running() == 1 || !bootstrap.isRunning());
            if (core.running() == 1)
                core.answerOldest();
        }
        QCOMPARE(core.maximumRunning, 1);
        const auto firstPluginLine = std::find_if(core.started.cbegin(), core.started.cend(),
                                                  [](const QString &line) { return !isSkillLine(line); });
        QVERIFY(firstPluginLine != core.started.cend());
        QVERIFY(std::none_of(firstPluginLine, core.started.cend(), isSkillLine));
        QVERIFY(std::count_if(core.started.cbegin(), firstPluginLine, isSkillLine) >= 2); // a listing and an install
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(successes.size(), 2);
        QCOMPARE(successes.first(), I18n::t(u"dashboard.recommended.toast.installing"_s));
        QVERIFY(successes.last().contains(u"Web Research"_s));
        QCOMPARE(installed.count(), 1);

        // Both done: a later trigger runs nothing and says nothing.
        const qsizetype lines = core.started.size();
        // Awaiting the passes themselves gives a wrongly started line time to show up before the
        // counts are compared.
        QCoro::waitFor(bootstrap.runPasses());
        QCOMPARE(core.started.size(), lines);
        QCOMPARE(successes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_RecommendedExtrasBootstrap)
#include "tst_RecommendedExtrasBootstrap.moc"
