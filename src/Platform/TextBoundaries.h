#pragma once

#include <QString>

#include <optional>

// The text cut after its first `maxCharacters` user-perceived characters with
// "…" appended, or the text unchanged when it is no longer than that. Emoji,
// surrogate pairs and combining marks are never split.
QString truncatedToCharacters(const QString &text, int maxCharacters);

// The first `count` user-perceived characters of the text, nothing appended.
QString leadingCharacters(const QString &text, int count);

// The last `count` user-perceived characters of the text, the whole text when
// it is no longer than that.
QString trailingCharacters(const QString &text, int count);

// The text without the spaces and tabs at either end; other white space,
// line breaks included, stays.
QString trimmedOfSpacesAndTabs(QStringView text);

// The text trimmed of white space, or nothing when it is absent or blank.
std::optional<QString> nonBlankTrimmed(const QString &text);
std::optional<QString> nonBlankTrimmed(const std::optional<QString> &text);
