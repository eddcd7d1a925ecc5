#include "ShellProfile.h"

#include "Platform/HomeDirectory.h"

#include <QFileInfo>
#include <QStringList>

namespace {
bool isMarker(const QString &line)
{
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

QString writablePath(const QString &profilePath)
{
    const QString target = QFileInfo(profilePath).canonicalFilePath();
    return target.isEmpty() ? profilePath : target;
}

std::optional<QString> withPathBlock(const QString &profile, const QString &joinedEntries)
{
    if (profile.contains(QLatin1String(".orvane/node/bin")) || profile.contains(markerLine))
        return std::nullopt;
    QString text = profile;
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
