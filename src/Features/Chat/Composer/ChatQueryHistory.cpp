/*
 * Keeps submitted texts in a bounded list and steps one index through it, older or newer, on
 * request. The list goes through QSettings by load and save. The index is not stored, so a loaded
 * history starts outside browsing.
 */
#include "Features/Chat/Composer/ChatQueryHistory.h"

#include <QSettings>

#include <algorithm>

ChatQueryHistory::ChatQueryHistory(QStringList entries)
    : m_entries(std::move(entries))
{
}

ChatQueryHistory ChatQueryHistory::load(const QSettings &settings)
{
    return ChatQueryHistory(settings.value(QLatin1String(key)).toStringList());
}

void ChatQueryHistory::save(QSettings &settings) const
{
    settings.setValue(QLatin1String(key), m_entries);
}

void ChatQueryHistory::record(const QString &text)
{
    // Removing before appending moves a repeated text to the end instead of listing it twice.
    m_entries.removeOne(text);
    m_entries.append(text);
    if (m_entries.size() > limit)
        m_entries.removeFirst();
}

std::optional<QString> ChatQueryHistory::recallOlder(const QString &composerText)
{
    // While browsing, the composer text is ignored, as it is usually a recalled entry itself.
    if ((!composerText.isEmpty() && !isBrowsing()) || m_entries.isEmpty())
        return std::nullopt;
    // With three entries, repeated calls give positions 2, 1, 0 and then 0 again.
    if (!isBrowsing())
        m_index = int(m_entries.size()) - 1;
    else if (m_index > 0)
        --m_index;
    m_index = std::min(m_index, int(m_entries.size()) - 1);
    return m_entries.at(m_index);
}

std::optional<QString> ChatQueryHistory::recallNewer()
{
    if (!isBrowsing())
        return std::nullopt;
    if (m_index < int(m_entries.size()) - 1) {
        ++m_index;
        return m_entries.at(m_index);
    }
    m_index = -1;
    // An engaged but empty value asks for an empty composer, unlike nullopt, which means there was
    // nothing to do.
    return QString();
}
