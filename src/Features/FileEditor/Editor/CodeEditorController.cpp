/*
 * Connects a text document to its syntax colours, caret position and search. An edit reported by
 * the highlighter raises m_revision, restarts the colouring timer and recounts the caret. When the
 * timer fires, colour() copies the text, builds a paint map on a worker thread and applies it only
 * if the revision is still the same. A document has to be set before colouring, search or caret
 * counting do anything; until then those methods return early.
 */
#include "Features/FileEditor/Editor/CodeEditorController.h"

#include "Features/FileEditor/Editor/CaretPosition.h"
#include "Features/FileEditor/Syntax/SyntaxHighlighter.h"
#include "Features/FileEditor/Syntax/SyntaxPaintMap.h"

#include <QCoro/QCoroFuture>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>

CodeEditorController::CodeEditorController(QObject *parent)
    : QObject(parent)
{
    // Starting it again while it runs begins the wait anew: edits at 0 and 100 ms lead to one run
    // at 250 ms.
    m_colouringTimer.setSingleShot(true);
    m_colouringTimer.setInterval(colouringDelay);
    connect(&m_colouringTimer, &QTimer::timeout, this, [this] { colour(); });
}

QTextDocument *CodeEditorController::textDocument() const
{
    return m_document ? m_document->textDocument() : nullptr;
}

void CodeEditorController::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    // Deleting the highlighter also clears its QPointer, so when the new document is null the
    // checks on m_highlighter stop any further colouring.
    delete m_highlighter;
    m_document = document;
    if (QTextDocument *text = textDocument()) {
        m_highlighter = new SyntaxHighlighter(text);
        m_highlighter->setDark(m_isDark);
        connect(m_highlighter, &SyntaxHighlighter::textEdited, this, [this] {
            ++m_revision;
            scheduleColouring();
            updateCaret();
        });
        scheduleColouring();
    }
    Q_EMIT documentChanged();
}

void CodeEditorController::setFileExtension(const QString &extension)
{
    if (m_fileExtension == extension)
        return;
    m_fileExtension = extension;
    // Makes a paint map still being built for the former extension count as outdated.
    ++m_revision;
    scheduleColouring();
    Q_EMIT fileExtensionChanged();
}

void CodeEditorController::setDark(bool dark)
{
    if (m_isDark == dark)
        return;
    m_isDark = dark;
    // There is no highlighter before a document is set; setDocument() hands the stored value to a
    // new one.
    if (m_highlighter)
        m_highlighter->setDark(dark);
    Q_EMIT isDarkChanged();
}

void CodeEditorController::setCursorPosition(int position)
{
    if (m_cursorPosition == position)
        return;
    m_cursorPosition = position;
    updateCaret();
}

void CodeEditorController::updateCaret()
{
    const QTextDocument *text = textDocument();
    if (!text)
        return;
    // Blocks are the document's lines; within one, only a line separator restarts the column.
    const QTextBlock block = text->findBlock(m_cursorPosition);
    // A position outside the document keeps the last line and column; the next edit or cursor move
    // counts again.
    if (!block.isValid())
        return;
    const CaretPosition inBlock = CaretPosition::at(block.text(), m_cursorPosition - block.position());
    const int line = block.blockNumber() + int(inBlock.line);
    const int column = int(inBlock.column);
    if (line == m_caretLine && column == m_caretColumn)
        return;
    m_caretLine = line;
    m_caretColumn = column;
    Q_EMIT caretChanged();
}

QString CodeEditorController::monospaceFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString CodeEditorController::documentText() const
{
    const QTextDocument *text = textDocument();
    if (!text)
        return {};
    QString raw = text->toRawText();
    // Raw text marks block ends with U+2029. One unit replaces one unit, so offsets in the result
    // still match positions in the document.
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

FindMatch CodeEditorController::find(const QString &needle, int from, bool backward) const
{
    const QTextDocument *text = textDocument();
    if (!text || needle.isEmpty())
        return {};
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = text->find(needle, from, flags);
    if (found.isNull()) {
        // The cursor's constructor wants a non-const document, but this cursor only marks where
        // the second search starts and edits nothing.
        QTextCursor wrapped(const_cast<QTextDocument *>(text));
        wrapped.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = text->find(needle, wrapped, flags);
    }
    if (found.isNull())
        return {};
    return {true, found.selectionStart(), found.selectionEnd()};
}

void CodeEditorController::scheduleColouring()
{
    if (!m_highlighter)
        return;
    // Raised at once and not when the timer fires, so the waiting time also counts as lagging
    // colours.
    setColouring(true);
    m_colouringTimer.start();
}

QCoro::Task<> CodeEditorController::colour()
{
    // The controller may be destroyed while the worker runs. After the wait this pointer has to be
    // tested before any member is touched.
    QPointer<CodeEditorController> self(this);
    const QTextDocument *text = textDocument();
    if (!text || !m_highlighter)
        co_return;
    const quint64 revision = m_revision;
    if (text->characterCount() > maxColouredLength) {
        // The old colours are cleared only on passing the limit; further edits to a text that
        // stays too long skip this step.
        if (!m_isOverColouringLimit)
            m_highlighter->setPaintMap({});
        m_isOverColouringLimit = true;
        setColouring(false);
        co_return;
    }
    m_isOverColouringLimit = false;
    // Named, not made inside the co_await expression: GCC 12 frees the
    // captures of such a temporary lambda a second time.
    const auto build = [source = documentText(), extension = m_fileExtension] {
        // Works on copies of the text and extension, so the worker thread never reads the live
        // document.
        return SyntaxPaintMap::build(source, extension);
    };
    QFuture<SyntaxPaintMap> building = QtConcurrent::run(build);
    const SyntaxPaintMap map = co_await building;
    // A newer edit has its own colouring on the way.
    if (!self || !m_highlighter || revision != m_revision)
        co_return;
    m_highlighter->setPaintMap(map);
    setColouring(false);
}

void CodeEditorController::setColouring(bool colouring)
{
    if (m_isColouring == colouring)
        return;
    m_isColouring = colouring;
    Q_EMIT isColouringChanged();
}
