// The app's own executable started as a person starts it, each start over a
// private home folder, against the bare Qt Quick program (BareQuickWindow,
// which links Qt Quick only). Both are timed from exec to their first drawn
// frame by this program's clock. The starts run interleaved, one of each kind
// per round, and each ratio is the median of the rounds' own ratios, so a
// machine that gets busier slows both sides of a pair alike:
// - the first dashboard frame (signed in, core installed, gateway not
//   running) and the first sign-in frame (signed out); a dashboard frame
//   counts once its sidebar shows the chats, a row or the line that there
//   are none, as the app's start-up trace reports it;
// - the peak resident memory of the whole process at that frame, and the
//   shared libraries it has mapped then (as each program counts them in its
//   frame line: the app's work after its first settled frame maps more);
// - the first dashboard frame with 10,000 chats, against no chats, and the
//   resident memory each chat adds.
// Each home is started once untimed before the rounds, so the timed starts
// are what a user has from the second start on (with what the app keeps in
// its cache folder from the start before, such as the first frame's symbols);
// the first start of a fresh signed-in home is timed apart, a new home made
// for each such start.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/StartupBench
// (BareQuickWindow and zorvath must be built beside it). With
// STARTUP_BENCH_BEFORE=<program> (an earlier build of zorvath, kept beside
// it) every round starts that program too, and its three frames print as
// figures of their own, so a change is measured against what it replaced.
// STARTUP_BENCH_ROUNDS sets how many rounds run (seven by default).
// STARTUP_BENCH_KEEP_HOMES=1 only prepares the three homes, prints their
// paths and keeps them, for profiling one start by hand.

#include "BenchAppSetup.h"
#include "BenchFigure.h"
#include "BenchProcess.h"

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace BenchAppSetup;
using BenchProcess::FirstFrame;

constexpr int kRounds = 7;

int roundCount()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("STARTUP_BENCH_ROUNDS", &ok);
    return ok && asked > 0 ? asked : kRounds;
}
constexpr int kChats = 10'000;

void prepareHome(const QString &home, bool signedIn)
{
    HomeDirectory::setOverride(home);
    prepareAppHome(signedIn);
}

// `count` short chats of the main agent, each in its file, listed in the index
// written after them, as the store leaves them.
void writeChats(int count)
{
    const auto folder = ChatSessionDisk::sessionsDirectory(HomeDirectory::orvaneDirectory(), QStringLiteral("main"));
    require(folder.has_value(), "sessions folder");
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    QList<ChatSessionMetadata> entries;
    for (int i = 0; i < count; ++i) {
        ChatSession session;
        session.id = QUuid::createUuid();
        session.agentId = QStringLiteral("main");
        session.title = QStringLiteral("Chat %1 about the build").arg(i);
        session.createdAt = start.addSecs(i * 60);
        session.updatedAt = session.createdAt.addSecs(30);
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = ChatMessage::ChatRole::user;
        message.content = QStringLiteral("Question %1: what changed in the build?").arg(i);
        message.timestamp = session.createdAt;
        session.messages.append(message);
        require(bool(ChatSessionDisk::writePrivateFile(QDir(*folder).filePath(ChatSessionDisk::sessionFileName(session.id)),
                                                       QJsonDocument(session.toJson()).toJson())),
                "chat file");
        entries.append(ChatSessionMetadata::from(session));
    }
    require(bool(ChatSessionDisk::writePrivateFile(QDir(*folder).filePath(ChatSessionDisk::indexFileName),
                                                   ChatSessionDisk::encodeEntries(entries))),
            "index file");
}

FirstFrame appFrame(const QString &home, const QByteArray &screen, const QString &program = {})
{
    return BenchProcess::firstFrame(program.isEmpty() ? BenchProcess::programPath("zorvath") : program, {}, home,
                                    screen);
}

// The first start of a home prepared signed in just now.
FirstFrame freshHomeFrame(const QString &program = {})
{
    QTemporaryDir home;
    require(home.isValid(), "temporary home");
    prepareHome(home.path(), true);
    HomeDirectory::clearOverride();
    return appFrame(home.path(), "dashboard", program);
}

