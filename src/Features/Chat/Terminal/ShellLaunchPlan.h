#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the terminal panel starts: the user's shell, without arguments, in the
// agent's workspace, with the terminal's own small environment.
struct ShellLaunchPlan
{
    QString executable;
    QString workingDirectory;
    QStringList environment; // "NAME=value" entries, the whole environment

    static ShellLaunchPlan make(const QProcessEnvironment &appEnvironment, const QString &workspacePath,
                                const QString &homePath);

    static QString chooseShell(const QProcessEnvironment &appEnvironment);
    static QString chooseWorkingDirectory(const QString &workspacePath, const QString &homePath);
    static QStringList terminalEnvironment(const QProcessEnvironment &appEnvironment);
};
