#pragma once

#include <QString>

#include <optional>

// A manifest or list text trimmed, or nothing when it is absent or blank.
inline std::optional<QString> nilIfBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

inline std::optional<QString> nilIfBlank(const std::optional<QString> &text)
{
    return text ? nilIfBlank(*text) : std::nullopt;
}
