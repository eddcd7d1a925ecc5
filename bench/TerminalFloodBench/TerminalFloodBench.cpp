// A shell flooding the terminal panel with `yes | head -c 4000000`, and with
// 20 MB of 70-byte build-log lines: the time the panel takes for each against
// a bare reader of the same pty that only reads (the target) and one that
// feeds the panel's emulator in a tight loop, the frames the window shows
// meanwhile and the longest time the event loop went without a turn. Rounds
// interleave them; medians of five, each figure with the spread of its rounds.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/TerminalFloodBench
#include "BenchFigure.h"

#include "Features/Chat/Terminal/ShellTerminalView.h"
#include "Features/Chat/Terminal/TerminalScreen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickPaintedItem>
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
const char *const kYesFlood = "yes | head -c 4000000";
constexpr qsizetype kLogBytes = 20 * 1000 * 1000;

// Lines as a build prints them, each 69 characters and its line end, no two
// in a row alike.
QByteArray buildLog()
{
    static const char *const stages[] = {"Building CXX object", "Linking CXX shared library", "Generating moc for",
                                         "Automatic MOC for target"};
    QByteArray log;
    log.reserve(kLogBytes + 80);
    for (int line = 0; log.size() < kLogBytes; ++line) {
        QByteArray text = QByteArray("[") + QByteArray::number(line % 100).rightJustified(3, ' ') + "%] "
            + stages[line % 4] + " src/Features/Part" + QByteArray::number(line % 97) + "/File"
            + QByteArray::number(line) + ".cpp.o";
        log += text.leftJustified(69, '.', true) + '\n';
    }
    return log;
}

// The same output read as fast as the pty gives it, fed to the panel's
// screen or, without `emulate`, to nothing: what the pty alone allows.
double bareReaderMs(const char *flood, bool emulate)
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
        execl("/bin/sh", "sh", "-c", flood, static_cast<char *>(nullptr));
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
double screenFromMemoryMs(const QByteArray &flood)
{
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

PanelRun panelRun(const QString &workspace, const char *flood)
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
    view->typeText(QStringLiteral("%1; echo flood-do''ne\r").arg(QString::fromLatin1(flood)));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.floodMs = double(timer.nsecsElapsed()) / 1e6;
    return run;
}

// A plain painted item filling the window with a line of text per row, as
// the panel shows `seq`: what a resize costs a program that draws as much and
// keeps no terminal.
class BarePaintedItem : public QQuickPaintedItem
{
public:
    using QQuickPaintedItem::QQuickPaintedItem;
    void paint(QPainter *painter) override
    {
        painter->fillRect(QRectF(0, 0, width(), height()), Qt::white);
        const QFontMetricsF metrics(painter->font());
        int line = 0;
        for (qreal y = metrics.ascent(); y < height(); y += std::ceil(metrics.height()))
            painter->drawText(QPointF(6, y), QString::number(2000 + ++line));
    }
};

constexpr int kResizes = 120;

