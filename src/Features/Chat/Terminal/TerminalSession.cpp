/*
 * Runs a shell on a pseudo-terminal and carries bytes both ways between it and the emulator. Shell
 * output travels from the reader thread through `scheduleFeed` and `feedEmulator` into the screen,
 * in short turns on the session's own thread. Keys, pastes, mouse events and the emulator's
 * replies meet in `onOutput`, which queues them in `m_pendingOutput` for `flushPending` to write.
 * The cell and text methods read screen and scrollback through one line numbering. A hang-up is
 * handled only once the output read before it has been drawn.
 */
#include "TerminalSession.h"

#include "TerminalOutputReader.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A flood of output (`yes`, a large file) is taken in bounded turns so the
// window keeps taking input and painting between them: the reader thread
// keeps at most a buffer's worth read ahead, and it goes to the emulator in
// pieces until the turn's time is spent. A scroll costs the screen one row,
// so pieces can be large.
constexpr qsizetype kReadAheadBytes = 1024 * 1024;
constexpr qsizetype kFeedPieceBytes = 32 * 1024;
constexpr std::chrono::milliseconds kFeedTurn{10};

// The shell gets a moment to leave cleanly after its hang-up; one that
// ignores it is killed. Runs off the main thread so closing never waits.
void reapInBackground(pid_t pid)
{
    std::thread([pid] {
        using namespace std::chrono_literals;
        // 100 tries 20 ms apart give the shell about two seconds. A `waitpid` result of 0 means it
        // still runs; the pid or an error both end the wait.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (waitpid(pid, nullptr, WNOHANG) != 0)
                return;
            std::this_thread::sleep_for(20ms);
        }
        kill(pid, SIGKILL);
        // SIGKILL cannot be ignored, so this blocking wait collects the child and leaves no
        // zombie.
        waitpid(pid, nullptr, 0);
    }).detach();
}

std::vector<QByteArray> toBytes(const QStringList &texts)
{
    std::vector<QByteArray> bytes;
    for (const QString &text : texts)
        bytes.push_back(text.toLocal8Bit());
    return bytes;
}

// The pointers lead into `bytes`, which must outlive them and stay unchanged. The closing null is
// how `execve` finds the end of the list.
std::vector<char *> toPointers(std::vector<QByteArray> &bytes)
{
    std::vector<char *> pointers;
    for (QByteArray &entry : bytes)
        pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void execShell(char *const argv[], char *const envp[], const char *workingDirectory,
                            const QByteArray &failureMessage)
{
    // A blocked or ignored signal stays so across `execve`, so both are undone here; otherwise the
    // shell and its jobs could miss Ctrl+C or a hang-up.
    sigset_t empty;
    sigemptyset(&empty);
    sigprocmask(SIG_SETMASK, &empty, nullptr);
    for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
        ::signal(signal, SIG_DFL);
    // Descriptors 0 to 2 are the pseudo-terminal by now; what the program had open above them must
    // not leak into the shell.
    close_range(3, ~0U, 0);
    if (chdir(workingDirectory) != 0) {
        // The folder vanished after it was chosen: stay where we are.
    }
    execve(argv[0], argv, envp);
    // Reached only when `execve` failed. The message goes out through the pseudo-terminal, so it
    // shows up on the screen like shell output.
    const ssize_t written = ::write(STDOUT_FILENO, failureMessage.constData(), size_t(failureMessage.size()));
    (void)written;
    // `_exit` skips the exit handlers and stdio buffers copied from the parent, which are not the
    // child's to run or flush.
    _exit(127);
}

} // namespace

TerminalSession::TerminalSession(int rows, int cols, QObject *parent)
    : QObject(parent)
    , m_vterm(vterm_new(std::max(rows, 1), std::max(cols, 1)), vterm_free)
{
    vterm_set_utf8(m_vterm.get(), 1);
    vterm_output_set_callback(m_vterm.get(), &TerminalSession::onOutput, this);
    m_screen = std::make_unique<TerminalScreen>(m_vterm.get(), scrollbackLimit);
    m_screen->setReplySink(&TerminalSession::onOutput, this);
}

