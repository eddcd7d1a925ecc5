#pragma once

#include "TerminalSession.h"
#include "TerminalSessionHost.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Draws a shell's terminal and feeds it the keyboard. The shell starts the
// first time the view is active and laid out, in `workspacePath` as it was
// then, and ends when the view turns inactive. It belongs to `host`: a view
// made over a host that runs a shell takes that shell up, and a view going
// away leaves it running. Without a host given the view keeps its own, and
// the shell ends with the view.
class ShellTerminalView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TerminalSessionHost *host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString workspacePath READ workspacePath WRITE setWorkspacePath NOTIFY workspacePathChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY appearanceChanged)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor cursorColor READ cursorColor WRITE setCursorColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal contentPadding READ contentPadding WRITE setContentPadding NOTIFY appearanceChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    explicit ShellTerminalView(QQuickItem *parent = nullptr);

    TerminalSessionHost *host() const { return m_host; }
    void setHost(TerminalSessionHost *host);
    QString workspacePath() const { return m_workspacePath; }
    void setWorkspacePath(const QString &path);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor foregroundColor() const { return m_foreground; }
    void setForegroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    QColor cursorColor() const { return m_cursor; }
    void setCursorColor(const QColor &color);
    QColor selectionColor() const { return m_selection; }
    void setSelectionColor(const QColor &color);
    qreal contentPadding() const { return m_padding; }
    void setContentPadding(qreal padding);
    bool isRunning() const { return m_session && m_session->isRunning(); }

    TerminalSession *session() const { return m_session; }
    // Types into the shell as if from the keyboard.
    Q_INVOKABLE void typeText(const QString &text);
    Q_INVOKABLE void copySelection() const;
    Q_INVOKABLE void pasteClipboard();

    void paint(QPainter *painter) override;

signals:
    void hostChanged();
    void workspacePathChanged();
    void activeChanged();
    void appearanceChanged();
    void runningChanged();

protected:
    bool event(QEvent *event) override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void repaintAll();
    void repaintRows(const QRect &rows);

    struct CellPosition
    {
        int line = 0;
        int col = 0;
        friend auto operator<=>(const CellPosition &, const CellPosition &) = default;
    };

    // Neighbouring cells drawn alike, painted with one fill and one text.
    struct CellRun
    {
        int col = 0;
        int width = 1;
        QString text;
        QColor foreground;
        std::optional<QColor> background;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool joins(const CellRun &next) const;
    };

    static bool textStaysOnGrid(const QFont &font, qreal cellWidth);
    void drawWithMarks(QPainter *painter, const CellRun &run, QPointF baseline) const;
    CellRun runOf(const TerminalCell &cell, int line, int col) const;
    QList<CellRun> rowRuns(int line, bool fixedPitch) const;
    void measureFont();
    QSizeF cellSize() const;
    QSize gridSize() const;
    CellPosition cellAt(QPointF point) const;
    bool isSelected(int line, int col) const;
    bool selectionTouches(int line) const;
    void startSession();
    void attachSession(TerminalSession *session);
    void detachSession();
    void endSession();
    void fitSessionToSize();
    void onContentChanged();
    void scrollBy(int lines);
    void afterInput();
    bool handleShortcut(const QKeyEvent *event);
    bool mouseGoesToProgram(Qt::KeyboardModifiers modifiers) const;
    void sendMouseMove(QPointF point, Qt::KeyboardModifiers modifiers);

    TerminalSessionHost *m_ownHost;
    QPointer<TerminalSessionHost> m_host;
    QString m_workspacePath;
    bool m_active = false;
    QFont m_font;
    // Of m_font, kept by measureFont.
    QFont m_cellFont;
    QSizeF m_cellSize;
    qreal m_ascent = 0;
    bool m_textStaysOnGrid = false;
    QColor m_foreground;
    QColor m_background;
    QColor m_cursor;
    QColor m_selection;
    qreal m_padding = 6;
    QPointer<TerminalSession> m_session;
    int m_scrollOffset = 0;
    int m_knownScrollback = 0;
    std::optional<CellPosition> m_selectionAnchor;
    std::optional<CellPosition> m_selectionEnd;
    // The press that started the current drag went to the program.
    bool m_mouseToProgram = false;
    bool m_repaintAllPending = false;
};
