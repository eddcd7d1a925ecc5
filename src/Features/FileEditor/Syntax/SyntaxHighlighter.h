#pragma once

#include "Features/FileEditor/Syntax/SyntaxPaintMap.h"

#include <QSyntaxHighlighter>

// Paints each block of the editor's document with its slice of the
// whole-document paint map. The map is built elsewhere (on a worker); between
// an edit and the next map, the map is spliced so that colours stay on their
// characters. Formats live in the layout only: the text and its undo history
// are untouched.
class SyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit SyntaxHighlighter(QTextDocument *document);
    ~SyntaxHighlighter() override;

    void setDark(bool dark);
    // Repaints only the blocks whose colours changed.
    void setPaintMap(SyntaxPaintMap map);
    const SyntaxPaintMap &paintMap() const { return m_map; }

Q_SIGNALS:
    // The document's text changed (after the colours moved with it).
    void textEdited();

protected:
    void highlightBlock(const QString &text) override;

private:
    void repaintRange(qsizetype start, qsizetype end);
    void takeChange(int position, int removed, int added);
    void takeChanged();

    SyntaxPaintMap m_map;
    bool m_dark = false;
    bool m_isChangeReported = false;
    QMetaObject::Connection m_changeConnection;
    QMetaObject::Connection m_changedConnection;
};
