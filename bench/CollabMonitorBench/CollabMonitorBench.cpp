// One pass of the sub-task progress monitor over a plan of 100 running
// sub-tasks (no concurrency limit), each with 2,000 products in "artifacts"
// and a 200 KB "progress.md", as main-thread CPU time against the 16.7 ms of
// one frame: the first pass, which fills every entry, and a pass over folders
// that did not change. The folders are read on a worker; its wall time is
// shown beside the figures.
// Run: build/bin/CollabMonitorBench

#include "BenchFigure.h"

#include "Features/Collab/Engine/CollabMonitor.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

constexpr int runningCount = 100;
constexpr int artifactCount = 2000;
constexpr qsizetype progressBytes = 200 * 1024;
constexpr double frameMs = 16.7;

CollabSession runningSession()
{
    CollabSession session;
    session.id = QStringLiteral("collab-20260301-093000");
    session.taskDescription = QStringLiteral("Build the launch site");
    session.createdAt = QDateTime::currentDateTimeUtc();
    session.phase = CollabPhase::Executing;
    for (int i = 1; i <= runningCount; ++i) {
        CollabSubTask task;
        task.id = i;
        task.title = QStringLiteral("Part %1").arg(i);
        task.role = QStringLiteral("developer");
        task.status.kind = CollabTaskStatus::Kind::inProgress;
        session.subtasks.append(task);
    }
    return session;
}

QByteArray progressText()
{
    QByteArray text;
    for (int line = 0; text.size() < progressBytes; ++line)
        text += "- step " + QByteArray::number(line) + ": wrote the module and its tests, moving on\n\n";
    return text.left(progressBytes);
}

void fillTaskFolder(const QString &folder, const QByteArray &progress)
{
    QDir().mkpath(folder + QStringLiteral("/artifacts"));
    QFile progressFile(folder + QStringLiteral("/progress.md"));
    if (progressFile.open(QIODevice::WriteOnly))
        progressFile.write(progress);
    for (int i = 0; i < artifactCount; ++i) {
        QFile product(folder + QStringLiteral("/artifacts/module-%1.py").arg(i));
        if (product.open(QIODevice::WriteOnly))
            product.write("print('x')\n");
    }
}

CollabOperations idleHost()
{
    CollabOperations operations;
    operations.runCommand = [](QString, double) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    operations.appendCommanderMessage = [](const ChatMessage &) {};
    operations.loadAvailableAgents = [] {};
    operations.availableAgents = [] { return QList<AgentOption>(); };
    return operations;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    HomeDirectory::setOverride(home.path());

    const CollabSession session = runningSession();
    auto vm = std::make_unique<CollabViewModel>(idleHost());
    vm->setSession(session);
    const QByteArray progress = progressText();
    for (const CollabSubTask &task : session.subtasks)
        fillTaskFolder(*vm->taskDirPath(task.id), progress);

    // Main-thread CPU of one awaited pass, and its wall time in `wallMs`.
    std::vector<double> firstWallMs;
    const auto pass = [&] {
        // What the previous round left for deletion goes first: the round
        // timed is this one alone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = BenchFigure::threadCpuMs();
        QCoro::waitFor(vm->monitor()->refresh(session.id));
        firstWallMs.push_back(double(wall.nsecsElapsed()) / 1e6);
        return BenchFigure::threadCpuMs() - cpuStart;
    };
    // A first pass is the one a new monitor makes, so each round opens the session afresh.
    const BenchFigure::Series first = BenchFigure::series([&] {
        vm = std::make_unique<CollabViewModel>(idleHost());
        vm->setSession(session);
        return pass();
    });
    const BenchFigure::Series steady = BenchFigure::series(pass);

    std::printf("entries: %lld, files per entry: %lld, first pass wall time: %.1f ms\n",
                static_cast<long long>(vm->taskProgress().size()),
                static_cast<long long>(vm->taskProgress().value(1).discoveredFiles.size()),
                BenchFigure::median({firstWallMs.begin(), firstWallMs.begin() + BenchFigure::rounds}));
    BenchFigure::print("collab monitor first pass (vs frame)", BenchFigure::against(first, frameMs), "<= 1.00x");
    BenchFigure::print("collab monitor unchanged pass (vs frame)", BenchFigure::against(steady, frameMs), "<= 1.00x");
    HomeDirectory::clearOverride();
    return 0;
}
