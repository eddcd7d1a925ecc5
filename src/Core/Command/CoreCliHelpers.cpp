/*
 * Builds paths below a given home folder for the npm-installed CLI and its skill installer, checks
 * them on disk, and picks a version or the last line out of tool output. Nothing about the disk is
 * cached, so each call sees the install as it is then.
 */
#include "CoreCliHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace CoreCliHelpers {

QString globalCliLinkPath(const QString &homeDir)
{
    return QDir(homeDir).filePath(QStringLiteral(".npm-global/bin/orvane"));
}

std::optional<QString> preferredOrvaneInvocationPath(const QString &homeDir)
{
    const QDir home(homeDir);
    const QString entryScript = home.filePath(QStringLiteral(".npm-global/lib/node_modules/orvane/orvane.mjs"));
    if (QFileInfo(entryScript).isFile())
        return entryScript;
    const QString link = globalCliLinkPath(homeDir);
    if (isExecutableFile(link))
        return link;
    return std::nullopt;
}

std::optional<QString> coreSkillsProgramPath(const QString &homeDir)
{
    const QString program = QDir(homeDir).filePath(QStringLiteral(".npm-global/bin/skills"));
    return isExecutableFile(program) ? std::optional<QString>(program) : std::nullopt;
}

QString extractVersionString(const QString &text)
{
    // At least one dot is needed: "orvane v1.20.3-beta" gives "1.20.3", while "build 12" has no
    // match and comes back whole.
    static const QRegularExpression version(QStringLiteral("v?(\\d+(?:\\.\\d+){1,3})"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = version.match(trimmed);
    if (!match.hasMatch())
        return trimmed;
    QString found = match.captured(0);
    while (found.startsWith(QLatin1Char('v')) || found.startsWith(QLatin1Char('V')))
        found.remove(0, 1);
    return found;
}

bool isExecutableFile(const QString &path)
{
    // QFileInfo follows symbolic links, so a link whose target is gone is not a file here.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString lastOutputLine(const QString &text)
{
    // Trimming first keeps a blank last line from being picked.
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.constLast().trimmed();
}

} // namespace CoreCliHelpers
