#pragma once

#include "Features/FileEditor/Editor/FindMatch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class SyntaxHighlighter;

// The code editor's text work beside its TextArea: colours the document a
// moment after it changes (on a worker, not at all for very large texts),
// counts the caret's line and column, finds text, and gives the document's
// text back with plain line feeds.
class CodeEditorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString fileExtension READ fileExtension WRITE setFileExtension NOTIFY fileExtensionChanged)
    Q_PROPERTY(bool isDark READ isDark WRITE setDark NOTIFY isDarkChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY caretChanged)
    Q_PROPERTY(int caretLine READ caretLine NOTIFY caretChanged)
    Q_PROPERTY(int caretColumn READ caretColumn NOTIFY caretChanged)
    // True while the colours lag behind the text.
    Q_PROPERTY(bool isColouring READ isColouring NOTIFY isColouringChanged)
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)

public:
    explicit CodeEditorController(QObject *parent = nullptr);

    // Texts longer than this many UTF-16 units are not coloured.
    static constexpr int maxColouredLength = 2 * 1024 * 1024;
    static constexpr std::chrono::milliseconds colouringDelay{150};

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    QString fileExtension() const { return m_fileExtension; }
    void setFileExtension(const QString &extension);
    bool isDark() const { return m_isDark; }
    void setDark(bool dark);
    int cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(int position);
    int caretLine() const { return m_caretLine; }
    int caretColumn() const { return m_caretColumn; }
    bool isColouring() const { return m_isColouring; }
    static QString monospaceFamily();

    // The text as the file holds it between line ends: paragraph breaks as
    // line feeds, every other character (no-break spaces too) as typed.
    Q_INVOKABLE QString documentText() const;
    // The next match after `from` (or before it, backwards), wrapping round
    // the document; case-blind.
    Q_INVOKABLE FindMatch find(const QString &needle, int from, bool backward) const;

Q_SIGNALS:
    void documentChanged();
    void fileExtensionChanged();
    void isDarkChanged();
    void caretChanged();
    void isColouringChanged();

private:
    QTextDocument *textDocument() const;
    void scheduleColouring();
    QCoro::Task<> colour();
    void setColouring(bool colouring);
    void updateCaret();

    QPointer<QQuickTextDocument> m_document;
    QPointer<SyntaxHighlighter> m_highlighter;
    QString m_fileExtension;
    bool m_isDark = false;
    int m_cursorPosition = 0;
    int m_caretLine = 1;
    int m_caretColumn = 1;
    bool m_isColouring = false;
    bool m_isOverColouringLimit = false;
    quint64 m_revision = 0;
    QTimer m_colouringTimer;
};