// Libraries of the modules the app loads only when a view first needs them.
qsizetype lazyModuleLibraries(const QStringList &libraries)
{
    return std::count_if(libraries.cbegin(), libraries.cend(), [](const QString &path) {
        return path.contains(QLatin1String("WebEngine")) || path.contains(QLatin1String("Multimedia"))
            || path.contains(QLatin1String("Pdf")) || path.contains(QLatin1String("libav"));
    });
}

struct Rounds
{
    BenchFigure::Series dashboard, signIn, crowded, peakMemory, libraries, lazyLibraries, perChatKilobytes;
    BenchFigure::Series freshDashboard, freshDashboardVsBefore;
    // The earlier program's, when one is given.
    BenchFigure::Series dashboardBefore, signInBefore, crowdedBefore, librariesBefore;
    // This program's frames against the earlier one's in the same round.
    BenchFigure::Series dashboardVsBefore, signInVsBefore, crowdedVsBefore;
    // The main thread's CPU time to the frame, against the earlier program's.
    BenchFigure::Series dashboardCpuVsBefore, signInCpuVsBefore, crowdedCpuVsBefore;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir signedInHome, signedOutHome, crowdedHome;
    require(signedInHome.isValid() && signedOutHome.isValid() && crowdedHome.isValid(), "temporary homes");
    const bool keepHomes = qEnvironmentVariableIntValue("STARTUP_BENCH_KEEP_HOMES") == 1;
    for (QTemporaryDir *home : {&signedInHome, &signedOutHome, &crowdedHome})
        home->setAutoRemove(!keepHomes);
    prepareHome(signedOutHome.path(), false);
    prepareHome(crowdedHome.path(), true);
    writeChats(kChats);
    prepareHome(signedInHome.path(), true);
    HomeDirectory::clearOverride();
    if (keepHomes) {
        std::printf("signed_in %s\nsigned_out %s\ncrowded %s\n", qPrintable(signedInHome.path()),
                    qPrintable(signedOutHome.path()), qPrintable(crowdedHome.path()));
        return 0;
    }

    // One untimed start of each first: the first launch of a home zooms the
    // window and writes settings, and every timed start finds the files cached.
    BenchProcess::bareFrame(signedInHome.path());
    appFrame(signedInHome.path(), "dashboard");
    appFrame(signedOutHome.path(), "sign_in");
    appFrame(crowdedHome.path(), "dashboard");

    const QString before = qEnvironmentVariable("STARTUP_BENCH_BEFORE");
    if (!before.isEmpty())
        appFrame(signedInHome.path(), "dashboard", before);

    // One program's four starts of a round.
    struct Starts
    {
        FirstFrame dashboard, signIn, crowded, fresh;
    };
    const auto startsOf = [&](const QString &program) {
        Starts starts;
        starts.dashboard = appFrame(signedInHome.path(), "dashboard", program);
        starts.signIn = appFrame(signedOutHome.path(), "sign_in", program);
        starts.crowded = appFrame(crowdedHome.path(), "dashboard", program);
        starts.fresh = freshHomeFrame(program);
        return starts;
    };

