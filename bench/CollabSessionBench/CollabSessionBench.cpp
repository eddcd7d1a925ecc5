// Applying one sub-task result to a 100-sub-task collaboration whose results
// are 4 KB each, as main-thread time against the 16.7 ms of one frame (its
// "session.json" is written on the engine's writer thread); and the same until
// the file is on disk, against the bare atomic write of the same bytes.
// Run: build/bin/CollabSessionBench

#include "BenchFigure.h"

#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr int subtaskCount = 100;
constexpr qsizetype resultBytes = 4096;
constexpr double frameMs = 16.7;

// One step short of finished: 99 completed sub-tasks hold about 400 KB of results between them,
// and the last still waits for its own.
CollabSession bigSession()
{
    CollabSession session;
    session.id = QStringLiteral("collab-20260301-093000");
    session.taskDescription = QStringLiteral("Build the launch site with copy, design, code and tests");
    session.summary = QStringLiteral("A plan of one hundred sub-tasks");
    session.taskContext = QString(2000, u'c');
    session.createdAt = QDateTime::currentDateTimeUtc();
    session.phase = CollabPhase::Executing;
    for (int i = 1; i <= subtaskCount; ++i) {
        CollabSubTask task;
        task.id = i;
        task.title = QStringLiteral("Sub-task number %1").arg(i);
        task.role = QStringLiteral("developer");
        task.prompt = QString(600, u'p');
        // Makes one chain, each sub-task depending on the one before; the first depends on
        // nothing.
        if (i > 1)
            task.dependsOn = {i - 1};
        task.affectedFiles = {QStringLiteral("src/part%1.cpp").arg(i)};
        task.status.kind = CollabTaskStatus::Kind::completed;
        task.result = QString(resultBytes, u'r');
        task.elapsedTime = 42.5;
        session.subtasks.append(task);
    }
    // The loop completed every sub-task, so the last is reopened to leave one result to apply.
    session.subtasks.last().status.kind = CollabTaskStatus::Kind::inProgress;
    session.subtasks.last().result.reset();
    return session;
}

// Callbacks that do nothing and return empty values, so no host work adds to the figures.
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
    // Set before the view model exists, so that session paths resolve inside the temporary folder.
    HomeDirectory::setOverride(home.path());

    CollabViewModel vm(idleHost());
    const CollabSession session = bigSession();
    const QString lastResult(resultBytes, u'z');
    const auto reset = [&] { vm.setSession(session); };
    // Changes only the last sub-task, with a result as long as the others. It returns without
    // waiting for the file.
    const auto applyResult = [&] {
        vm.updateSession([&](CollabSession &current) {
            CollabSubTask &task = current.subtasks.last();
            task.status.kind = CollabTaskStatus::Kind::completed;
            task.result = lastResult;
            task.elapsedTime = 61.0;
        });
    };
    // Puts the unfinished session back and waits out its writes, so none is still running when the
    // next measurement starts.
    const auto settled = [&] {
        reset();
        vm.waitForSessionWrites();
    };
    const BenchFigure::Series apply = BenchFigure::seriesMsAfter(settled, applyResult);

    // One full cycle before encoding, so that `bytes` holds the session with its last result
    // applied, the same content the measured runs write.
    settled();
    applyResult();
    vm.waitForSessionWrites();
    const QByteArray bytes = vm.session()->encoded();
    const QString file = QDir(CollabViewModel::collabDirPath(session.id)).filePath(QStringLiteral("session.json"));
    const BenchFigure::Series onDisk = BenchFigure::interleavedMsAfter(
        settled,
        [&] {
            // The wait belongs to the measured part here, unlike in `apply`, so this figure
            // includes the write itself.
            applyResult();
            vm.waitForSessionWrites();
        },
        [] {}, [&] { (void)AtomicJsonFile::writeBytes(file, bytes); });

    std::printf("session.json: %lld bytes\n", static_cast<long long>(bytes.size()));
    BenchFigure::print("collab apply one result (vs frame)", BenchFigure::against(apply, frameMs), "< 1.00x of a 16.7 ms frame");
    BenchFigure::print("collab apply one result until on disk (vs bare write)", onDisk, "report");
    HomeDirectory::clearOverride();
    return 0;
}