TerminalSession::~TerminalSession()
{
    // The reader and the notifier both use the master descriptor, so they go before it is closed.
    m_reader.reset();
    delete m_writeNotifier;
    // A pid already collected may belong to another process, so it must not be signalled again.
    if (m_pid > 0 && !m_reaped) {
        kill(m_pid, SIGHUP);
        reapInBackground(m_pid);
    }
    if (m_masterFd >= 0)
        ::close(m_masterFd);
}

std::expected<void, QString> TerminalSession::start(const ShellLaunchPlan &plan)
{
    // `m_pid` is never cleared, so a session starts one shell in its life; after a failed
    // `forkpty` it is still -1 and `start` may be tried again.
    if (m_pid > 0)
        return std::unexpected(QStringLiteral("The terminal already runs a shell."));

    // Everything the child needs is allocated before the fork, because allocating between fork and
    // exec could hang on a lock another thread held.
    std::vector<QByteArray> argvBytes = toBytes({plan.executable});
    std::vector<QByteArray> envBytes = toBytes(plan.environment);
    std::vector<char *> argv = toPointers(argvBytes);
    std::vector<char *> envp = toPointers(envBytes);
    const QByteArray workingDirectory = QFile::encodeName(plan.workingDirectory);
    const QByteArray failureMessage = "Cannot start " + QFile::encodeName(plan.executable) + "\r\n";

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows());
    size.ws_col = static_cast<unsigned short>(cols());
    int masterFd = -1;
    const pid_t pid = forkpty(&masterFd, nullptr, nullptr, &size);
    if (pid < 0)
        return std::unexpected(QStringLiteral("Cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    if (pid == 0)
        execShell(argv.data(), envp.data(), workingDirectory.constData(), failureMessage);

    m_pid = pid;
    m_masterFd = masterFd;
    // With a non-blocking descriptor a full terminal buffer gives EAGAIN in `flushPending` instead
    // of freezing this thread.
    fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    fcntl(masterFd, F_SETFD, FD_CLOEXEC);
    termios modes{};
    if (tcgetattr(masterFd, &modes) == 0) {
        // Lets the kernel's line editing erase a whole UTF-8 character, not just its last byte.
        modes.c_iflag |= IUTF8;
        tcsetattr(masterFd, TCSANOW, &modes);
    }
    // The reader only posts to this thread; it is joined before the session goes.
    m_reader = std::make_unique<TerminalOutputReader>(masterFd, kReadAheadBytes, [this] {
        QMetaObject::invokeMethod(this, &TerminalSession::scheduleFeed, Qt::QueuedConnection);
    });
    m_writeNotifier = new QSocketNotifier(masterFd, QSocketNotifier::Write, this);
    // The terminal is nearly always writable, so the notifier would fire without pause;
    // `flushPending` turns it on only while a write is stalled.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TerminalSession::flushPending);
    // Sends what `onOutput` queued while there was no descriptor yet.
    flushPending();
    return {};
}

void TerminalSession::resize(int rows, int cols)
{
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);
    if (rows == this->rows() && cols == this->cols())
        return;
    // The screen comes first, since `applyWindowSize` reads the new size back from it.
    m_screen->resize(rows, cols);
    applyWindowSize();
    emit contentChanged();
}

// The kernel tells the shell's foreground job through SIGWINCH.
void TerminalSession::applyWindowSize()
{
    if (m_masterFd < 0)
        return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows());
    size.ws_col = static_cast<unsigned short>(cols());
    ioctl(m_masterFd, TIOCSWINSZ, &size);
}

