// A shell flooding the terminal panel with `yes | head -c 4000000`: the time
// the panel takes for it against a bare reader of the same pty that only
// reads (the target) and one that feeds the panel's emulator in a tight loop,
// the frames the window shows meanwhile and the longest time the event loop
// went without a turn. Rounds interleave the three; medians of five, each
// figure with the spread of its rounds.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/TerminalFloodBench
#include "BenchFigure.h"

#include "Features/Chat/Terminal/ShellTerminalView.h"
#include "Features/Chat/Terminal/TerminalScreen.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

namespace {

constexpr int kRows = 24;
constexpr int kCols = 80;
const char *const kFlood = "yes | head -c 4000000";

// The same output read as fast as the pty gives it, fed to the panel's
// screen or, without `emulate`, to nothing: what the pty alone allows.
double bareReaderMs(bool emulate)
{
    VTerm *vterm = vterm_new(kRows, kCols);
    vterm_set_utf8(vterm, 1);
    TerminalScreen screen(vterm, TerminalSession::scrollbackLimit);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kCols;
    int master = -1;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", kFlood, static_cast<char *>(nullptr));
        _exit(127);
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count <= 0)
            break;
        if (emulate)
            vterm_input_write(vterm, buffer, size_t(count));
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    ::close(master);
    waitpid(pid, nullptr, 0);
    vterm_free(vterm);
    return elapsed;
}

// The flood's bytes as the pty hands them over, fed from memory: the
// emulator's own ceiling, with no pty or shell in the way.
double screenFromMemoryMs()
{
    static const QByteArray flood = QByteArray("y\r\n").repeated(2000000);
    VTerm *vterm = vterm_new(kRows, kCols);
    vterm_set_utf8(vterm, 1);
    TerminalScreen screen(vterm, TerminalSession::scrollbackLimit);
    QElapsedTimer timer;
    timer.start();
    constexpr qsizetype kSlice = 64 * 1024;
    for (qsizetype offset = 0; offset < flood.size(); offset += kSlice)
        vterm_input_write(vterm, flood.constData() + offset, size_t(std::min(kSlice, flood.size() - offset)));
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    vterm_free(vterm);
    return elapsed;
}

struct PanelRun
{
    double floodMs = 0;
    int frames = 0;
    qint64 longestGapMs = 0;
};

bool screenShows(const TerminalSession &session, const QString &text)
{
    for (int row = 0; row < session.rows(); ++row) {
        if (session.lineText(row) == text)
            return true;
    }
    return false;
}

PanelRun panelRun(const QString &workspace)
{
    QQuickWindow window;
    auto *view = new ShellTerminalView(window.contentItem());
    // The panel's grid is the bare reader's, so both emulators scroll the same screen.
    const QFontMetricsF metrics(view->font());
    const QSizeF cell(metrics.horizontalAdvance(QLatin1Char('M')), std::ceil(metrics.height()));
    const qreal padding = 2 * view->contentPadding() + 0.5;
    window.resize(int(std::ceil(kCols * cell.width() + padding)), int(std::ceil(kRows * cell.height() + padding)));
    view->setSize(window.size());
    view->setWorkspacePath(workspace);
    view->setActive(true);
    window.show();
    while (!view->session())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    TerminalSession *session = view->session();
    if (session->rows() != kRows || session->cols() != kCols) {
        std::fprintf(stderr, "panel grid %dx%d, not %dx%d\n", session->rows(), session->cols(), kRows, kCols);
        std::exit(1);
    }

    PanelRun run;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&run] { ++run.frames; });
    QElapsedTimer sinceTurn;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { run.longestGapMs = std::max(run.longestGapMs, sinceTurn.restart()); });
    bool done = false;
    QObject::connect(session, &TerminalSession::contentChanged, [&] { done = done || screenShows(*session, "flood-done"); });

    QElapsedTimer timer;
    timer.start();
    run.frames = 0;
    sinceTurn.start();
    turn.start();
    view->typeText(QStringLiteral("%1; echo flood-do''ne\r").arg(QString::fromLatin1(kFlood)));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.floodMs = double(timer.nsecsElapsed()) / 1e6;
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QTemporaryDir workspace;
    qputenv("SHELL", "/bin/sh");

    BenchFigure::Series vsReader, vsFeeder, fromMemory, frameMs, gaps;
    for (int i = 0; i < BenchFigure::rounds; ++i) {
        const double memoryMs = screenFromMemoryMs();
        const double bareMs = bareReaderMs(true);
        const double ptyOnlyMs = bareReaderMs(false);
        const PanelRun run = panelRun(workspace.path());
        vsReader.add(run.floodMs, ptyOnlyMs);
        vsFeeder.add(run.floodMs, bareMs);
        fromMemory.add(memoryMs, ptyOnlyMs);
        frameMs.add(run.frames > 0 ? run.floodMs / run.frames : run.floodMs);
        gaps.add(double(run.longestGapMs));
    }
    BenchFigure::print("terminal panel taking a `yes` flood (vs bare pty reader without an emulator)", vsReader,
                       "<= 2x (>= 0.5x its throughput)");
    BenchFigure::print("terminal panel taking a `yes` flood (vs bare pty reader feeding the same screen)", vsFeeder, "-");
    BenchFigure::print("the panel's screen taking the same bytes from memory (vs bare pty reader without an emulator)",
                       fromMemory, "-");
    BenchFigure::print("mean frame interval during the flood", frameMs, "<= 33.3 ms (>= 30 frames/s)");
    BenchFigure::print("longest event loop gap during the flood", gaps, "<= 100 ms");
    return 0;
}
