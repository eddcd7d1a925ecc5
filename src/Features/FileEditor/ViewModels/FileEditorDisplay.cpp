/*
 * Keeps the display state and signals real changes only, so bindings are not refreshed for
 * nothing.
 */
#include "Features/FileEditor/ViewModels/FileEditorDisplay.h"

void FileEditorDisplay::requestFind()
{
    // A counter, not a flag: a repeated request still changes the value.
    ++m_findRequestToken;
    Q_EMIT findRequestTokenChanged();
}

void FileEditorDisplay::setFontSize(int size)
{
    // Refused, not clamped: at 28, increaseFont asks for 29 and nothing happens.
    if (size < minFontSize || size > maxFontSize || size == m_fontSize)
        return;
    m_fontSize = size;
    Q_EMIT fontSizeChanged();
}

void FileEditorDisplay::decreaseFont()
{
    setFontSize(m_fontSize - 1);
}

void FileEditorDisplay::increaseFont()
{
    setFontSize(m_fontSize + 1);
}

void FileEditorDisplay::toggleWordWrap()
{
    m_wordWrap = !m_wordWrap;
    Q_EMIT wordWrapChanged();
}

void FileEditorDisplay::setCursor(int line, int column)
{
    if (m_cursorLine == line && m_cursorColumn == column)
        return;
    m_cursorLine = line;
    m_cursorColumn = column;
    Q_EMIT cursorChanged();
}