const VTermScreenCell *TerminalSession::rawCell(int line, int col) const
{
    if (col < 0 || col >= cols())
        return nullptr;
    if (line >= 0)
        return line < rows() ? &m_screen->cell(line, col) : nullptr;
    // With 3 scrollback lines, -1 gives index 2, -3 gives index 0, and -4 gives -1, which is past
    // the oldest line.
    const int index = scrollbackCount() + line;
    const auto &scrollback = m_screen->scrollback();
    // Scrollback lines are stored without their blank end, so a column inside the screen can still
    // lie beyond the line.
    if (index < 0 || col >= int(scrollback[size_t(index)].size()))
        return nullptr;
    return &scrollback[size_t(index)][size_t(col)];
}

TerminalCell TerminalSession::cellAt(int line, int col) const
{
    const VTermScreenCell *raw = rawCell(line, col);
    return raw ? toCell(*raw) : TerminalCell{};
}

// Takes the cell by value because the colour conversion below overwrites it in place.
TerminalCell TerminalSession::toCell(VTermScreenCell cell) const
{
    TerminalCell result;
    if (cell.chars[0] == TerminalScreen::continuationCell) {
        // Width 0 marks the right half of a wide character; `textBetween` skips it so the
        // character is not followed by a false space.
        result.width = 0;
        return result;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        const char32_t codePoint = cell.chars[i];
        // Values past the last Unicode code point, 0x10FFFF, are dropped.
        if (codePoint < 0x110000)
            result.text += QString::fromUcs4(&codePoint, 1);
    }
    result.width = std::max<int>(cell.width, 1);
    const VTermState *state = vterm_obtain_state(m_vterm.get());
    if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
        vterm_state_convert_color_to_rgb(state, &cell.fg);
        result.foreground = QColor(cell.fg.rgb.red, cell.fg.rgb.green, cell.fg.rgb.blue);
    }
    if (!VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
        vterm_state_convert_color_to_rgb(state, &cell.bg);
        result.background = QColor(cell.bg.rgb.red, cell.bg.rgb.green, cell.bg.rgb.blue);
    }
    result.bold = cell.attrs.bold;
    result.italic = cell.attrs.italic;
    result.underline = cell.attrs.underline != VTERM_UNDERLINE_OFF;
    // The two reversals cancel: a reversed cell on a reversed screen draws as normal.
    result.reverse = bool(cell.attrs.reverse) != m_screen->reverseVideo();
    return result;
}

int TerminalSession::drawnColumns(int line) const
{
    // In reverse video even plain blanks differ from the empty screen, so the whole width has to
    // be drawn.
    if (m_screen->reverseVideo())
        return cols();
    if (line >= 0)
        return line < rows() ? std::min(m_screen->usedEnd(line), cols()) : 0;
    const int index = scrollbackCount() + line;
    // A line saved while the screen was wider can be longer than the present width.
    return index < 0 ? 0 : std::min(int(m_screen->scrollback()[size_t(index)].size()), cols());
}

QString TerminalSession::lineText(int line) const
{
    return textBetween(line, 0, line, cols());
}

