/*
 * Holds three separate tables from a view's key to its text, scroll offset and selection, so one
 * key can have a value in each.
 */
#include "DesignSystem/State/ViewStateStore.h"

ViewStateStore::ViewStateStore(QObject *parent)
    : QObject(parent)
{
}

QString ViewStateStore::text(const QString &key) const { return m_texts.value(key); }

void ViewStateStore::setText(const QString &key, const QString &text)
{
    // A missing key already reads as empty text, so clearing a field removes its entry instead of
    // storing a blank.
    if (text.isEmpty())
        m_texts.remove(key);
    else
        m_texts.insert(key, text);
}

qreal ViewStateStore::scrollOffset(const QString &key) const { return m_scrollOffsets.value(key, 0); }

void ViewStateStore::setScrollOffset(const QString &key, qreal offset) { m_scrollOffsets.insert(key, offset); }

QString ViewStateStore::selection(const QString &key) const { return m_selections.value(key); }

void ViewStateStore::setSelection(const QString &key, const QString &selection)
{
    if (selection.isEmpty())
        m_selections.remove(key);
    else
        m_selections.insert(key, selection);
}
