/*
 * Adds a marked PATH block to a shell startup file's text and takes it out again. withPathBlock()
 * and withoutPathBlock() work on text alone and return none when there is nothing to change, so
 * the file needs writeText() only when they return a text. Removal goes line by line: isMarker()
 * finds the comment line and isPathLine() confirms the export below it.
 */
#include "ShellProfile.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/HomeDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

namespace {
bool isMarker(const QString &line)
{
    // The first text is the start of markerLine; the second does not occur in markerLine and
    // matches a differently worded marker.
    return line.contains(QLatin1String("# Orvane node & npm global bin paths")) || line.contains(QLatin1String("# added by Orvane Installer"));
}

bool isPathLine(const QString &line)
{
    return line.contains(QLatin1String(".orvane/node/bin")) || line.contains(QLatin1String(".npm-global/bin"));
}
}

namespace ShellProfile {

QString profileForShell(const QString &shellPath)
{
    const bool zsh = QFileInfo(shellPath).fileName() == QLatin1String("zsh");
    return HomeDirectory::filePath(zsh ? QStringLiteral(".zshrc") : QStringLiteral(".bashrc"));
}

std::expected<QString, QString> readText(const QString &profilePath)
{
    const QFileInfo info(profilePath);
    // A dangling link is a profile too: its target may come back.
    if (!info.exists() && !info.isSymLink())
        return QString();
    QFile file(profilePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::unexpected(QStringLiteral("not UTF-8 text"));
    return text;
}

std::expected<void, QString> writeText(const QString &profilePath, const QString &text)
{
    // A profile kept behind a link is replaced at its target, keeping its mode.
    return AtomicFileWriter::writeBytes(profilePath, text.toUtf8(),
                                        {AtomicFileWriter::Links::Follow, AtomicFileWriter::Folder::MustExist,
                                         AtomicFileWriter::FileMode::KeepExisting});
}

std::optional<QString> withPathBlock(const QString &profile, const QString &joinedEntries)
{
    // A mention of the node folder anywhere counts as present, even on a line without the marker.
    // A profile that names only .npm-global/bin still gets the block.
    if (profile.contains(QLatin1String(".orvane/node/bin")) || profile.contains(markerLine))
        return std::nullopt;
    QString text = profile;
    // Closing the last line first makes the block's leading newline a truly empty line, the one
    // withoutPathBlock() takes away again: "a" becomes "a\n" plus the block, and removal gives
    // "a\n".
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text + QStringLiteral("\n%1\nexport PATH=\"%2:$PATH\"\n").arg(markerLine, joinedEntries);
}

std::optional<QString> withoutPathBlock(const QString &profile)
{
    const QStringList lines = profile.split(QLatin1Char('\n'));
    QStringList kept;
    bool skipNext = false;
    bool removed = false;
    for (const QString &line : lines) {
        // Only the line directly below a marker can go, and only if it names one of our folders;
        // any other line there is kept.
        if (skipNext && isPathLine(line)) {
            skipNext = false;
            removed = true;
        } else if (isMarker(line)) {
            // The empty line before the marker is part of the block we added.
            if (!kept.isEmpty() && kept.last().isEmpty())
                kept.removeLast();
            skipNext = true;
            removed = true;
        } else {
            kept.append(line);
            skipNext = false;
        }
    }
    if (!removed)
        return std::nullopt;
    return kept.join(QLatin1Char('\n'));
}

}
