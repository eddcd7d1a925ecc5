#pragma once

#include <QStringList>

#include <optional>

class QSettings;

// The texts the user submitted, oldest first, and where the Up and Down keys
// are while browsing them (-1: not browsing).
class ChatQueryHistory
{
public:
    static constexpr const char *key = "chatQueryHistory";
    static constexpr int limit = 20;

    ChatQueryHistory() = default;
    explicit ChatQueryHistory(QStringList entries);

    static ChatQueryHistory load(const QSettings &settings);
    void save(QSettings &settings) const;

    const QStringList &entries() const { return m_entries; }
    int index() const { return m_index; }
    bool isBrowsing() const { return m_index >= 0; }
    void stopBrowsing() { m_index = -1; }

    // Moves the text to the newest place, dropping the oldest past the limit.
    void record(const QString &text);
    // Up: the older entry to show, or nothing when the key should pass on
    // (typed text while not browsing, or no history).
    std::optional<QString> recallOlder(const QString &composerText);
    // Down: the newer entry, or an empty text past the newest; nothing when not browsing.
    std::optional<QString> recallNewer();

private:
    QStringList m_entries;
    int m_index = -1;
};
