/*
 * Stores a message's text and signals changes after the new value is in place; hasContentChanged
 * fires only when the text turns from empty to non-empty or back.
 */
#include "Features/Chat/Markdown/MessageTextItem.h"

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
