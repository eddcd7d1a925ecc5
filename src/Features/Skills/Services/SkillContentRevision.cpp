/*
 * Identifies the state of a folder in three ways: a hash of its contents, a cheaper hash of its
 * file metadata, and the commit that git reports. The two hashes share one directory walk, so they
 * consider the same files, and both sort their entries before hashing because the walk's order is
 * unspecified. The git path runs a child process and blocks the calling thread until it ends or
 * times out.
 */
#include "Features/Skills/Services/SkillContentRevision.h"

#include "Platform/StrictUtf8.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>

#include <algorithm>

namespace {

struct TreeFile
{
    QString relativePath;
    QFileInfo info;
};

// Non-hidden regular files below the folder; hidden folders (.git) are not entered.
std::optional<QList<TreeFile>> treeFiles(const QString &folder)
{
    const QFileInfo root(folder);
    if (!root.isDir())
        return std::nullopt;
    const QDir base(root.absoluteFilePath());
    QList<TreeFile> files;
    // Without QDir::Hidden the iterator skips hidden entries, and without FollowSymlinks it does
    // not descend into linked folders.
    QDirIterator entries(base.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo info(entries.next());
        if (info.isFile() && !info.isSymLink())
            files.append({base.relativeFilePath(info.absoluteFilePath()), info});
    }
    return files;
}

} // namespace

namespace SkillContentRevision {

std::optional<QString> digest(const QString &folder)
{
    const std::optional<QList<TreeFile>> files = treeFiles(folder);
    if (!files)
        return std::nullopt;
    QList<QByteArray> entries;
    entries.reserve(files->size());
    for (const TreeFile &file : *files) {
        QFile content(file.info.absoluteFilePath());
        if (!content.open(QIODevice::ReadOnly))
            continue;
        // Base64 output holds neither a colon nor a line feed, so file bytes cannot imitate a
        // separator. A file a.txt containing "hi" becomes "a.txt:aGk=".
        entries.append(file.relativePath.toUtf8() + ':' + content.readAll().toBase64());
    }
    if (entries.isEmpty())
        return std::nullopt;
    // Byte order of UTF-8 is code-point order.
    std::sort(entries.begin(), entries.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (index > 0)
            hash.addData(QByteArrayView("\n"));
        hash.addData(entries.at(index));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray fingerprint(const QString &folder)
{
    const std::optional<QList<TreeFile>> files = treeFiles(folder);
    if (!files)
        return {};
    QList<QByteArray> entries;
    entries.reserve(files->size());
    for (const TreeFile &file : *files) {
        // NUL cannot occur in a path, so the fields cannot run together. The metadata change time
        // also catches an edit whose size and modification time were put back.
        entries.append(file.relativePath.toUtf8() + '\0' + QByteArray::number(file.info.size()) + '\0'
                       + QByteArray::number(file.info.lastModified().toMSecsSinceEpoch()) + '\0'
                       + QByteArray::number(file.info.metadataChangeTime().toMSecsSinceEpoch()));
    }
    std::sort(entries.begin(), entries.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &entry : std::as_const(entries)) {
        hash.addData(entry);
        hash.addData(QByteArrayView("\n"));
    }
    // An existing folder without files still gives the hash of empty input, which differs from the
    // empty array returned for a missing folder.
    return hash.result();
}

// The time-out applies to starting and to finishing separately, so a call may block for about
// twice timeoutMs, plus the second allowed after a kill.
std::optional<QString> gitHead(const QString &folder, int timeoutMs)
{
    QProcess git;
    git.setProcessChannelMode(QProcess::SeparateChannels);
    // With the null device as input, git cannot sit waiting for something to be typed.
    git.setStandardInputFile(QProcess::nullDevice());
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), folder, QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    if (!git.waitForStarted(timeoutMs))
        return std::nullopt;
    if (!git.waitForFinished(timeoutMs)) {
        git.kill();
        // kill() returns at once; this wait lets the process end before the QProcess is destroyed.
        git.waitForFinished(1000);
        return std::nullopt;
    }
    if (git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(git.readAllStandardOutput());
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace SkillContentRevision