// Milliseconds per size drawn while the window takes a new size each frame,
// three sizes asked for per frame as a drag gives them; the item in the
// window follows it, as the panel follows its layout.
double resizeMsPerFrame(QQuickWindow &window, QQuickItem *item)
{
    window.resize(640, 400);
    item->setSize(window.size());
    window.show();
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    while (frames == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= kResizes; ++i) {
        const int seen = frames;
        for (int step = 0; step < 3; ++step) {
            window.resize(640 + (i * 3 + step) % 97 * 4, 400 + (i * 3 + step) % 61 * 4);
            item->setSize(window.size());
        }
        while (frames == seen)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return double(timer.nsecsElapsed()) / 1e6 / kResizes;
}

double panelResizeMs(const QString &workspace)
{
    QQuickWindow window;
    auto *view = new ShellTerminalView(window.contentItem());
    view->setSize(QSizeF(640, 400));
    view->setWorkspacePath(workspace);
    view->setActive(true);
    window.show();
    while (!view->session())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view->typeText(QStringLiteral("seq 1 3000\r"));
    return resizeMsPerFrame(window, view);
}

double bareResizeMs()
{
    QQuickWindow window;
    auto *item = new BarePaintedItem(window.contentItem());
    return resizeMsPerFrame(window, item);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QTemporaryDir workspace;
    qputenv("SHELL", "/bin/sh");

    const QString logPath = workspace.filePath(QStringLiteral("build.log"));
    QFile logFile(logPath);
    const QByteArray log = buildLog();
    if (!logFile.open(QIODevice::WriteOnly) || logFile.write(log) != log.size() || !logFile.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(logPath));
        return 1;
    }
    logFile.close();
    const QByteArray logFlood = "cat '" + QFile::encodeName(logPath) + "'";

    // What the pty hands over: its line ends as carriage return and line feed.
    const QByteArray yesBytes = QByteArray("y\r\n").repeated(2000000);
    const QByteArray logBytes = QByteArray(log).replace("\n", "\r\n");
    BenchFigure::Series logFromMemory, resizes;
    BenchFigure::Series vsReader, vsFeeder, fromMemory, frameMs, gaps, logVsReader, logVsFeeder, logFrameMs, logGaps;
    for (int i = 0; i < BenchFigure::rounds; ++i) {
        const double memoryMs = screenFromMemoryMs(yesBytes);
        const double bareMs = bareReaderMs(kYesFlood, true);
        const double ptyOnlyMs = bareReaderMs(kYesFlood, false);
        const PanelRun run = panelRun(workspace.path(), kYesFlood);
        vsReader.add(run.floodMs, ptyOnlyMs);
        vsFeeder.add(run.floodMs, bareMs);
        fromMemory.add(memoryMs, ptyOnlyMs);
        frameMs.add(run.frames > 0 ? run.floodMs / run.frames : run.floodMs);
        gaps.add(double(run.longestGapMs));

        const double logMemoryMs = screenFromMemoryMs(logBytes);
        const double logBareMs = bareReaderMs(logFlood.constData(), true);
        const double logPtyOnlyMs = bareReaderMs(logFlood.constData(), false);
        const PanelRun logRun = panelRun(workspace.path(), logFlood.constData());
        logFromMemory.add(logMemoryMs, logPtyOnlyMs);
        logVsReader.add(logRun.floodMs, logPtyOnlyMs);
        logVsFeeder.add(logRun.floodMs, logBareMs);
        logFrameMs.add(logRun.frames > 0 ? logRun.floodMs / logRun.frames : logRun.floodMs);
        logGaps.add(double(logRun.longestGapMs));

        resizes.add(panelResizeMs(workspace.path()), bareResizeMs());
    }
    BenchFigure::print("terminal panel taking a `yes` flood (vs bare pty reader without an emulator)", vsReader,
                       "<= 2x (>= 0.5x its throughput)");
    BenchFigure::print("terminal panel taking a `yes` flood (vs bare pty reader feeding the same screen)", vsFeeder, "-");
    BenchFigure::print("the panel's screen taking the same bytes from memory (vs bare pty reader without an emulator)",
                       fromMemory, "-");
    BenchFigure::print("mean frame interval during the flood", frameMs, "<= 33.3 ms (>= 30 frames/s)");
    BenchFigure::print("longest event loop gap during the flood", gaps, "<= 100 ms");
    BenchFigure::print("terminal panel taking 20 MB of 70-byte build-log lines (vs bare pty reader without an emulator)",
                       logVsReader, "<= 2x (>= 0.5x its throughput)");
    BenchFigure::print("terminal panel taking 20 MB of build-log lines (vs bare pty reader feeding the same screen)",
                       logVsFeeder, "-");
    BenchFigure::print("the panel's screen taking the build log from memory (vs bare pty reader without an emulator)",
                       logFromMemory, "-");
    BenchFigure::print("mean frame interval during the build-log flood", logFrameMs, "<= 33.3 ms (>= 30 frames/s)");
    BenchFigure::print("longest event loop gap during the build-log flood", logGaps, "<= 100 ms");
    BenchFigure::print("time per drawn window size with a shell in the panel, three sizes a frame (vs a bare painted item)",
                       resizes, "<= 1.5x");
    return 0;
}