    Rounds rounds;
    for (int round = 0; round < roundCount(); ++round) {
        const FirstFrame bare = BenchProcess::bareFrame(signedInHome.path());
        // The program that starts second in a round runs a little faster, so
        // the two programs take turns at going first.
        const bool beforeGoesFirst = !before.isEmpty() && round % 2 == 1;
        Starts previous;
        if (beforeGoesFirst)
            previous = startsOf(before);
        const Starts current = startsOf(QString());
        if (!before.isEmpty() && !beforeGoesFirst)
            previous = startsOf(before);
        const FirstFrame &dashboard = current.dashboard;
        const FirstFrame &signIn = current.signIn;
        const FirstFrame &crowded = current.crowded;
        rounds.freshDashboard.add(current.fresh.ms, bare.ms);
        if (!before.isEmpty()) {
            rounds.freshDashboardVsBefore.add(current.fresh.ms, previous.fresh.ms);
            const FirstFrame &dashboardBefore = previous.dashboard;
            const FirstFrame &signInBefore = previous.signIn;
            const FirstFrame &crowdedBefore = previous.crowded;
            rounds.dashboardBefore.add(dashboardBefore.ms, bare.ms);
            rounds.signInBefore.add(signInBefore.ms, bare.ms);
            rounds.crowdedBefore.add(crowdedBefore.ms, dashboardBefore.ms);
            rounds.dashboardVsBefore.add(dashboard.ms, dashboardBefore.ms);
            rounds.signInVsBefore.add(signIn.ms, signInBefore.ms);
            rounds.crowdedVsBefore.add(crowded.ms, crowdedBefore.ms);
            rounds.dashboardCpuVsBefore.add(dashboard.mainThreadCpuMs, dashboardBefore.mainThreadCpuMs);
            rounds.signInCpuVsBefore.add(signIn.mainThreadCpuMs, signInBefore.mainThreadCpuMs);
            rounds.crowdedCpuVsBefore.add(crowded.mainThreadCpuMs, crowdedBefore.mainThreadCpuMs);
            rounds.librariesBefore.add(dashboardBefore.librariesAtFrame, bare.librariesAtFrame);
        }
        rounds.dashboard.add(dashboard.ms, bare.ms);
        rounds.signIn.add(signIn.ms, bare.ms);
        rounds.crowded.add(crowded.ms, dashboard.ms);
        rounds.peakMemory.add(dashboard.peakKilobytes / 1024, bare.peakKilobytes / 1024);
        rounds.libraries.add(dashboard.librariesAtFrame, bare.librariesAtFrame);
        rounds.perChatKilobytes.add((crowded.residentKilobytes - dashboard.residentKilobytes) / kChats);
        rounds.lazyLibraries.add(double(lazyModuleLibraries(dashboard.libraries)));
    }
    BenchFigure::print("start to first dashboard frame (vs bare Qt Quick program)", rounds.dashboard, "<= 2x");
    BenchFigure::print("start to first sign-in frame (vs bare Qt Quick program)", rounds.signIn, "<= 1.6x");
    BenchFigure::print("first dashboard frame with 10,000 chats (vs no chats)", rounds.crowded, "<= 1.2x");
    BenchFigure::print("first start of a fresh home to its dashboard frame (vs bare Qt Quick program)",
                       rounds.freshDashboard, "-");
    BenchFigure::print("peak resident memory at the first dashboard frame (vs bare Qt Quick program)", rounds.peakMemory,
                       "MB", "-");
    BenchFigure::print("shared libraries mapped at the first dashboard frame (vs bare Qt Quick program)",
                       rounds.libraries, "", "-");
    BenchFigure::print("web engine, multimedia and PDF libraries mapped at the first dashboard frame", rounds.lazyLibraries,
                       "", "0");
    BenchFigure::print("resident memory per chat in the sidebar (10,000 chats vs none)", rounds.perChatKilobytes, "KB",
                       "<= 20 KB");
    if (!before.isEmpty()) {
        BenchFigure::print("start to first dashboard frame, the program before (vs bare)", rounds.dashboardBefore, "-");
        BenchFigure::print("start to first sign-in frame, the program before (vs bare)", rounds.signInBefore, "-");
        BenchFigure::print("first dashboard frame with 10,000 chats, the program before (vs no chats)",
                           rounds.crowdedBefore, "-");
        BenchFigure::print("shared libraries mapped at the first dashboard frame, the program before (vs bare)",
                           rounds.librariesBefore, "", "-");
        BenchFigure::print("start to first dashboard frame (vs the program before)", rounds.dashboardVsBefore, "-");
        BenchFigure::print("start to first sign-in frame (vs the program before)", rounds.signInVsBefore, "-");
        BenchFigure::print("first dashboard frame with 10,000 chats (vs the program before)", rounds.crowdedVsBefore,
                           "-");
        BenchFigure::print("first start of a fresh home to its dashboard frame (vs the program before)",
                           rounds.freshDashboardVsBefore, "-");
        BenchFigure::print("main thread CPU to the first dashboard frame (vs the program before)",
                           rounds.dashboardCpuVsBefore, "-");
        BenchFigure::print("main thread CPU to the first sign-in frame (vs the program before)", rounds.signInCpuVsBefore,
                           "-");
        BenchFigure::print("main thread CPU to the first frame with 10,000 chats (vs the program before)",
                           rounds.crowdedCpuVsBefore, "-");
    }
    return 0;
}
