/*
 * Stores a message's text on an item and can mirror another item's text by listening for its
 * changes.
 */
#include "Features/Chat/AnswerRendering/MessageTextItem.h"

MessageTextItem::MessageTextItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QString MessageTextItem::content() const
{
    return m_content;
}

void MessageTextItem::setContent(const QString &content)
{
    if (m_content == content)
        return;
    // Read before the assignment, so hasContentChanged fires only when the text turns from empty
    // to filled or back, not on each delta.
    const bool had = hasContent();
    m_content = content;
    Q_EMIT contentChanged();
    if (had != hasContent())
        Q_EMIT hasContentChanged();
}

bool MessageTextItem::hasContent() const
{
    return !m_content.isEmpty();
}

MessageTextItem *MessageTextItem::textSource() const
{
    return m_textSource;
}

void MessageTextItem::setTextSource(MessageTextItem *source)
{
    if (m_textSource == source)
        return;
    // Drops the former source first; a null source then ends the following but keeps the last text
    // taken.
    disconnect(m_sourceConnection);
    m_textSource = source;
    if (source) {
        m_sourceConnection = connect(source, &MessageTextItem::contentChanged, this, &MessageTextItem::takeSourceText);
        takeSourceText();
    }
    Q_EMIT textSourceChanged();
}

void MessageTextItem::takeSourceText()
{
    if (m_textSource)
        setContent(m_textSource->content());
}
