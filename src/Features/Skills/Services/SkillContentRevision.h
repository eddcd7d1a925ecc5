#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Revisions of a catalog folder, computed on the calling thread.
namespace SkillContentRevision {

// A SHA-256 over every non-hidden regular file of the folder, each as its
// relative path, ":" and its Base64 bytes, sorted and joined by LF: the same
// for two copies of the same tree wherever they are, whatever their hidden
// files. 64 lower-case hex digits; none for a folder without such files.
std::optional<QString> digest(const QString &folder);

// What the digest reads, cheaply: relative paths, sizes and change times of
// the same files. The digest stays valid while this stays the same.
QByteArray fingerprint(const QString &folder);

// `git rev-parse HEAD` in the folder, run directly with a time-out; none when
// git is missing, fails, times out or prints nothing.
std::optional<QString> gitHead(const QString &folder, int timeoutMs);

} // namespace SkillContentRevision
