/*
 * Picks the shell for command lines and prefixes a line with its own PATH.
 */
#include "LoginShell.h"

#include "Platform/ShellQuote.h"

#include <QFileInfo>

namespace LoginShell {

QString path()
{
    // Looked up once per process, so later calls return the same shell.
    static const QString shell = QFileInfo(QStringLiteral("/bin/zsh")).isExecutable() ? QStringLiteral("/bin/zsh")
                                                                                       : QStringLiteral("/bin/bash");
    return shell;
}

QString withPath(const QString &line, const QString &pathValue)
{
    // Quoting keeps a value with blanks one word.
    return QStringLiteral("export PATH=") + shellQuote(pathValue) + QStringLiteral("; ") + line;
}

} // namespace LoginShell
