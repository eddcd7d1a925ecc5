#pragma once

#include "ShellLaunchPlan.h"
#include "TerminalScreen.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include <sys/types.h>
#include <vterm.h>

class QSocketNotifier;
class TerminalOutputReader;

// One cell as the view draws it. Colours are unset where the terminal's
// default foreground or background applies.
struct TerminalCell
{
    QString text;
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    int width = 1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool reverse = false;
};

// A shell on a pseudo-terminal, libvterm's state machine writing into our
// screen and scrollback (TerminalScreen), the terminal read on a thread of
// its own (TerminalOutputReader). Lines are numbered from the top of the screen: 0..rows-1 are on
// screen, -1 is the newest scrollback line, -scrollbackCount() the oldest.
// Destroying the session hangs up the shell and reaps it.
class TerminalSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int scrollbackLimit = 5000;

    explicit TerminalSession(int rows, int cols, QObject *parent = nullptr);
    ~TerminalSession() override;

    std::expected<void, QString> start(const ShellLaunchPlan &plan);
    bool isRunning() const { return m_masterFd >= 0 && !m_childExited; }
    pid_t processId() const { return m_pid; }

    int rows() const { return m_screen->rows(); }
    int cols() const { return m_screen->cols(); }
    void resize(int rows, int cols);

    int scrollbackCount() const { return int(m_screen->scrollback().size()); }
    TerminalCell cellAt(int line, int col) const;
    // The cell as the screen keeps it, or null past the line's end; valid
    // until the screen next changes.
    const VTermScreenCell *rawCell(int line, int col) const;
    QString lineText(int line) const;
    // The line's cells from this column on draw as the empty screen does:
    // plain blanks in the default colours, not in reverse video.
    int drawnColumns(int line) const;
    QString textBetween(int startLine, int startCol, int endLine, int endCol) const;
    int cursorRow() const { return m_screen->cursorRow(); }
    int cursorCol() const { return m_screen->cursorCol(); }
    bool cursorVisible() const { return m_screen->cursorVisible(); }
    // Screen rows changed since the last call, for drawing only those.
    TerminalScreen::Damage takeDamage() { return m_screen->takeDamage(); }

    void sendText(const QString &text, VTermModifier modifiers = VTERM_MOD_NONE);
    void sendKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void paste(const QString &text);
    // Mouse events go to the program only while it asks for them: presses
    // and releases, drags too, or every motion.
    int mouseMode() const { return m_screen->mouseMode(); }
    void sendMouseMove(int row, int col, VTermModifier modifiers = VTERM_MOD_NONE);
    // Buttons 1 to 3 are left, middle, right; 4 and 5 the wheel up and down.
    void sendMouseButton(int button, bool pressed, VTermModifier modifiers = VTERM_MOD_NONE);
    // Writes a line of ours onto the screen, as when no shell could start.
    void showNotice(const QString &text);

signals:
    void contentChanged();
    void finished();

private:
    static void onOutput(const char *bytes, size_t length, void *user);

    void scheduleFeed();
    void feedEmulator();
    void flushPending();
    void handleHangUp();
    void applyWindowSize();
    TerminalCell toCell(VTermScreenCell cell) const;

    std::unique_ptr<VTerm, void (*)(VTerm *)> m_vterm;
    std::unique_ptr<TerminalScreen> m_screen;

    int m_masterFd = -1;
    pid_t m_pid = -1;
    bool m_childExited = false;
    bool m_reaped = false;
    QByteArray m_pendingOutput;
    // Reads the terminal on a thread of its own; everything else here is
    // this object's thread's.
    std::unique_ptr<TerminalOutputReader> m_reader;
    bool m_feedScheduled = false;
    QSocketNotifier *m_writeNotifier = nullptr;
};