QString TerminalSession::textBetween(int startLine, int startCol, int endLine, int endCol) const
{
    QStringList lines;
    for (int line = startLine; line <= endLine; ++line) {
        const int from = line == startLine ? startCol : 0;
        const int to = line == endLine ? std::min(endCol, cols()) : cols();
        QString text;
        for (int col = from; col < to; ++col) {
            const TerminalCell cell = cellAt(line, col);
            if (cell.width == 0)
                continue;
            text += cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
        }
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

void TerminalSession::sendText(const QString &text, VTermModifier modifiers)
{
    // Goes by code point, so a character stored as a surrogate pair is sent as one key.
    for (const char32_t codePoint : text.toUcs4())
        vterm_keyboard_unichar(m_vterm.get(), codePoint, modifiers);
}

void TerminalSession::sendKey(VTermKey key, VTermModifier modifiers)
{
    vterm_keyboard_key(m_vterm.get(), key, modifiers);
}

// Pasted line ends go in as Return, wrapped in bracketed-paste marks when
// the program asked for them.
void TerminalSession::paste(const QString &text)
{
    QString normalized = text;
    // The pairs are replaced first; the other way round, "\r\n" would become two Returns.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    vterm_keyboard_start_paste(m_vterm.get());
    sendText(normalized);
    vterm_keyboard_end_paste(m_vterm.get());
}

void TerminalSession::sendMouseMove(int row, int col, VTermModifier modifiers)
{
    vterm_mouse_move(m_vterm.get(), std::clamp(row, 0, rows() - 1), std::clamp(col, 0, cols() - 1), modifiers);
}

// libvterm reports the button at the position last given to `sendMouseMove`, so that call has to
// come first.
void TerminalSession::sendMouseButton(int button, bool pressed, VTermModifier modifiers)
{
    vterm_mouse_button(m_vterm.get(), button, pressed, modifiers);
}

void TerminalSession::showNotice(const QString &text)
{
    // This text bypasses the kernel's terminal, which would turn a line feed into both, so the
    // carriage return is written out.
    const QByteArray bytes = text.toUtf8() + "\r\n";
    m_screen->write(bytes);
    emit contentChanged();
}

// One turn of feeding waits at a time, posted from this thread: turns run
// straight from the reader's wakes left frames and timers waiting up to
// 200 ms in a flood.
void TerminalSession::scheduleFeed()
{
    if (std::exchange(m_feedScheduled, true))
        return;
    QMetaObject::invokeMethod(this, &TerminalSession::feedEmulator, Qt::QueuedConnection);
}

// What was read goes to the screen until the turn's time is spent; the rest
// goes on in the next turn, after the window had its own.
void TerminalSession::feedEmulator()
{
    // Cleared first, so that the call at the end can queue another turn.
    m_feedScheduled = false;
    if (!m_reader)
        return;
    m_reader->rearm();
    const auto turnEnd = std::chrono::steady_clock::now() + kFeedTurn;
    bool fed = false;
    // The clock is read between pieces, so a turn can run past 10 ms by the piece in hand.
    while (std::chrono::steady_clock::now() < turnEnd) {
        const QByteArray piece = m_reader->take(kFeedPieceBytes);
        if (piece.isEmpty())
            break;
        m_screen->write(piece);
        fed = true;
    }
    if (fed)
        emit contentChanged();
    // Remaining output is checked before the end of the stream, so the shell's last lines are
    // drawn before `finished` goes out.
    if (m_reader->hasOutput())
        scheduleFeed();
    else if (m_reader->isFinished())
        handleHangUp();
}

void TerminalSession::flushPending()
{
    while (!m_pendingOutput.isEmpty() && m_masterFd >= 0 && !m_childExited) {
        const ssize_t count = ::write(m_masterFd, m_pendingOutput.constData(), size_t(m_pendingOutput.size()));
        if (count > 0) {
            // A write may take only part: of 10 bytes with 4 written, 6 stay at the front for the
            // next round.
            m_pendingOutput.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        // Other errors will not pass by waiting, so the queue is dropped, which also ends the
        // loop.
        m_pendingOutput.clear();
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

// The shell closed its side of the terminal: it exited, or is about to.
void TerminalSession::handleHangUp()
{
    m_reader.reset();
    m_writeNotifier->setEnabled(false);
    m_pendingOutput.clear();
    m_childExited = true;
    // The shell may not have exited yet. Then `m_reaped` stays false and the destructor hangs it
    // up and collects it.
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        m_reaped = true;
    emit finished();
}

void TerminalSession::onOutput(const char *bytes, size_t length, void *user)
{
    auto *self = static_cast<TerminalSession *>(user);
    // New bytes join the end of the queue even when a write is possible, which keeps them behind
    // older bytes still waiting.
    self->m_pendingOutput.append(bytes, qsizetype(length));
    if (self->m_masterFd >= 0)
        self->flushPending();
}
