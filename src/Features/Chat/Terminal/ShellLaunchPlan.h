#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What the terminal panel starts: the user's shell, without arguments, in the
// agent's workspace, with the terminal's own small environment and the
// user's locale, made UTF-8 where it is not.
struct ShellLaunchPlan
{
    QString executable;
    QString workingDirectory;
    QStringList environment; // "NAME=value" entries, the whole environment

    static ShellLaunchPlan make(const QProcessEnvironment &appEnvironment, const QString &workspacePath,
                                const QString &homePath);

    static QString chooseShell(const QProcessEnvironment &appEnvironment);
    static QString chooseWorkingDirectory(const QString &workspacePath, const QString &homePath);
    // Whether the machine has a locale of this name.
    using LocaleCheck = std::function<bool(const QString &name)>;
    static bool isInstalledLocale(const QString &name);
    static QStringList terminalEnvironment(const QProcessEnvironment &appEnvironment,
                                           const LocaleCheck &isInstalled = isInstalledLocale);
};
