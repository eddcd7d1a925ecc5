#include "ShellLaunchPlan.h"

#include <QFileInfo>

namespace {

const QString kPreferredShell = QStringLiteral("/bin/zsh");
// Debian ships without zsh; bash is always there.
const QString kFallbackShell = QStringLiteral("/bin/bash");

} // namespace

ShellLaunchPlan ShellLaunchPlan::make(const QProcessEnvironment &appEnvironment, const QString &workspacePath,
                                      const QString &homePath)
{
    return {chooseShell(appEnvironment), chooseWorkingDirectory(workspacePath, homePath),
            terminalEnvironment(appEnvironment)};
}

QString ShellLaunchPlan::chooseShell(const QProcessEnvironment &appEnvironment)
{
    const QString shell = appEnvironment.value(QStringLiteral("SHELL"));
    if (!shell.isEmpty())
        return shell;
    return QFileInfo(kPreferredShell).isExecutable() ? kPreferredShell : kFallbackShell;
}

QString ShellLaunchPlan::chooseWorkingDirectory(const QString &workspacePath, const QString &homePath)
{
    if (!workspacePath.isEmpty() && QFileInfo(workspacePath).isDir())
        return workspacePath;
    return homePath;
}

// PATH is left out on purpose: the shell builds its own from its start files.
QStringList ShellLaunchPlan::terminalEnvironment(const QProcessEnvironment &appEnvironment)
{
    QStringList environment{QStringLiteral("TERM=xterm-256color"), QStringLiteral("COLORTERM=truecolor"),
                            QStringLiteral("LANG=en_US.UTF-8")};
    for (const char *name : {"LOGNAME", "USER", "DISPLAY", "LC_CTYPE", "HOME"}) {
        const QString key = QLatin1String(name);
        if (appEnvironment.contains(key))
            environment << key + QLatin1Char('=') + appEnvironment.value(key);
    }
    return environment;
}
