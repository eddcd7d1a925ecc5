#pragma once

#include <QString>
#include <expected>
#include <optional>

// The PATH block the core installer adds to the user's shell profile, and
// taking it out again.
namespace ShellProfile {

inline const QString markerLine = QStringLiteral("# Orvane node & npm global bin paths (added by Orvane Installer)");

// ~/.zshrc for zsh users, ~/.bashrc otherwise: the file an interactive shell reads.
QString profileForShell(const QString &shellPath);

// The profile's text, empty when there is none. An existing profile that
// cannot be read or is not UTF-8 is an error: rewriting it would destroy it.
std::expected<QString, QString> readText(const QString &profilePath);

// Writes atomically; a linked profile (dotfile managers) is written through
// its link, not replaced by a plain file.
std::expected<void, QString> writeText(const QString &profilePath, const QString &text);

// The text with the block appended, or none when the profile already has one.
std::optional<QString> withPathBlock(const QString &profile, const QString &joinedEntries);

// The text without our block, or none when it has none (so the file is left alone).
std::optional<QString> withoutPathBlock(const QString &profile);

}
